#!/bin/sh
# Writes testdata/entities/html4-entities.txt: every character entity of HTML 4.01 (its Latin-1,
# special and symbol sets) as "name code" lines, read from the entity sets of Debian's
# w3c-sgml-lib, for the entity table's tests.
set -eu
root=$(cd "$(dirname "$0")/../../.." && pwd)
dtd=/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-html401-19991224
out="$root/testdata/entities/html4-entities.txt"
cat "$dtd/HTMLlat1.ent" "$dtd/HTMLspecial.ent" "$dtd/HTMLsymbol.ent" |
    sed -n -E 's/^<!ENTITY +([A-Za-z0-9]+) +CDATA +"&#([0-9]+);".*/\1 \2/p' |
        awk '{ print $1, $2 }' >"$out"
echo "$(wc -l <"$out") entities written to $out"
