#!/usr/bin/env bash
# The automation interface under hostile use, end to end on a private session bus (run under
# dbus-run-session) and offscreen: every method with wrong, missing and extra arguments, empty,
# megabyte and many-word texts, many calls at once, second starts with odd command lines,
# reports over files whose names and texts hold XML specials, control characters, characters
# beyond the BMP and bytes that are no UTF-8, and calls racing the program's end. Nothing may
# crash, hang or answer success for a failure.
# Usage: AutomationHostileTest.sh <program>. Waits are bounded polls, never fixed sleeps.
set -u
program="$1"
suppressions=lsan.supp
source "$(dirname "$0")/ProgramTestLib.sh"
client="$(cd "$(dirname "$0")" && pwd)/BusClient.py"
trap 'kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
docs="$HOME/Documents"
mkdir -p "$docs"
# File names: any bytes but "/" and NUL. Each file holds "zebra" and XML specials.
names=('amp&lt<gt>"q".txt' ']]>cdata.txt' $'ctl\x01\x1f\tx.txt' $'smile\xf0\x9f\x98\x80.txt'
       $'bad\xff\xfe.txt' $'nonchar\xef\xbf\xbf.txt' $'caf\xc3\xa9.txt')
for name in "${names[@]}"; do
    printf 'zebra & <b> ]]> "x" \x01 \xf0\x9f\x98\x80 \xff\n' > "$docs/$name"
done
"$program" /INSTALL -silentsetup > "$work/install.log" 2>&1 || fail "install exit $?"
wait_for_runners || fail "the integration actions of the install do not end"

"$program" > "$work/first.log" 2>&1 &
pid=$!
until_holds "(" call GetStatus || fail "the program does not answer"
rss() { awk '/^VmRSS/ {print $2}' "/proc/$pid/status"; }
alive() { kill -0 "$pid" 2>/dev/null && call GetStatus | grep -q '^([0-3],)$'; }

# The report over the hostile names: all found, well-formed, the right characters.
items() { call ExecuteSearch 2 zebra > /dev/null; call RetrieveXMLResults 2 0 | grep -o '<ItemId>' | wc -l; }
until_holds "${#names[@]}" items || fail "not every file was indexed: $(call RetrieveXMLResults 2 0)"
report() {
    python3 "$client" string RetrieveXMLResults "$1" "$2"
}
report 2 0 > "$work/report.xml" || fail "RetrieveXMLResults failed: $(cat "$work/report.xml")"
xmllint --noout "$work/report.xml" || fail "the report is not well-formed"
python3 - "$work/report.xml" "${names[@]}" <<'PY' || fail "the report's titles are not the file names"
import sys, xml.etree.ElementTree as ET
def xml_text(raw):
    # What a file name must read as: bytes that are no UTF-8 and characters XML cannot carry
    # (controls but tab, U+FFFE, U+FFFF) become U+FFFD or are left out as the report does.
    out = []
    for c in raw.decode("utf-8", "replace"):
        if c in "\t\n\r" or ord(c) >= 0x20 and c not in "\ufffe\uffff":
            out.append(c)
        elif c in "\ufffe\uffff":
            out.append("\ufffd")
    return "".join(out)
root = ET.parse(sys.argv[1]).getroot()
titles = sorted(t.text for t in root.iter("Title"))
urls = [u.text for u in root.iter("URL")]
want = sorted(xml_text(n.encode("utf-8", "surrogateescape")) for n in sys.argv[2:])
if titles != want:
    print("titles", [ascii(t) for t in titles], "want", [ascii(w) for w in want])
    sys.exit(1)
if len(urls) != len(titles) or any(not u or "/Documents/" not in u for u in urls):
    print("urls", [ascii(u) for u in urls]); sys.exit(1)
PY
# Counts: a limit gives exactly that many, 0 and huge counts give all, negative counts fail.
for row in "3 3" "1 1" "0 ${#names[@]}" "2147483647 ${#names[@]}"; do
    set -- $row
    got="$(report 2 "$1" | grep -o '<ItemId>' | wc -l)"
    [ "$got" = "$2" ] || fail "count $1 gave $got items"
