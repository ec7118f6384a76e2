#!/usr/bin/env bash
# The Debian packages: built by dpkg-buildpackage into a scratch folder, their
# contents listed against what must be there, checked by lintian (any error
# or warning fails), then installed with apt into a throw-away Debian 12 root
# where the installed panel records from the installed simulator, and purged
# again (scripts/package-install-check.sh).
set -euo pipefail
source "$(dirname "$0")/../common.sh"
cd "$HLC_ROOT"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "== package stage FAILED: $*" >&2
    exit 1
}
started=$SECONDS

bash scripts/package.sh "$scratch/packages" > "$scratch/package.log" 2>&1 ||
    { cat "$scratch/package.log" >&2; fail "scripts/package.sh"; }
echo "== packages built in $((SECONDS - started)) s"
deb() { ls "$scratch"/packages/"$1"_*.deb 2> /dev/null | head -n 1; }
panel="$(deb hlc20-panel)"
sim="$(deb hlc20-sim)"
station="$(deb hlc20-station)"
lib="$(deb libhl20dll1)"
dev="$(deb libhl20dll-dev)"
[ -n "$panel" ] && [ -n "$sim" ] && [ -n "$station" ] && [ -n "$lib" ] && [ -n "$dev" ] ||
    fail "missing package in: $(ls "$scratch/packages")"

# --- contents ---------------------------------------------------------------
# Each line: a package and an extended regular expression one of its paths
# must match as a whole.
libdir="usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
required=(
    "$panel usr/bin/CPL_HLC20"
    "$panel usr/bin/hlc20-export"
    "$panel usr/share/CPL_HLC20/help_ru.html"
    "$panel usr/share/CPL_HLC20/help_en.html"
    "$panel usr/share/CPL_HLC20/help.css"
    "$panel usr/share/applications/CPL_HLC20.desktop"
    "$panel usr/share/metainfo/local.hlc20.CPL_HLC20.metainfo.xml"
    "$panel usr/share/icons/hicolor/scalable/apps/CPL_HLC20.svg"
    "$panel usr/share/man/man1/CPL_HLC20.1.gz"
    "$panel usr/share/man/man1/hlc20-export.1.gz"
    "$sim usr/bin/hlc20-sim"
    "$sim usr/share/man/man1/hlc20-sim.1.gz"
    "$station usr/bin/hlc20-station"
    "$station usr/share/man/man1/hlc20-station.1.gz"
    "$station lib/systemd/system/hlc20-station.service"
    "$station usr/lib/sysusers.d/hlc20-station.conf"
    "$lib $libdir/libHL20DLL.so.1"
    "$lib $libdir/libHL20DLL.so.1.0"
    "$dev usr/include/hl20dll.h"
    "$dev $libdir/libHL20DLL.so"
    "$dev $libdir/pkgconfig/hl20dll.pc"
)
for size in 16 32 48 64 128 256; do
    required+=("$panel usr/share/icons/hicolor/${size}x${size}/apps/CPL_HLC20.png")
done
for p in "$panel" "$sim" "$station" "$lib" "$dev"; do
    required+=("$p usr/share/doc/$(dpkg-deb -f "$p" Package)/copyright"
        "$p usr/share/doc/$(dpkg-deb -f "$p" Package)/changelog.Debian.gz")
    # "./usr/bin/x" and "./usr/lib/a.so -> b" become "usr/bin/x", "usr/lib/a.so".
    dpkg-deb -c "$p" | awk '{print $6}' | sed 's|^\./||; s|/$||' > "$p.list"
done
for line in "${required[@]}"; do
    p="${line%% *}"
    pattern="${line#* }"
    grep -Eqx "$pattern" "$p.list" || fail "$(basename "$p") lacks $pattern"
done
# Each file in one package only: the library and the simulator are not
# copied into the panel's.
! grep -Eq 'libHL20DLL|hlc20-sim|hlc20-station' "$panel.list" ||
    fail "hlc20-panel carries the library, the simulator or the station service"

