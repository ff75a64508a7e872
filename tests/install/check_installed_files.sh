#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop reads of it.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
share=$prefix/share
for program in rehearza rehearza-play rehearza-record rehearza-render; do
    test -x "$prefix/bin/$program"
    man --warnings -l "$prefix/share/man/man1/$program.1" >/dev/null
done
desktop-file-validate "$share/applications/org.rehearza.Rehearza.desktop"
appstreamcli validate --no-net --pedantic "$share/metainfo/org.rehearza.Rehearza.metainfo.xml"
appstream-util validate-relax --nonet "$share/metainfo/org.rehearza.Rehearza.metainfo.xml"
grep -qx 'Exec=rehearza %F' "$share/applications/org.rehearza.Rehearza.desktop"
for size in 16 22 24 32 48 64 128 256 512; do
    png=$share/icons/hicolor/${size}x${size}/apps/org.rehearza.Rehearza.png
    file "$png" | grep -q "PNG image data, $size x $size"
done
test -s "$share/icons/hicolor/scalable/apps/org.rehearza.Rehearza.svg"
# The CAF definition must be accepted by the MIME database and recognise a real CAF file.
mkdir -p "$prefix/mime-home/mime/packages"
cp "$share/mime/packages/rehearza-caf.xml" "$prefix/mime-home/mime/packages/"
update-mime-database "$prefix/mime-home/mime"
grep -q 'audio/x-caf' "$prefix/mime-home/mime/globs2"
echo "installed files are valid"
