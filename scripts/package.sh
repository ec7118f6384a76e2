#!/usr/bin/env bash
# Builds the Debian packages: hlc20-panel, libhl20dll1, libhl20dll-dev.
#   scripts/package.sh [OUTPUT_FOLDER]        (default: build/packages)
# Uses the build folder of run.sh and test.sh ($HLC_BUILD, default build/),
# so after a test run only the packing is left to do. Extra cmake options
# (e.g. -DHLC_SCREENSHOT_URL=...) can be passed in HLC_CMAKE_OPTIONS.
set -euo pipefail
source "$(dirname "$0")/common.sh"
cd "$HLC_ROOT"

out="${1:-$HLC_BUILD/packages}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

hlc_install_packages
# shellcheck disable=SC2086  # the options are meant to split
hlc_build ${HLC_CMAKE_OPTIONS:-}
rm -f "$out"/*.deb
# CPack installs each component into a staging folder under $out/_CPack_Packages
# and runs dpkg-shlibdeps on what it finds there.
(cd "$HLC_BUILD" && cpack -G DEB -B "$out" > "$out/cpack.log") || {
    cat "$out/cpack.log" >&2
    exit 1
}
rm -rf "$out/_CPack_Packages"
ls -1 "$out"/*.deb
