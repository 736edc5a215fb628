#!/bin/sh
# Builds MakeFilerFixtures.pas with Free Pascal (Debian: fp-compiler, fp-units-rtl) and writes
# the reference streams to testdata/filer/. Only needed to remake the committed fixtures.
set -e
here=$(cd "$(dirname "$0")" && pwd)
out="$here/../../../testdata/filer"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fpc -O1 -FE"$work" "$here/MakeFilerFixtures.pas" >"$work/fpc.log" || { cat "$work/fpc.log"; exit 1; }
mkdir -p "$out"
"$work/MakeFilerFixtures" "$out"
