#!/usr/bin/env bash
# Installs the built Debian packages into a throw-away Debian 12 root with
# apt, as an administrator would on a fresh station PC; runs the installed
# panel there offscreen, as a user, against the installed simulator until it
# has recorded a few seconds; then purges the packages and checks that
# nothing of theirs is left but the user's data.
#
#   scripts/package-install-check.sh PACKAGE_FOLDER PROFILE_TOOL
#
# PROFILE_TOOL is hlc20-demo-profile of a build: it points the user's new
# profile at the simulator with recording from the start.
#
# Needs root (mounts and chroot; it asks sudo otherwise). The root is a
# minimal Debian 12 made once by debootstrap (a few minutes) and kept in
# $HLC_TEST_ROOT_CACHE (default /var/cache/hlc20-test-root; remove it for a
# new one). Each run lays an overlay over it in a scratch folder, inside a
# mount and process namespace of its own, so the kept root is never changed
# and nothing started in it outlives the run. The packages apt downloads for
# the dependencies are kept beside the root for the next run.
set -euo pipefail

fail() {
    echo "== install check FAILED: $*" >&2
    exit 1
}

if [ "${1:-}" != --inside ]; then
    [ $# -eq 2 ] || fail "usage: $0 PACKAGE_FOLDER PROFILE_TOOL"
    if [ "$(id -u)" -ne 0 ]; then
        exec sudo HLC_TEST_ROOT_CACHE="${HLC_TEST_ROOT_CACHE:-}" bash "$0" "$@"
    fi
    cache="${HLC_TEST_ROOT_CACHE:-/var/cache/hlc20-test-root}"
    mkdir -p "$cache/archives/partial"
    # One run at a time makes the root; the others wait for it.
    exec 9> "$cache/lock"
    flock 9
    if [ ! -e "$cache/base/etc/debian_version" ]; then
        echo "== making the Debian 12 root in $cache/base (once)"
        rm -rf "$cache/base.new"
        debootstrap --variant=minbase bookworm "$cache/base.new" http://deb.debian.org/debian \
            > "$cache/debootstrap.log" 2>&1 || {
            tail -n 30 "$cache/debootstrap.log" >&2
            fail "debootstrap"
        }
        cat > "$cache/base.new/etc/apt/sources.list" << 'EOF'
deb http://deb.debian.org/debian bookworm main
deb http://deb.debian.org/debian bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
EOF
        # The root lives for one run: dpkg need not wait for the disk.
        echo force-unsafe-io > "$cache/base.new/etc/dpkg/dpkg.cfg.d/unsafe-io"
        mv "$cache/base.new" "$cache/base"
    fi
    flock -u 9
    exec 9>&-
    exec unshare --mount --pid --fork --kill-child --mount-proc \
        env HLC_TEST_ROOT_CACHE="$cache" bash "$0" --inside "$@"
fi

# --- inside the namespace: every mount and process below ends with it ---------
packages="$(cd "$2" && pwd)"
profile_tool="$3"
cache="$HLC_TEST_ROOT_CACHE"
scratch="$(mktemp -d)"
root="$scratch/root"
finish() {
    # This shell is the namespace's first process: -1 reaches everything
    # started in it. Then the mounts go, and the scratch folder with them;
    # --one-file-system keeps rm out of anything still mounted.
    kill -KILL -1 2> /dev/null || true
    wait 2> /dev/null || true
    umount -R "$root" 2> /dev/null || umount -R -l "$root" 2> /dev/null || true
    rm -rf --one-file-system "$scratch"
}
trap finish EXIT
mkdir -p "$scratch/upper" "$scratch/work" "$root"
mount -t overlay overlay -o "lowerdir=$cache/base,upperdir=$scratch/upper,workdir=$scratch/work" "$root"
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
mount --bind "$cache/archives" "$root/var/cache/apt/archives"
cp /etc/resolv.conf "$root/etc/resolv.conf"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }

