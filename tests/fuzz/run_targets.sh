#!/usr/bin/env bash
# Runs the panel's fuzz targets, a few at a time, each from its seed corpus
# in tests/fuzz/corpus/, and prints per target the executions done and
# whether it stopped on a crash. Exit status 1 when any target crashed.
#
#   run_targets.sh <folder of the binaries> <work folder> <parallel runs> <libFuzzer options...>
#
# New inputs the fuzzer finds go to <work folder>/<target>/corpus, a crash
# to <work folder>/<target>/crash-*; the seed corpus stays as it is.
set -uo pipefail

bin="$1"
work="$2"
parallel="$3"
shift 3
seeds="$(cd "$(dirname "$0")" && pwd)/corpus"
root="$(cd "$(dirname "$0")/../.." && pwd)"
targets=(day_file profile param_file report_template)
# Files the tree already holds seed their readers too, read in place rather
# than copied into the corpus.
declare -A shared_seeds=(
    [profile]="$root/tests/fixtures/profile"
    [param_file]="$root/tests/fixtures/params"
    [report_template]="$root/resources/reports"
)

run_one() {
    local target="$1"
    shift
    local out="$work/$target"
    rm -rf "$out"
    mkdir -p "$out/corpus"
    local start=$SECONDS
    "$bin/hlc_${target}_fuzz" -max_len=4096 -print_final_stats=1 -artifact_prefix="$out/" "$@" \
        "$out/corpus" "$seeds/$target" ${shared_seeds[$target]:+"${shared_seeds[$target]}"} \
        > "$out/log" 2>&1
    echo "$? $((SECONDS - start))" > "$out/result"
}

for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do
        wait -n
    done
    run_one "$target" "$@" &
done
wait

failed=0
printf '%-16s %14s %8s %10s  %s\n' target executions seconds "exec/s" result
for target in "${targets[@]}"; do
    out="$work/$target"
    read -r status seconds < "$out/result"
    runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$out/log" | grep -o '[0-9]*$' || true)
    runs=${runs:-?}
    rate=?
    [ "$runs" != "?" ] && [ "$seconds" -gt 0 ] && rate=$((runs / seconds))
    result="no crash"
    if [ "$status" -eq 72 ]; then
        # libFuzzer's exit status after Ctrl+C: stopped by hand, nothing found.
        result="no crash (interrupted)"
    elif [ "$status" -ne 0 ]; then
        failed=1
        crash=$(ls "$out"/crash-* "$out"/leak-* "$out"/timeout-* "$out"/oom-* 2>/dev/null | head -1)
        result="CRASH (exit $status) ${crash:-see $out/log}"
    fi
    printf '%-16s %14s %8s %10s  %s\n' "$target" "$runs" "$seconds" "$rate" "$result"
done
if [ "$failed" -ne 0 ]; then
    for target in "${targets[@]}"; do
        read -r status _ < "$work/$target/result"
        [ "$status" -eq 0 ] || [ "$status" -eq 72 ] && continue
        echo "== $target: end of its log"
        grep -B2 -A25 -m1 -E 'ERROR|runtime error|deadly signal|SUMMARY' "$work/$target/log" | head -60
    done
fi
exit "$failed"
