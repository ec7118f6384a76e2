#!/usr/bin/env bash
# Installs what is missing, builds, then starts the demonstration: hlc20-sim
# (a simulated HLC-20 station) and the control panel, which connects to it by
# itself. Closing the panel stops the simulator.
#
#   --serial                    the panel talks to the station over a serial line
#                               paced like a real RS-485 line at 9600 8N2 RTU (the
#                               simulator's pseudo-terminal), not over Modbus/TCP;
#                               HLC20_DEMO_SERIAL=1 does the same
#   HLC20_DEMO_LANGUAGE=en|ru   language of the demo (default: a new profile follows LANG,
#                               an existing one keeps its own)
#   any other argument          goes to the panel (e.g. -copy)
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"
cd "$HLC_ROOT"

serial="${HLC20_DEMO_SERIAL:-}"
panel_args=()
for arg in "$@"; do
    if [ "$arg" = --serial ]; then
        serial=1
    else
        panel_args+=("$arg")
    fi
done

hlc_install_packages
hlc_build

# Built and ready; but the panel is a window and without a screen there is
# nothing to show it on.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    cat >&2 <<'EOF'
run.sh: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set).
The control panel is a window and needs a screen. Either
  - run it on a desktop, or over ssh -X, or
  - run it on a virtual display:  xvfb-run -a ./run.sh   (package xvfb), or
  - run it without any window:    QT_QPA_PLATFORM=offscreen ./run.sh
    (nothing to see then; Ctrl-C ends it)
EOF
    exit 2
fi

demo="$HLC_BUILD/demo"
mkdir -p "$demo"
# HLC20_DEMO_LANGUAGE applies every time; without it a new profile follows
# LANG and an existing one keeps the language it has.
language=()
if [ -n "${HLC20_DEMO_LANGUAGE:-}" ] || [ ! -e "$demo/CPL_HLC20.INI" ]; then
    case "${HLC20_DEMO_LANGUAGE:-${LANG:-}}" in
        ru*) language=(ru) ;;
        *) language=(en) ;;
    esac
fi

# The simulator on a free loopback port, or on its pseudo-terminal paced like
# a real line with a link to it in the demo folder; it says where, then
# "ready".
sim_out="$demo/hlc20-sim.out"
: > "$sim_out"
line="$demo/hlc20-line"
if [ -n "$serial" ]; then
    transport=(--pty rtu --line-rate --link "$line")
else
    transport=(--tcp 0)
fi
"$HLC_BUILD/bin/hlc20-sim" "${transport[@]}" --no-stdin > "$sim_out" 2> "$demo/hlc20-sim.log" &
sim_pid=$!
stop_simulator() {
    kill "$sim_pid" 2> /dev/null || true
    wait "$sim_pid" 2> /dev/null || true
}
trap stop_simulator EXIT
trap 'exit 130' INT TERM

where=()
for _ in $(seq 100); do
    if grep -q '^ready' "$sim_out"; then
        if [ -n "$serial" ]; then
            [ -L "$line" ] && where=(--serial "$line")
        else
            port=$(sed -n 's/^tcp-port \([0-9]*\)$/\1/p' "$sim_out")
            [ -n "$port" ] && where=("$port")
        fi
        break
    fi
    kill -0 "$sim_pid" 2> /dev/null || break
    sleep 0.1
done
if [ ${#where[@]} -eq 0 ]; then
    echo "run.sh: hlc20-sim did not start; see $demo/hlc20-sim.log" >&2
    exit 1
fi
panel_env=(HLC20_HOME="$demo")
if [ -n "$serial" ]; then
    echo "== hlc20-sim: demonstration station on the serial line $line (9600 8N2 RTU, paced)"
    # The settings window lists the demo's line among the ports.
    panel_env+=(HLC20_SERIAL_PORTS="$line")
else
    echo "== hlc20-sim: demonstration station on 127.0.0.1:${where[0]}"
fi

# The panel keeps its profile and day files in the demo folder, pointed at
# the simulator with the automatic connect.
"$HLC_BUILD/bin/hlc20-demo-profile" "$demo/CPL_HLC20.INI" "${where[@]}" "${language[@]}"
env "${panel_env[@]}" "$HLC_BUILD/bin/CPL_HLC20" "${panel_args[@]}"
