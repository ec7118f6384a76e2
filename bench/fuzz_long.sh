#!/usr/bin/env bash
# Long fuzzing runs of the panel's readers (day files, the profile,
# parameter files, the report template): each target for a number of
# executions (default 10 million), two at a time, printing the executions
# done and any crash. Results and the inputs found stay in build-fuzz/long/.
#
#   bench/fuzz_long.sh [executions per target, default 10000000]
#
# HLC_FUZZ_MAX_SECONDS caps each target's time as well (default: no cap);
# the table then shows how many executions fitted.
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"
root="$HLC_ROOT"
runs="${1:-10000000}"
parallel="${HLC_FUZZ_PARALLEL:-2}"
dir="$HLC_FUZZ_BUILD"

hlc_fuzz_build hlc_day_file_fuzz hlc_profile_fuzz hlc_param_file_fuzz hlc_report_template_fuzz \
    > /dev/null

options=(-runs="$runs")
[ -n "${HLC_FUZZ_MAX_SECONDS:-}" ] && options+=(-max_total_time="$HLC_FUZZ_MAX_SECONDS")
echo "== $runs executions per target, $parallel at a time${HLC_FUZZ_MAX_SECONDS:+, at most ${HLC_FUZZ_MAX_SECONDS}s each}"
bash "$root/tests/fuzz/run_targets.sh" "$dir/bin" "$dir/long" "$parallel" "${options[@]}"
