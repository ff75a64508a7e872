#!/usr/bin/env bash
# Unpacks the Debian package into a scratch root and checks that what a desktop looks for is
# where it looks, that the packaged program leaves out the update check, and that it depends
# on the package of each plugin it loads.
set -euo pipefail
deb=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
usr=$root/usr
share=$usr/share
for program in rehearza rehearza-play rehearza-record rehearza-render; do
    test -x "$usr/bin/$program"
    test -s "$share/man/man1/$program.1.gz"
done
desktop-file-validate "$share/applications/org.rehearza.Rehearza.desktop"
appstreamcli validate --no-net --pedantic "$share/metainfo/org.rehearza.Rehearza.metainfo.xml"
appstream-util validate-relax --nonet "$share/metainfo/org.rehearza.Rehearza.metainfo.xml"
for size in 16 22 24 32 48 64 128 256 512; do
    file "$share/icons/hicolor/${size}x${size}/apps/org.rehearza.Rehearza.png" |
        grep -q "PNG image data, $size x $size"
done
test -s "$share/icons/hicolor/scalable/apps/org.rehearza.Rehearza.svg"
test -s "$share/mime/packages/rehearza-caf.xml"
test -s "$share/doc/rehearza/copyright"

# Started and ended as a service manager would end it: no word of the update check. A track
# store left by an earlier run is there, so that its SQL driver loads as it does for a user.
home=$(mktemp -d)
trap 'rm -rf "$root" "$home"' EXIT
mkdir -p "$home/.local/share/Rehearza"
: >"$home/.local/share/Rehearza/Tracks.sqlite"
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
    "$usr/bin/rehearza" -platform offscreen >"$home/log" 2>&1 &
pid=$!
# The window is up once the track store's driver is loaded; 30 s for a loaded machine.
for _ in $(seq 300); do
    grep -q sqldrivers "/proc/$pid/maps" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
plugins=$(grep -o '/[^ ]*/qt6/plugins/[^ ]*\.so' "/proc/$pid/maps" 2>/dev/null | sort -u || true)
kill -TERM "$pid" 2>/dev/null || true
wait "$pid" || { cat "$home/log"; exit 1; }
if grep -q "software update check" "$home/log"; then
    cat "$home/log"
    echo "the packaged program checks for updates" >&2
    exit 1
fi

# What the program loads without linking it (Qt's plugins: the track store's SQL driver, the
# picture formats, the platform) comes from a package it depends on. The offscreen platform
# stands in for the desktop's, whose plugins are in qt6-qpa-plugins.
depends=$(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | sed 's/(.*//; s/:.*//; s/ //g')
if ! grep -q sqldrivers <<<"$plugins"; then
    cat "$home/log"
    echo "the packaged program did not load its track store's SQL driver" >&2
    exit 1
fi
for plugin in $plugins; do
    owner=$(dpkg -S "$plugin" | head -1 | cut -d: -f1)
    grep -qx "$owner" <<<"$depends" || {
        echo "the package loads $plugin of $owner but does not depend on $owner" >&2
        exit 1
    }
done
grep -qx qt6-qpa-plugins <<<"$depends"
test -s "$home/.local/share/Rehearza/Rehearza.xml"
echo "the package installs where a desktop looks"
