#!/usr/bin/env bash
# HL20DLL for Windows: cross-built with MinGW-w64 (scripts/build-windows.sh)
# and its tests run under Wine, without a display. Their peers run natively
# beside Wine: hl20-peer-host (libmodbus, pymodbus and the scripted peer, the
# same the Linux tests use) and two hlc20-sim, on loopback ports and on
# pseudo-terminals that the Wine prefix's dosdevices links name COMn.
# The 32-bit programs run only where this machine runs 32-bit programs.
set -euo pipefail
source "$(dirname "$0")/../common.sh"
cd "$HLC_ROOT"
started=$SECONDS

HLC_WINDOWS_BUILD="${HLC_WINDOWS_BUILD:-$HLC_ROOT/build-windows}"
export HLC_WINDOWS_BUILD
bash scripts/build-windows.sh

scratch="$(mktemp -d)"
pids=()
cleanup() {
    exec 3>&- || true
    for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
        /usr/lib/wine/wineserver -k 2> /dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
    echo "== windows stage FAILED: $*" >&2
    exit 1
}

install_missing() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2> /dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "== installing: ${missing[*]}"
        hlc_sudo apt-get update -qq
        hlc_sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# Whether this machine runs 32-bit x86 programs at all (some kernels and
# sandboxes do not, and then 32-bit Wine cannot start either): a 96-byte
# 32-bit program that only exits with 42.
runs_32bit_programs() {
    local probe="$scratch/probe32"
    {
        printf '\177ELF\1\1\1\0\0\0\0\0\0\0\0\0'                  # ELF32, little-endian
        printf '\2\0\3\0\1\0\0\0\124\200\4\010\064\0\0\0'        # executable, i386, entry 0x8048054
        printf '\0\0\0\0\0\0\0\0\064\0\040\0\1\0\0\0\0\0\0\0'    # one program header, no sections
        printf '\1\0\0\0\0\0\0\0\0\200\4\010\0\200\4\010'        # load the file at 0x8048000
        printf '\140\0\0\0\140\0\0\0\5\0\0\0\0\020\0\0'          # 96 bytes, read and execute
        printf '\270\1\0\0\0\273\052\0\0\0\315\200'              # exit(42)
    } > "$probe"
    chmod +x "$probe"
    local rc=0
    "$probe" 2> /dev/null || rc=$?
    [ "$rc" -eq 42 ]
}

install_missing wine wine64
arches=(x86_64)
if runs_32bit_programs; then
    # 32-bit Wine must be there before the prefix is made, so that the
    # prefix gets its 32-bit half.
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        hlc_sudo dpkg --add-architecture i386
        hlc_sudo apt-get update -qq
    fi
    install_missing wine32:i386
    arches+=(i686)
else
    echo "== 32-bit: this machine cannot run 32-bit programs (its kernel refuses them), so"
    echo "   build-windows/i686 is built and its exports checked, but its tests are not run"
fi

# The native peers, from the Linux build.
if [ ! -f "$HLC_BUILD/build.ninja" ]; then
    hlc_install_packages
    cmake -S "$HLC_ROOT" -B "$HLC_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
fi
cmake --build "$HLC_BUILD" -j "$(nproc)" --target hl20-peer-host hlc20-sim

# A Wine prefix of its own, made without a display and without the Mono and
# Gecko installers' questions.
export WINEPREFIX="$HLC_WINDOWS_BUILD/wine" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "== making the Wine prefix $WINEPREFIX"
    WINELOADER=/usr/lib/wine/wine64 /usr/lib/wine/wine64 wineboot -i > "$scratch/wineboot.log" 2>&1 ||
        { cat "$scratch/wineboot.log" >&2; fail "wineboot"; }
fi
# One server for every program of the stage, once wineboot's has gone.
/usr/lib/wine/wineserver -w
/usr/lib/wine/wineserver -p > "$scratch/wineserver.log" 2>&1
dosdevices="$WINEPREFIX/dosdevices"

# The peer host ends when its input closes (the cleanup above).
mkfifo "$scratch/host.in"
"$HLC_BUILD/bin/hl20-peer-host" --dosdevices "$dosdevices" < "$scratch/host.in" > "$scratch/host.out" &
pids+=($!)
exec 3> "$scratch/host.in"

# A simulator answers on Modbus/TCP and RTU (COM40), another in ASCII (COM41).
start_sim() {
    local name=$1
    shift
    rm -f "$dosdevices/${name,,}"
    "$HLC_BUILD/bin/hlc20-sim" --firmware 7 --no-stdin --link "$dosdevices/${name,,}" "$@" \
        > "$scratch/$name.out" 2> "$scratch/$name.err" &
    pids+=($!)
}
start_sim COM40 --tcp 0 --pty rtu
start_sim COM41 --pty ascii
wait_for() { # file, pattern
    for _ in $(seq 300); do
        grep -q "$2" "$1" 2> /dev/null && return 0
        sleep 0.1
    done
    cat "$1" >&2
    fail "no '$2' in $(basename "$1")"
}
wait_for "$scratch/host.out" '^port '
wait_for "$scratch/COM40.out" '^ready'
wait_for "$scratch/COM41.out" '^ready'
export HL20_PEER_HOST="$(sed -n 's/^port //p' "$scratch/host.out")"
export HL20_SIM_TCP_PORT="$(sed -n 's/^tcp-port //p' "$scratch/COM40.out")"
export HL20_SIM_RTU_PORT=COM40 HL20_SIM_ASCII_PORT=COM41

summary=()
for arch in "${arches[@]}"; do
    dir="$HLC_WINDOWS_BUILD/$arch"
    wine=/usr/lib/wine/wine64
    [ "$arch" = i686 ] && wine=/usr/lib/wine/wine
    for program in hl20dll_c_api_test HL20DLL_tests hl20_link_tests; do
        echo "== $arch/$program.exe under Wine"
        log="$scratch/$arch-$program.log"
        rc=0
        (cd "$dir" && WINELOADER=$wine timeout 1200 "$wine" "$program.exe") > "$log" 2>&1 || rc=$?
        if [ "$rc" -ne 0 ]; then
            cat "$log"
            fail "$arch/$program.exe (exit code $rc)"
        fi
        grep -E '^\[  (PASSED|SKIPPED|FAILED)  \]|checks passed' "$log"
        passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\./\1/p' "$log")
        [ -n "$passed" ] && summary+=("$arch $program: $passed passed")
    done
done
echo "== Windows tests under Wine: ${summary[*]}"
echo "== windows stage took $((SECONDS - started)) s"
