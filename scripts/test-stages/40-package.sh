#!/usr/bin/env bash
# The Debian packages: built from the main build into a scratch folder, their
# contents listed against what must be there, unpacked into a temporary root
# and the installed program started from there as an operator would: with no
# LD_LIBRARY_PATH, a fresh home folder and no display.
set -euo pipefail
source "$(dirname "$0")/../common.sh"
cd "$HLC_ROOT"

scratch="$(mktemp -d)"
pid=""
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2> /dev/null || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
    echo "== package stage FAILED: $*" >&2
    exit 1
}

bash scripts/package.sh "$scratch/packages" > "$scratch/package.log" 2>&1 ||
    { cat "$scratch/package.log" >&2; fail "scripts/package.sh"; }
deb() { ls "$scratch"/packages/"$1"_*.deb 2> /dev/null | head -n 1; }
panel="$(deb hlc20-panel)"
lib="$(deb libhl20dll1)"
dev="$(deb libhl20dll-dev)"
[ -n "$panel" ] && [ -n "$lib" ] && [ -n "$dev" ] || fail "missing package in: $(ls "$scratch/packages")"

# --- contents ---------------------------------------------------------------
# Each line: a package and an extended regular expression one of its paths
# must match as a whole. The library folder may be lib/ or the multiarch one.
libdir='usr/lib(/[a-z0-9_]+-linux-gnu[a-z0-9_]*)?'
required=(
    "$panel usr/bin/CPL_HLC20"
    "$panel usr/bin/hlc20-sim"
    "$panel usr/bin/hlc20-export"
    "$panel usr/share/CPL_HLC20/help_ru.html"
    "$panel usr/share/CPL_HLC20/help_en.html"
    "$panel usr/share/CPL_HLC20/help.css"
    "$panel usr/share/applications/CPL_HLC20.desktop"
    "$panel usr/share/metainfo/local.hlc20.CPL_HLC20.metainfo.xml"
    "$panel usr/share/icons/hicolor/scalable/apps/CPL_HLC20.svg"
    "$lib $libdir/libHL20DLL.so.1"
    "$lib $libdir/libHL20DLL.so.1.0"
    "$dev usr/include/hl20dll.h"
    "$dev $libdir/libHL20DLL.so"
    "$dev $libdir/pkgconfig/hl20dll.pc"
)
for size in 16 32 48 64 128 256; do
    required+=("$panel usr/share/icons/hicolor/${size}x${size}/apps/CPL_HLC20.png")
done
for p in "$panel" "$lib" "$dev"; do
    # "./usr/bin/x" and "./usr/lib/a.so -> b" become "usr/bin/x", "usr/lib/a.so".
    dpkg-deb -c "$p" | awk '{print $6}' | sed 's|^\./||; s|/$||' > "$p.list"
done
for line in "${required[@]}"; do
    p="${line%% *}"
    pattern="${line#* }"
    grep -Eqx "$pattern" "$p.list" || fail "$(basename "$p") lacks $pattern"
done
# The library is in its own package only, not copied into the panel's.
! grep -q 'libHL20DLL' "$panel.list" || fail "hlc20-panel carries the library"

# Dependencies: derived from the programs (Qt, libmodbus), plus the library's
# package at the same version.
depends="$(dpkg-deb -f "$panel" Depends)"
for d in libhl20dll1 'libqt6widgets6' 'libmodbus5'; do
    grep -q "$d" <<< "$depends" || fail "hlc20-panel does not depend on $d: $depends"
done
grep -q libhl20dll1 <<< "$(dpkg-deb -f "$dev" Depends)" || fail "libhl20dll-dev does not depend on libhl20dll1"

# --- installed into a temporary root ------------------------------------------
root="$scratch/root"
for p in "$panel" "$lib" "$dev"; do dpkg -x "$p" "$root"; done
bin="$root/usr/bin"

readelf -d "$bin/CPL_HLC20" | grep -Eq 'R(UN)?PATH.*\$ORIGIN' || fail "CPL_HLC20 has no \$ORIGIN path"
found="$(env -u LD_LIBRARY_PATH ldd "$bin/CPL_HLC20" | grep 'libHL20DLL.so.1' || true)"
grep -q "=> $root/" <<< "$found" || fail "CPL_HLC20 does not find the installed library: $found"

