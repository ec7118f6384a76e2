#!/usr/bin/env bash
# Builds the Debian packages from debian/ with dpkg-buildpackage:
#   hlc20-panel, hlc20-sim, hlc20-station, libhl20dll1, libhl20dll-dev and the -dbgsym
#   packages with their debugging symbols.
#
#   scripts/package.sh [OUTPUT_FOLDER]        (default: build/packages)
#
# dpkg-buildpackage cleans the tree it builds and writes its results into the
# folder above it, so it runs on a copy of the tree in
# $HLC_BUILD/debian-build/. It builds only what the packages ship (no tests).
# Extra cmake options (e.g. -DHLC_SCREENSHOT_URL=...) can be passed in
# HLC_CMAKE_OPTIONS.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$HLC_ROOT"

out="${1:-$HLC_BUILD/packages}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

hlc_install_packages

work="$HLC_BUILD/debian-build"
src="$work/hlc20"
rm -rf "$work"
mkdir -p "$src"
# The tree's own files: as git sees them when it is a checkout (changes not
# yet committed included, ignored files such as build folders left out).
if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard |
        tar --null --files-from=- --ignore-failed-read -cf - | tar -xf - -C "$src"
else
    tar --exclude='./build*' --exclude='./obj-*' -cf - . | tar -xf - -C "$src"
fi

# Rebuilds of the same sources come from the compiler cache when there is
# one. debhelper gives the build a home folder of its own, so the cache's
# folder and settings are passed by name.
if command -v ccache > /dev/null; then
    export CMAKE_C_COMPILER_LAUNCHER="${CMAKE_C_COMPILER_LAUNCHER:-ccache}"
    export CMAKE_CXX_COMPILER_LAUNCHER="${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}"
    CCACHE_DIR="$(ccache -k cache_dir)"
    CCACHE_BASEDIR="$(ccache -k base_dir)"
    CCACHE_MAXSIZE="$(ccache -k max_size)"
    export CCACHE_DIR CCACHE_BASEDIR CCACHE_MAXSIZE
fi
export HLC_CMAKE_OPTIONS="${HLC_CMAKE_OPTIONS:-}"
log="$work/dpkg-buildpackage.log"
(cd "$src" && dpkg-buildpackage -us -uc -b -j"$(nproc)") > "$log" 2>&1 || {
    tail -n 60 "$log" >&2
    echo "package.sh: dpkg-buildpackage failed; the whole log is $log" >&2
    exit 1
}

rm -f "$out"/*.deb "$out"/*.changes "$out"/*.buildinfo
mv "$work"/*.deb "$work"/*.changes "$work"/*.buildinfo "$out"/
ls -1 "$out"/*.deb
