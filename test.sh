#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"
cd "$HLC_ROOT"
started=$SECONDS
hlc_install_packages
hlc_build
(cd "$HLC_BUILD" && ctest --output-on-failure -j "$(nproc)" --timeout 600)
echo "== build and main suite took $((SECONDS - started)) s"
# Further stages (sanitizer builds, fuzzing, packages, Windows) run after the
# main suite; each says what it cost, so the README's table can be checked.
for stage in "$HLC_ROOT"/scripts/test-stages/*.sh; do
    [ -e "$stage" ] || continue
    echo "== stage $(basename "$stage")"
    stage_started=$SECONDS
    bash "$stage"
    echo "== stage $(basename "$stage") took $((SECONDS - stage_started)) s"
done
echo "== all tests passed in $((SECONDS - started)) s"