# The package files, readable by apt's unprivileged download user.
mkdir -m 755 "$root/debs"
cp "$packages"/*.deb "$root/debs/"
chmod 644 "$root"/debs/*.deb
deb() {
    local f
    f="$(cd "$root/debs" && ls "$1"_*.deb 2> /dev/null | head -n 1)"
    [ -n "$f" ] || fail "no $1 package in $packages"
    echo "/debs/$f"
}

# --- install, as the README says, with only the dependencies each declares ----
apt_get() {
    # Other runs share the downloaded packages: one apt at a time uses them.
    flock "$cache/archives/lock-run" \
        chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
        apt-get -q -y -o APT::Install-Recommends=false "$@" > "$scratch/apt.log" 2>&1 || {
        cat "$scratch/apt.log" >&2
        fail "apt-get $*"
    }
}
panel_deb="$(deb hlc20-panel)"
lib_deb="$(deb libhl20dll1)"
sim_deb="$(deb hlc20-sim)"
dev_deb="$(deb libhl20dll-dev)"
apt_started=$SECONDS
apt_get update
apt_get install "$panel_deb" "$lib_deb"
apt_get install "$sim_deb" "$dev_deb"
echo "== installed with apt in $((SECONDS - apt_started)) s:" \
    "$(in_root dpkg-query -W -f='${Status}\n' | grep -c ' installed$') packages in the root"
for p in hlc20-panel libhl20dll1 hlc20-sim libhl20dll-dev qt6-translations-l10n; do
    in_root dpkg-query -W -f='${Status}\n' "$p" | grep -qx 'install ok installed' ||
        fail "$p is not installed"
done
# Qt's own texts in Russian, and the library in the dynamic linker's cache
# (which only the trigger of the library's package puts there).
[ -s "$root/usr/share/qt6/translations/qtbase_ru.qm" ] || fail "no Russian translation of Qt"
# (grep reads to the end: with -q it would stop early, the writer would die
# of SIGPIPE, and pipefail would call the search failed.)
in_root ldconfig -p | grep 'libHL20DLL\.so\.1 .*=> .*-linux-gnu[^/]*/libHL20DLL\.so\.1$' > /dev/null ||
    fail "libHL20DLL.so.1 is not in the linker cache"

# --- the panel as a user, against the simulator ---------------------------------
in_root useradd --create-home --shell /bin/bash tester
uid="$(in_root id -u tester)"
gid="$(in_root id -g tester)"
as_user() {
    chroot --userspec=tester:tester "$root" env -i PATH=/usr/bin:/bin HOME=/home/tester \
        LANG=C.UTF-8 XDG_RUNTIME_DIR="/run/user/$uid" "$@"
}
mkdir -p -m 700 "$root/run/user/$uid"
chown "$uid:$gid" "$root/run/user/$uid"

as_user hlc20-sim --tcp 0 --no-stdin --verbose > "$scratch/sim.out" 2> "$scratch/sim.log" &
sim=$!
port=""
for _ in $(seq 300); do
    grep -q '^ready' "$scratch/sim.out" && port="$(sed -n 's/^tcp-port //p' "$scratch/sim.out")" && break
    sleep 0.1
done
[ -n "$port" ] || { cat "$scratch/sim.log" >&2; fail "hlc20-sim did not start"; }

data="$root/home/tester/.local/share/CPL_HLC20"
mkdir -p "$data"
"$profile_tool" "$data/CPL_HLC20.INI" "$port" en --record > /dev/null || fail "profile"
chown -R "$uid:$gid" "$root/home/tester/.local"