# Stripped, with the debugging symbols in the -dbgsym packages.
x="$scratch/contents"
for p in "$panel" "$sim" "$station" "$lib"; do dpkg-deb -x "$p" "$x"; done
for f in "$x"/usr/bin/* "$x/$libdir/libHL20DLL.so.1.0"; do
    file -L "$f" | grep -q ', stripped' || fail "not stripped: $(file -L "$f")"
done
for name in hlc20-panel hlc20-sim hlc20-station libhl20dll1; do
    dbg="$(deb "$name-dbgsym")"
    [ -n "$dbg" ] && dpkg-deb -c "$dbg" | grep '/usr/lib/debug/.build-id/.*\.debug$' > /dev/null ||
        fail "no debugging symbols for $name"
done

# Dependencies: derived from the programs (Qt, libmodbus), the library's
# package from its symbols file, and what no program links.
depends="$(dpkg-deb -f "$panel" Depends)"
for d in 'libhl20dll1 (>= 1.0)' libqt6widgets6 libqt6svg6 qt6-translations-l10n fonts-liberation; do
    grep -qF "$d" <<< "$depends" || fail "hlc20-panel does not depend on $d: $depends"
done
grep -q libmodbus5 <<< "$(dpkg-deb -f "$sim" Depends)" || fail "hlc20-sim does not depend on libmodbus5"
grep -qF 'libhl20dll1 (= ' <<< "$(dpkg-deb -f "$dev" Depends)" || fail "libhl20dll-dev does not depend on libhl20dll1"
# (grep reads to the end, so that pipefail never sees a writer killed by SIGPIPE.)
dpkg-deb --ctrl-tarfile "$lib" | tar -t | grep -x './triggers' > /dev/null || fail "libhl20dll1 has no trigger"
! dpkg-deb --ctrl-tarfile "$lib" | tar -t | grep -E '/(pre|post)(inst|rm)$' > /dev/null ||
    fail "libhl20dll1 has maintainer scripts"

# --- desktop entry, icons and metainfo ----------------------------------------
entry="$x/usr/share/applications/CPL_HLC20.desktop"
desktop-file-validate "$entry" || fail "desktop entry"
exec_name="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")"
icon_name="$(sed -n 's/^Icon=//p' "$entry")"
[ -x "$x/usr/bin/$exec_name" ] || fail "Exec=$exec_name is not an installed program"
for size in 16 32 48 64 128 256; do
    png="$x/usr/share/icons/hicolor/${size}x${size}/apps/$icon_name.png"
    file "$png" | grep -q "PNG image data, $size x $size" || fail "icon: $(file "$png")"
done
# --no-net: the test machine may be offline; the screenshot address is not fetched.
appstreamcli validate --no-net "$x/usr/share/metainfo/local.hlc20.CPL_HLC20.metainfo.xml" ||
    fail "AppStream metainfo"

# --- lintian --------------------------------------------------------------------
lint_started=$SECONDS
lintian --fail-on error,warning --display-info --pedantic --tag-display-limit 0 "$scratch"/packages/*.changes \
    > "$scratch/lintian.log" 2>&1 || { cat "$scratch/lintian.log" >&2; fail "lintian"; }
echo "== lintian: no error or warning ($((SECONDS - lint_started)) s)$(grep -c '^[IP]:' "$scratch/lintian.log" | sed 's/^0$//; s/.\+/, & notes/')"
for p in "$panel" "$sim" "$station" "$lib" "$dev"; do
    echo "   $(dpkg-deb -f "$p" Package): installed size $(dpkg-deb -f "$p" Installed-Size) KiB"
done

# --- installed with apt into a throw-away root, used, purged -----------------------
tool="$HLC_BUILD/bin/hlc20-demo-profile"
if [ ! -x "$tool" ]; then
    hlc_build > /dev/null
fi
install_started=$SECONDS
bash scripts/package-install-check.sh "$scratch/packages" "$tool" || fail "install check"
echo "== install check took $((SECONDS - install_started)) s; the stage $((SECONDS - started)) s"
