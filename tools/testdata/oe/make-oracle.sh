#!/bin/sh
# Has undbx (Debian's undbx) extract the messages of testdata/oe/Inbox.dbx, as an independent
# reading of the fixture: the bodies it gives are kept as testdata/oe/oracle/<subject>.eml for
# the store reader's tests to compare with. Run after make-dbx.py.
set -eu
root=$(cd "$(dirname "$0")/../../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
undbx "$root/testdata/oe/Inbox.dbx" "$work" >/dev/null
rm -rf "$root/testdata/oe/oracle"
mkdir -p "$root/testdata/oe/oracle"
for eml in "$work"/Inbox/*.eml; do
    [ -s "$eml" ] || continue
    subject=$(sed -n 's/^Subject: \(.*\)$/\1/p' "$eml" | head -n 1 | tr -d '\r' | tr -c 'A-Za-z0-9\n' '_')
    cp "$eml" "$root/testdata/oe/oracle/$subject.eml"
done
ls "$root/testdata/oe/oracle"
