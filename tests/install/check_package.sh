#!/usr/bin/env bash
# Unpacks the Debian package into a scratch root and checks that what a desktop looks for is
# where it looks, and that the packaged program leaves out the update check.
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

# Started and ended as a service manager would end it: no word of the update check.
home=$(mktemp -d)
trap 'rm -rf "$root" "$home"' EXIT
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
    timeout --preserve-status -s TERM 3 "$usr/bin/rehearza" -platform offscreen \
    >"$home/log" 2>&1 || { cat "$home/log"; exit 1; }
if grep -q "software update check" "$home/log"; then
    cat "$home/log"
    echo "the packaged program checks for updates" >&2
    exit 1
fi
test -s "$home/.local/share/Rehearza/Rehearza.xml"
echo "the package installs where a desktop looks"
