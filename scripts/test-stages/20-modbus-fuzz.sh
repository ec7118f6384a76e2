#!/usr/bin/env bash
# The answer checkers under libFuzzer (clang), for a bounded time.
set -euo pipefail
source "$(dirname "$0")/../common.sh"
cd "$HLC_ROOT"

dir="$HLC_FUZZ_BUILD"
seconds="${HLC_FUZZ_SECONDS:-25}"
hlc_fuzz_build hl20_frames_fuzz

# Seeds: request selector (slave, function, register, buffer size, read
# size) followed by a well-formed answer of each framing.
corpus="$dir/frames_corpus"
mkdir -p "$corpus"
printf '\x01\x00\x02\x10\x03\x01\x03\x04\x12\x34\x56\x78\x81\x07' > "$corpus/rtu_read"
printf '\x01\x00\x02\x10\x05:01030412345678E4\r\n' > "$corpus/ascii_read"
printf '\x01\x00\x02\x10\x1f\x00\x02\x00\x00\x00\x07\x01\x03\x04\x12\x34\x56\x78' > "$corpus/tcp_read"
printf '\x01\x02\x00\x00\x07\x01\x06\x00\x00\x00\x00\x89\xca' > "$corpus/rtu_write"

echo "== fuzzing the answer checkers for ${seconds}s"
"$dir/bin/hl20_frames_fuzz" -max_total_time="$seconds" -max_len=1100 -print_final_stats=1 \
    "$corpus"