done
for count in -1 -2147483648; do
    call RetrieveXMLResults -- 2 "$count" | grep -q E_INVALIDARG || fail "count $count accepted"
done

# Unknown tabs: no category, no success.
for tab in 0 3 512 -1 -2147483648 2147483647 511; do
    call ExecuteSearch -- "$tab" x | grep -q E_FAIL || fail "ExecuteSearch tab $tab"
    call RetrieveXMLResults -- "$tab" 5 | grep -q E_FAIL || fail "RetrieveXMLResults tab $tab"
    [ "$(call UpdateIndex -- "$tab")" = "()" ] || fail "UpdateIndex tab $tab"
done
for page in -1 7 2147483647; do
    call ShowOptionsDialog -- "$page" | grep -q E_INVALIDARG || fail "options page $page"
done

# Every method with arguments of the wrong type, too few and too many: refused by type.
python3 "$client" signatures > "$work/signatures.txt" 2>&1 || fail "signature checks: $(cat "$work/signatures.txt")"
alive || fail "the program stopped answering after bad arguments"

# Empty, megabyte and many-word texts; bytes that are no UTF-8 (the bus refuses them).
before="$(rss)"
python3 "$client" texts > "$work/texts.txt" 2>&1 || fail "long texts: $(cat "$work/texts.txt")"
alive || fail "the program stopped answering after long texts"
after="$(rss)"
[ $((after - before)) -lt 400000 ] || fail "memory grew from $before kB to $after kB"

# Many calls at once: separate clients in parallel and a thousand calls in flight on one.
for i in $(seq 1 40); do
    { call GetStatus; call RetrieveXMLResults 2 2; call ExecuteSearch 2 "zebra$i"; } > "$work/par$i.txt" &
done
wait_children() { for job in $(jobs -p); do [ "$job" = "$pid" ] || wait "$job"; done; }
wait_children
for i in $(seq 1 40); do
    grep -q "Error\|Timeout" "$work/par$i.txt" && fail "parallel call $i: $(cat "$work/par$i.txt")"
done
python3 "$client" pipelined 1000 > "$work/pipe.txt" 2>&1 || fail "pipelined calls: $(cat "$work/pipe.txt")"

# Second starts with hostile command lines: each hands over and ends, the first keeps running.
many=(files); for i in $(seq 1 3000); do many+=("w$i"); done
lines=('a"b' '"' "'" "" '""' '/option' '/option ../../etc' '/option FILES' '/option general extra'
       '--help' '-tray' '/regserver' 'files /exit' 'SEARCH' 'search zebra' 'files' 'theweb zebra'
       $'files \x01\x7f' "files $(printf '\xff\xfe')")
for line in "${lines[@]}"; do
    # shellcheck disable=SC2086
    timeout 60 "$program" $line > "$work/second.log" 2>&1 || fail "second start [$line]: exit $?"
    grep -q "did not take" "$work/second.log" && fail "second start [$line] not handed over: $(cat "$work/second.log")"
    kill -0 "$pid" || { fail "the first instance ended after [$line]"; break; }
done
timeout 60 "$program" "${many[@]}" > "$work/second.log" 2>&1 || fail "second start with 3000 words: exit $?"
timeout 60 "$program" /option "${many[@]}" > "$work/second.log" 2>&1 || fail "/option with 3000 words: exit $?"
alive || fail "the program stopped answering after the second starts"

# Calls racing the end: "/exit" with a burst of calls behind it on one connection, and
# parallel clients meanwhile. Every call is answered or the connection ends; the program ends
# in order.
for i in $(seq 1 20); do call GetStatus > /dev/null 2>&1 & done
python3 "$client" exit-race > "$work/race.txt" 2>&1 || fail "the exit race: $(cat "$work/race.txt")"
wait "$pid"; rc=$?
[ $rc -eq 0 ] || fail "the program ended with $rc after the exit race"
wait_children

if [ $failures -ne 0 ]; then
    echo "--- program log"; cat "$work/first.log"
    exit 1
fi
echo "automation hostile test passed"
