#!/usr/bin/env bash
# The Modbus library and its tests under AddressSanitizer with UBSan, then
# under ThreadSanitizer: separate builds without the Qt parts.
set -euo pipefail
source "$(dirname "$0")/../common.sh"
cd "$HLC_ROOT"

sanitized_suite() {
    local dir=$1 sanitizers=$2
    echo "== modbus_link under -fsanitize=$sanitizers ($dir)"
    # -O1 with line tables: readable reports at half the build time of -O2 -g.
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_C_FLAGS="-O1 -g1" \
        -DCMAKE_CXX_FLAGS="-O1 -g1" -DHLC_GUI=OFF -DHLC_SANITIZE="$sanitizers" > /dev/null
    cmake --build "$dir" -j "$(nproc)"
    (cd "$dir" && ctest --output-on-failure -j "$(nproc)" -L modbus_link --timeout 600)
}

ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    sanitized_suite "$HLC_ROOT/build-asan" address,undefined
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    sanitized_suite "$HLC_ROOT/build-tsan" thread
