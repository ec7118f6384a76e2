#!/usr/bin/env bash
# The panel's readers under libFuzzer (clang), each for a bounded time: day
# files, the profile, parameter files and the report template. Longer runs:
# bench/fuzz_long.sh.
set -euo pipefail
source "$(dirname "$0")/../common.sh"
cd "$HLC_ROOT"

dir="$HLC_FUZZ_BUILD"
seconds="${HLC_FUZZ_SECONDS:-15}"
hlc_fuzz_build hlc_day_file_fuzz hlc_profile_fuzz hlc_param_file_fuzz hlc_report_template_fuzz

echo "== fuzzing the panel's readers for ${seconds}s each"
bash tests/fuzz/run_targets.sh "$dir/bin" "$dir/panel_fuzz" "$(nproc)" -max_total_time="$seconds"
