# Shared by run.sh, test.sh, the test stages and bench/: install what is missing, then build.
set -euo pipefail

HLC_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
HLC_BUILD="${HLC_BUILD:-$HLC_ROOT/build}"

hlc_sudo() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Every package named in scripts/packages.d/*.txt, installed only when missing,
# so a second run does not touch apt at all.
hlc_install_packages() {
    local wanted missing=()
    wanted=$(grep -hv '^\s*#' "$HLC_ROOT"/scripts/packages.d/*.txt | tr -s ' \n' '\n' | sort -u)
    for p in $wanted; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "== installing: ${missing[*]}"
        hlc_sudo apt-get update -qq
        hlc_sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
    fi
}

hlc_build() {
    cmake -S "$HLC_ROOT" -B "$HLC_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$HLC_BUILD" -j "$(nproc)"
}

# The clang build of the fuzz targets, shared by the test stages and the long
# runs in bench/, so they all configure build-fuzz/ alike.
HLC_FUZZ_BUILD="$HLC_ROOT/build-fuzz"
hlc_fuzz_build() {
    cmake -S "$HLC_ROOT" -B "$HLC_FUZZ_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHLC_GUI=OFF \
        -DHLC_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ > /dev/null
    cmake --build "$HLC_FUZZ_BUILD" -j "$(nproc)" --target "$@"
}
