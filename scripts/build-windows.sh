#!/usr/bin/env bash
# HL20DLL.dll for 64-bit and 32-bit Windows, cross-built with Debian's
# MinGW-w64, each beside its test programs:
#   build-windows/x86_64/HL20DLL.dll  HL20DLL_tests.exe  hl20_link_tests.exe  hl20dll_c_api_test.exe
#   build-windows/i686/   (the same, 32-bit)
# Installs what is missing, and checks that each DLL exports exactly the 17
# functions of hl20dll.h by their plain names and needs no DLL but Windows' own.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$HLC_ROOT"

# The -posix compilers of Debian's MinGW-w64 (not both thread models),
# GoogleTest's sources for the test programs, and the build tools.
wanted=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest cmake ninja-build)
missing=()
for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2> /dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "== installing: ${missing[*]}"
    hlc_sudo apt-get update -qq
    hlc_sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

HLC_WINDOWS_BUILD="${HLC_WINDOWS_BUILD:-$HLC_ROOT/build-windows}"
for arch in x86_64 i686; do
    dir="$HLC_WINDOWS_BUILD/$arch"
    echo "== HL20DLL for Windows $arch ($dir)"
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$HLC_ROOT/cmake/toolchains/mingw-w64-$arch.cmake" > /dev/null
    cmake --build "$dir" -j "$(nproc)"
    (cd "$dir" && ctest --output-on-failure -R hl20dll_exports > /dev/null) ||
        { (cd "$dir" && ctest --output-on-failure -R hl20dll_exports); exit 1; }
    # Only the system's own DLLs may be imported: the C++ runtime, libgcc and
    # winpthreads are linked in.
    for program in "$dir"/HL20DLL.dll "$dir"/*.exe; do
        foreign=$("$arch-w64-mingw32-objdump" -p "$program" | sed -n 's/^\s*DLL Name: //p' |
            grep -Eiv '^(KERNEL32|msvcrt|WS2_32|HL20DLL)\.dll$' || true)
        [ -z "$foreign" ] || { echo "$program needs $foreign" >&2; exit 1; }
    done
done
echo "== built: $HLC_WINDOWS_BUILD/x86_64/HL20DLL.dll $HLC_WINDOWS_BUILD/i686/HL20DLL.dll"