as_user QT_QPA_PLATFORM=offscreen CPL_HLC20 > "$scratch/panel.log" 2>&1 &
panel=$!
# Records of 68 bytes after a 48-byte header; byte 1 of a record is 1 when
# its values came from an answering device.
linked_records() {
    python3 - "$@" << 'EOF'
import sys
n = 0
for path in sys.argv[1:]:
    data = open(path, 'rb').read()
    n += sum(1 for at in range(48, len(data) - 67, 68) if data[at + 1] == 1)
print(n)
EOF
}
records=0
for _ in $(seq 600); do
    kill -0 "$panel" 2> /dev/null || { cat "$scratch/panel.log" >&2; fail "CPL_HLC20 ended"; }
    files=("$data"/hlc_db/*.db)
    [ -e "${files[0]}" ] && records="$(linked_records "${files[@]}")"
    [ "$records" -ge 3 ] && break
    sleep 0.1
done
[ "$records" -ge 3 ] || {
    cat "$scratch/panel.log" "$scratch/sim.log" >&2
    fail "no recording from the simulator in $data/hlc_db"
}
grep -q . "$scratch/sim.log" || fail "the simulator logged no request"
kill "$panel"
wait "$panel" 2> /dev/null || true
echo "== installed panel recorded $records records from the installed simulator"

# The export tool reads the day file the panel wrote.
as_user hlc20-export --format csv -o /tmp "/home/tester/.local/share/CPL_HLC20/hlc_db/${files[0]##*/}" \
    > "$scratch/export.log" 2>&1 || { cat "$scratch/export.log" >&2; fail "hlc20-export"; }

# The development package: a program built with the flags of hl20dll.pc
# (compiled here, since the root has no compiler) and run in the root.
pcdir="$(dirname "$(find "$root/usr/lib" -name hl20dll.pc)")"
cat > "$scratch/uses_lib.c" << 'EOF'
#include <hl20dll.h>
int main(void) { return COM_IsOpen() == 0 ? 0 : 1; }
EOF
# shellcheck disable=SC2046  # the flags are meant to split
cc -o "$root/tmp/uses_lib" "$scratch/uses_lib.c" $(PKG_CONFIG_PATH="$pcdir" pkg-config --cflags --libs hl20dll) ||
    fail "cannot build against hl20dll.pc"
in_root /tmp/uses_lib || fail "a program built against the library failed"
rm -f "$root/tmp/uses_lib"

# --- removal ------------------------------------------------------------------
for f in "$panel_deb" "$lib_deb" "$sim_deb" "$dev_deb"; do
    dpkg-deb -c "$root$f" | awk '{print $6}' | sed 's|^\./|/|; s|/$||'
done | sort -u > "$scratch/shipped.list"
kill "$sim"
wait "$sim" 2> /dev/null || true
apt_get purge hlc20-panel hlc20-sim libhl20dll-dev libhl20dll1
apt_get autoremove --purge
for p in hlc20-panel hlc20-sim libhl20dll1 libhl20dll-dev; do
    ! in_root dpkg-query -W -f='${Status}\n' "$p" 2> /dev/null | grep -q . ||
        fail "$p is still known to dpkg: $(in_root dpkg-query -W -f='${Status}' "$p")"
done
# Every file the packages brought is gone, and so is every folder that was
# theirs alone (a folder that a package still installed holds stays).
cat "$root"/var/lib/dpkg/info/*.list | sort -u > "$scratch/owned.list"
while read -r path; do
    [ -n "$path" ] && [ "$path" != / ] || continue
    if [ -d "$root$path" ] && [ ! -L "$root$path" ]; then
        grep -Fqx "$path" "$scratch/owned.list" || fail "folder $path left behind"
    elif [ -e "$root$path" ] || [ -L "$root$path" ]; then
        fail "$path left behind"
    fi
done < "$scratch/shipped.list"
# Nor anything else that carries their names, outside the user's own
# folders (home, runtime) and the logs.
left="$(find "$root" -xdev \( -path "$root/debs" -o -path "$root/home/tester" \
    -o -path "$root/run/user" -o -path "$root/var/log" \) -prune -o \
    \( -iname '*hlc20*' -o -iname '*hl20dll*' -o -iname '*CPL_HLC20*' \) -print)"
[ -z "$left" ] || fail "left behind: $left"
in_root ldconfig -p | grep libHL20DLL > /dev/null && fail "libHL20DLL is still in the linker cache"
[ -s "$data/CPL_HLC20.INI" ] && compgen -G "$data/hlc_db/*.db" > /dev/null ||
    fail "the user's data is gone"
echo "== removed; the user's profile and day files stay"