# The installed program, started with a fresh home and no display. As root
# its own folder is writable too: choosing the per-user folder shows that it
# recognised the installed layout, which is its help pages in
# share/CPL_HLC20/ and none beside it.
home="$scratch/home"
mkdir -p "$home" "$scratch/run"
chmod 700 "$scratch/run"
env -u LD_LIBRARY_PATH -u HLC20_HOME -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u DISPLAY \
    -u WAYLAND_DISPLAY HOME="$home" XDG_RUNTIME_DIR="$scratch/run" QT_QPA_PLATFORM=offscreen \
    "$bin/CPL_HLC20" > "$scratch/program.log" 2>&1 &
pid=$!
data="$home/.local/share/CPL_HLC20"
for _ in $(seq 600); do
    [ -s "$data/CPL_HLC20.INI" ] && break
    kill -0 "$pid" 2> /dev/null || { cat "$scratch/program.log" >&2; fail "CPL_HLC20 ended at start"; }
    sleep 0.1
done
[ -s "$data/CPL_HLC20.INI" ] || fail "no profile in the per-user folder $data"
[ -d "$data/hlc_db" ] && [ -d "$data/hlc_settings" ] || fail "no data folders in $data"
grep -q "$root/usr/lib.*/libHL20DLL.so.1" "/proc/$pid/maps" ||
    fail "the running program did not map the installed library"
kill -0 "$pid" 2> /dev/null || fail "CPL_HLC20 ended"
kill "$pid"
wait "$pid" 2> /dev/null || true
pid=""
for written in CPL_HLC20.INI hlc_db hlc_settings; do
    [ ! -e "$bin/$written" ] || fail "the installed program wrote $written beside itself"
done

# The command-line tools start from the installed tree too.
out="$(env -u LD_LIBRARY_PATH "$bin/hlc20-export" 2>&1 || true)"
! grep -q 'error while loading shared libraries' <<< "$out" || fail "hlc20-export: $out"
out="$(env -u LD_LIBRARY_PATH "$bin/hlc20-sim" --help 2>&1 || true)"
! grep -q 'error while loading shared libraries' <<< "$out" || fail "hlc20-sim: $out"

# The development package: a program built with the flags of hl20dll.pc.
pcdir="$(dirname "$(find "$root/usr/lib" -name hl20dll.pc)")"
cat > "$scratch/uses_lib.c" << 'C'
#include <hl20dll.h>
int main(void) { return COM_IsOpen() == 0 ? 0 : 1; }
C
# shellcheck disable=SC2046  # the flags are meant to split
cc -o "$scratch/uses_lib" "$scratch/uses_lib.c" $(PKG_CONFIG_PATH="$pcdir" pkg-config --cflags --libs hl20dll) ||
    fail "cannot build against hl20dll.pc"
LD_LIBRARY_PATH="$(dirname "$pcdir")" "$scratch/uses_lib" || fail "program built against the library failed"

# --- desktop entry, icons and metainfo ----------------------------------------
entry="$root/usr/share/applications/CPL_HLC20.desktop"
desktop-file-validate "$entry" || fail "desktop entry"
# The entry starts a program and shows an icon that the package holds.
exec_name="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")"
icon_name="$(sed -n 's/^Icon=//p' "$entry")"
[ -x "$bin/$exec_name" ] || fail "Exec=$exec_name is not an installed program"
for size in 16 32 48 64 128 256; do
    png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon_name.png"
    file "$png" | grep -q "PNG image data, $size x $size" || fail "icon: $(file "$png")"
done
# --no-net: the test machine may be offline; the screenshot address is not fetched.
appstreamcli validate --no-net "$root/usr/share/metainfo/local.hlc20.CPL_HLC20.metainfo.xml" ||
    fail "AppStream metainfo"

echo "== packages: $(basename -a "$panel" "$lib" "$dev" | tr '\n' ' ')"
