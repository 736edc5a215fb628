#!/usr/bin/env bash
# The program on a display that nobody sees, as tools/run.sh starts it (under Xvfb, marked
# unseen), on a private session bus (run under dbus-run-session): an automation search with a
# query that does not parse answers at once with the query's error text, nothing waits on a box,
# and the next call is answered. A modal form asked for there is not shown, and is logged.
# Usage: UnseenDisplayTest.sh <program> (under xvfb-run). Waits are bounded polls; the one
# bound on time is that each invalid query is answered within a second.
set -u
program="$1"
suppressions=lsan-tray.supp
source "$(dirname "$0")/ProgramTestLib.sh"
trap 'kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=xcb VREL_DISPLAY_UNSEEN=1
# Under the sanitizers the leak checker is off here: on this X display the GL driver that Qt
# loads for its shared context is unloaded at exit and leaves libXext's display record behind,
# a leak of an unloaded library that no suppression can name. The other end-to-end tests check
# the program's own leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
# The C locale: the query language's code page is 1252, where Japanese text is no query.
export LC_ALL=C.UTF-8

mkdir -p "$HOME/Documents"
printf 'quokka\n' > "$HOME/Documents/quokka.txt"
# A PDF's and a workbook's words, read by the conversion library in its reader's child from the
# indexing thread of a program on an X display, whose libraries hold far more address space than
# offscreen (the child's memory budget comes on top of it).
cp "$(dirname "$0")/../../testdata/formats/report.pdf" "$(dirname "$0")/../../testdata/formats/sheets.xls" \
    "$HOME/Documents/"
"$program" > "$work/program.log" 2>&1 &
pid=$!
until_holds "(" call GetStatus || fail "the program does not answer"
search_quokka() { call ExecuteSearch 2 quokka > /dev/null; call RetrieveXMLResults 2 10; }
until_holds "quokka.txt" search_quokka || fail "the file was not indexed"
# A search holds the queue and ends the conversion that runs (it is made again later), so the
# converted documents are searched for only while the queue is idle: polled searches would
# otherwise end every conversion that takes longer than a round (under the sanitizers, a PDF's).
search_when_idle() {
    until_holds "(0," call GetStatus || return 1
    call ExecuteSearch 2 "$1" > /dev/null
    call RetrieveXMLResults 2 10
}
until_holds "report.pdf" search_when_idle planned || fail "the PDF's text was not indexed"
until_holds "sheets.xls" search_when_idle braeburn || fail "the workbook's text was not indexed"

# Each answered within a second (gdbus gives up after it), with the query's error where it is
# one; an unclosed quote is none (the phrase runs to the end of the text) and is searched.
while IFS=$'\t' read -r query want; do
    answer="$(gdbus call --timeout 1 "${dest[@]}" --method "$iface.ExecuteSearch" 2 "$query" 2>&1)"
    case "$want:$answer" in
        error:*Error.E_FAIL*"query is not valid"*) ;;
        language:*Error.E_FAIL*"cannot be searched in this language setting"*) ;;
        symbols:*Error.E_FAIL*"Emoji and other symbols cannot be searched"*) ;;
        searched:"()") ;;
        *) fail "ExecuteSearch 2 '$query' answered: $answer" ;;
    esac
    # The program answers the next call, and a valid search still finds the file.
    [ "$(gdbus call --timeout 1 "${dest[@]}" --method "$iface.GetVisible" 2>&1)" = "(true,)" ] \
        || fail "no answer after '$query'"
    search_quokka | grep -qF "quokka.txt" || fail "a search after '$query' found nothing"
done <<'QUERIES'
"unbalanced	searched
a AND (	error
表示の設定	language
🎉	symbols
QUERIES
# The options and the about window asked for on the unseen display are refused at once, with
# the reason, so that a caller can tell that nothing was shown.
for method in "ShowOptionsDialog 1" ShowAboutDialog; do
    # shellcheck disable=SC2086
    answer="$(call $method)"
    case "$answer" in
        *Error.E_FAIL*"display that nobody sees"*) ;;
        *) fail "$method answered: $answer" ;;
    esac
done
[ "$(gdbus call --timeout 1 "${dest[@]}" --method "$iface.GetVisible" 2>&1)" = "(true,)" ] \
    || fail "no answer after the options dialog"

call Quit > /dev/null
wait "$pid"; rc=$?
[ $rc -eq 0 ] || fail "the program ended with $rc"
if [ $failures -ne 0 ]; then
    cat "$work/program.log"
    exit 1
fi
echo "unseen display test passed"
