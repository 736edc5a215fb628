#!/bin/sh
# Has undbx (Debian's undbx) read the message files of testdata/oe-crawl, as an independent
# reading of the hand-made store: for each file it could read, the subjects of the messages it
# extracted, sorted, go to testdata/oe-crawl/oracle.txt ("file: subject" lines). The crawler
# tests compare them with what the store reader gives. Inbox-damaged.dbx is left out (undbx
# reads what it can of a damaged file; the crawler refuses it). Run after make-store.py.
set -eu
root=$(cd "$(dirname "$0")/../../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out="$root/testdata/oe-crawl/oracle.txt"
: > "$work/oracle.txt"
for dbx in "$root"/testdata/oe-crawl/*.dbx; do
    name=$(basename "$dbx")
    case "$name" in Folders*|*-damaged.dbx) continue ;; esac
    mkdir "$work/$name.d"
    undbx "$dbx" "$work/$name.d" >/dev/null
    for eml in "$work/$name.d"/*/*.eml; do
        [ -s "$eml" ] || continue
        subject=$(sed -n 's/^Subject: \(.*\)$/\1/p' "$eml" | head -n 1 | tr -d '\r')
        echo "$name: $subject" >> "$work/oracle.txt"
    done
done
LC_ALL=C sort "$work/oracle.txt" > "$out"
cat "$out"
