# Shared by the two toolchain files, which set CMAKE_SYSTEM_PROCESSOR first:
# Debian's MinGW-w64 with the -posix thread model, so that std::thread,
# std::mutex and std::condition_variable run on winpthreads.
set(CMAKE_SYSTEM_NAME Windows)
set(HLC_MINGW_TRIPLET ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)

set(CMAKE_C_COMPILER ${HLC_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HLC_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${HLC_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${HLC_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs carry the C++ runtime, libgcc and winpthreads inside, as the DLL
# does, so each runs from its folder with nothing but system DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
