# Installation: `cmake --install build --prefix DIR` puts everything under DIR;
# debian/ builds the Debian packages from the same rules.
#
# Components and the Debian packages made of them:
#   panel  hlc20-panel      CPL_HLC20, hlc20-export, help pages, desktop
#                           entry, icons, AppStream metainfo, manual pages
#   sim    hlc20-sim        the simulator and its manual page
#   lib    libhl20dll1      libHL20DLL.so.1 (the Modbus master)
#   dev    libhl20dll-dev   hl20dll.h, the libHL20DLL.so link, hl20dll.pc
#   station hlc20-station   hlc20-station, its systemd unit and sysusers.d
#                           entry
#
# The install folders come from GNUInstallDirs, included by the top
# CMakeLists.txt before the folders add their install rules. Under the
# prefix /usr on Debian it puts the library into the multiarch folder
# (lib/x86_64-linux-gnu); the Debian build passes that folder as well.

# Under any other prefix the programs find the library through a path
# relative to themselves, so an installation works wherever it is put (and
# unpacked anywhere). In a folder the dynamic linker searches anyway no such
# path is set: Debian forbids one there, and it would only hide a broken
# library search.
file(RELATIVE_PATH _hlc_bin_to_lib
  ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
if(NOT CMAKE_INSTALL_FULL_LIBDIR IN_LIST CMAKE_C_IMPLICIT_LINK_DIRECTORIES)
  foreach(program CPL_HLC20 hlc20-export hlc20-station)
    if(TARGET ${program})
      set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/${_hlc_bin_to_lib}")
    endif()
  endforeach()
endif()

# The program looks for its help pages in this folder, relative to its own.
set(HLC_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/CPL_HLC20)
file(RELATIVE_PATH _hlc_bin_to_share
  ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${HLC_SHARE_DIR})
if(TARGET hlc_core)
  set_source_files_properties(foundation/data_root.cpp TARGET_DIRECTORY hlc_core
    PROPERTIES COMPILE_DEFINITIONS "HLC_SHARE_FROM_BIN=\"${_hlc_bin_to_share}\"")
endif()

# pkg-config file, relative to its own folder so that it holds under any prefix.
file(RELATIVE_PATH HLC_PC_TO_PREFIX
  ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" HLC_PC_TO_PREFIX "${HLC_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/hl20dll.pc.in ${CMAKE_BINARY_DIR}/hl20dll.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/hl20dll.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
