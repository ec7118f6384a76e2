#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"
cd "$HLC_ROOT"
hlc_install_packages
hlc_build
(cd "$HLC_BUILD" && ctest --output-on-failure -j "$(nproc)" --timeout 600)
# Further stages (sanitizer builds, fuzzing) run after the main suite.
for stage in "$HLC_ROOT"/scripts/test-stages/*.sh; do
    [ -e "$stage" ] || continue
    echo "== stage $(basename "$stage")"
    bash "$stage"
done
echo "== all tests passed"
