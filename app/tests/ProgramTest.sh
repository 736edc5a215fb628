#!/usr/bin/env bash
# The program end to end, on a private session bus (run under dbus-run-session) and offscreen:
# the set-up program's starts and their settings, indexing a folder tree, the automation
# interface through gdbus and dbus-send, a second start handing over, the refusals while an
# instance runs, bad arguments, and a start without a session bus.
# Usage: ProgramTest.sh <program>. Waits are bounded polls, never fixed sleeps for results.
set -u
program="$1"
suppressions=lsan.supp
source "$(dirname "$0")/ProgramTestLib.sh"
trap 'kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
# Under the sanitizers: the libraries' memory pools must not hand the program what they
# allocated (or take back what it did), so the allocator pairing is checked here.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}alloc_dealloc_mismatch=1"
mkdir -p "$HOME/Documents/sub"
printf 'alpha beta zebra\n' > "$HOME/Documents/notes.txt"
printf 'gamma zebra caf\xc3\xa9 <&>\n' > "$HOME/Documents/sub/more & less.txt"
registry() { cat "$XDG_CONFIG_HOME"/TalvorenDesktopSearch/*.reg 2>/dev/null; }
ls_registry() { ls -la "$XDG_CONFIG_HOME"/TalvorenDesktopSearch/; }

# The set-up program's install start: exit 0, the program's paths and the autostart entry.
"$program" /INSTALL -silentsetup > "$work/install.log" 2>&1 || fail "install exit $?"
wait_for_runners || fail "the integration actions of the install do not end"
registry | grep -qF 'App Paths\TalvorenDesktopSearch]' || fail "no App Paths key"
registry | grep -qF '"DoSilentSetup"=dword:00000001' || fail "DoSilentSetup not set"
registry | grep -qF '"AppConfigured"=dword:00000001' || fail "not marked configured"
ls "$XDG_CONFIG_HOME/autostart/"*.desktop > /dev/null 2>&1 || fail "no autostart entry"

# A short delay before a changed file is indexed (the user's setting, in the settings store).
sed -i 's/^\[HKEY_CURRENT_USER\\SOFTWARE\\Talvoren\\ZoderizEderer\]$/&\n"PendingFileIndexInterval"=dword:000000c8/' \
    "$XDG_CONFIG_HOME/TalvorenDesktopSearch/HKEY_CURRENT_USER.reg"
grep -q PendingFileIndexInterval "$XDG_CONFIG_HOME/TalvorenDesktopSearch/HKEY_CURRENT_USER.reg" \
    || fail "the setting could not be written"

"$program" > "$work/first.log" 2>&1 &
pid=$!
until_holds "(" call GetStatus || fail "the program does not answer"
# Indexing runs in the background: the search finds the files once they are indexed.
search_zebra() { call ExecuteSearch 2 zebra > /dev/null; call RetrieveXMLResults 2 10; }
until_holds "more &amp; less.txt" search_zebra || fail "the folder tree was not indexed"
# Each search holds the queue and aborts its running operation, which goes on later: the two
# files may become searchable one after the other.
until_holds "<Title>notes.txt</Title>" search_zebra || fail "notes.txt not found: $(search_zebra)"
xml="$(search_zebra)"
echo "$xml" | grep -qF 'caf' && fail "file text leaked into the titles"
# The report, byte for byte as written, is well-formed XML.
gdbus call "${dest[@]}" --method "$iface.RetrieveXMLResults" 2 10 \
    | sed -e "s/^('//" -e "s/',)\$//" | python3 -c 'import sys,codecs; sys.stdout.write(codecs.decode(sys.stdin.read().strip(), "unicode_escape"))' > "$work/report.xml"
xmllint --noout "$work/report.xml" || fail "the report is not well-formed"
grep -q $'\r$' "$work/report.xml" || fail "the report has no CR LF line ends"
# The automation's query arrives whole: a word after a minus sign excludes the files holding it.
xml="$(call ExecuteSearch 2 'zebra -alpha' > /dev/null; call RetrieveXMLResults 2 10)"
echo "$xml" | grep -qF "more &amp; less.txt" || fail "zebra -alpha lost a file: $xml"
echo "$xml" | grep -qF "<Title>notes.txt</Title>" && fail "zebra -alpha found notes.txt: $xml"

# A file saved while the program runs is found: the change monitor queues it.
printf 'quokka\n' > "$HOME/Documents/sub/fresh.txt"
search_quokka() { call ExecuteSearch 2 quokka > /dev/null; call RetrieveXMLResults 2 10; }
until_holds "fresh.txt" search_quokka || fail "a new file was not indexed"

# The user's pause holds the queue until the user resumes; a file saved meanwhile is indexed
# then.
call SetPaused true > /dev/null
[ "$(call GetPaused)" = "(true,)" ] || fail "SetPaused did not pause"
# (A commit that the pause woke may still end first.)
until_holds "(1,)" call GetStatus || fail "the queue is not paused: $(call GetStatus)"
printf 'wombat\n' > "$HOME/Documents/sub/later.txt"
call SetPaused false > /dev/null
[ "$(call GetPaused)" = "(false,)" ] || fail "SetPaused did not resume"
search_wombat() { call ExecuteSearch 2 wombat > /dev/null; call RetrieveXMLResults 2 10; }
until_holds "later.txt" search_wombat || fail "a file saved during the pause was not indexed after it"

# A second start hands its command line over and ends.
"$program" files gamma > "$work/second.log" 2>&1 || fail "second start exit $?"
xml="$(call RetrieveXMLResults 2 10)"
echo "$xml" | grep -qF "more &amp; less.txt" || fail "the hand-over did not search: $xml"
echo "$xml" | grep -qF "notes.txt" && fail "the hand-over kept the old query: $xml"
kill -0 "$pid" || fail "the first instance ended"

# "/activate" beside a running instance goes on to the hand-over and ends there.
"$program" /activate > "$work/activate.log" 2>&1 || fail "activate exit $?"
grep -q "did not take" "$work/activate.log" && fail "activate was not handed over"
kill -0 "$pid" || fail "the first instance ended"

# Bad arguments get error replies; the program keeps answering.
out="$(call ShowOptionsDialog 9)"; echo "$out" | grep -q E_INVALIDARG || fail "page 9: $out"
out="$(call RetrieveXMLResults -- 2 -1)"; echo "$out" | grep -q E_INVALIDARG || fail "count -1: $out"
out="$(call ExecuteSearch 3 x)"; echo "$out" | grep -q E_FAIL || fail "tab 3: $out"
out="$(call RetrieveXMLResults 1 5)"; echo "$out" | grep -q E_FAIL || fail "web results: $out"
out="$(dbus-send --session --print-reply --dest=org.talvoren.DesktopSearch /org/talvoren/DesktopSearch \
       $iface.RetrieveXMLResults string:2 int32:5 2>&1)"
echo "$out" | grep -q InvalidArgs || fail "string tab: $out"
out="$(dbus-send --session --print-reply --dest=org.talvoren.DesktopSearch /org/talvoren/DesktopSearch \
       $iface.RetrieveXMLResults int32:2 int64:99999999999 2>&1)"
echo "$out" | grep -q InvalidArgs || fail "64-bit count: $out"
out="$(call RetrieveXMLResults 2 2147483647)"; echo "$out" | grep -q "notes.txt\|more" || fail "huge count: $out"
# Offscreen nobody would see the dialog: refused, with the reason.
out="$(call ShowOptionsDialog 2)"; echo "$out" | grep -q "E_FAIL.*without a display on screen" \
    || fail "e-mail options: $out"
out="$(call GetVisible)"; [ "$out" = "(true,)" ] || fail "visible: $out"
out="$(call GetMainWindowHandle)"; echo "$out" | grep -q "^([0-9]*,)$" || fail "handle: $out"

# Refused while an instance runs: nothing removed.
"$program" /uninstall /silentmulti || fail "uninstall exit $?"
registry | grep -qF 'App Paths\TalvorenDesktopSearch]' || fail "uninstall ran beside an instance"
"$program" /deleteuserfiles /silentmulti || fail "deleteuserfiles exit $?"
[ -d "$XDG_DATA_HOME/TalvorenDesktopSearch/Index" ] || fail "the index went beside an instance"

call Quit > /dev/null
wait "$pid"; rc=$?
[ $rc -eq 0 ] || fail "the first instance ended with $rc"
[ -f "$XDG_DATA_HOME/TalvorenDesktopSearch/Operations.dat" ] || fail "no queue file saved at the end"

# "/activate" without a running instance ends at once.
timeout 20 "$program" /activate > /dev/null 2>&1 || fail "activate alone: exit $?"

# Now nothing runs: uninstall and delete the user's files.
"$program" /uninstall || fail "uninstall exit $?"
registry | grep -qF 'App Paths\TalvorenDesktopSearch]' && fail "App Paths kept"
registry | grep -qF '"AppUninstalled"=dword:00000001' || fail "not marked uninstalled"
ls "$XDG_CONFIG_HOME/autostart/"*.desktop > /dev/null 2>&1 && fail "autostart entry kept"
"$program" /deleteuserfiles || fail "deleteuserfiles exit $?"
[ -e "$XDG_DATA_HOME/TalvorenDesktopSearch" ] && fail "the data folder was kept: $(ls -R "$XDG_DATA_HOME")"

# A termination signal ends the program in order: the queue is saved again.
"$program" > "$work/third.log" 2>&1 &
pid=$!
until_holds "(" call GetStatus || fail "the program does not answer after a restart"
kill -TERM "$pid"
wait "$pid"; rc=$?
[ $rc -eq 0 ] || { cat "$work/third.log"; fail "SIGTERM: exit $rc (not an orderly end)"; }
"$program" /deleteuserfiles || fail "deleteuserfiles exit $?"

# Without a session bus: said so, run alone ("/exit" ends it).
out="$(env -u DBUS_SESSION_BUS_ADDRESS "$program" /exit 2>&1)"; rc=$?
[ $rc -eq 0 ] || fail "no-bus run exit $rc: $out"
echo "$out" | grep -q "No session bus" || fail "no-bus message: $out"

if [ $failures -ne 0 ]; then
    echo "--- first instance log"; cat "$work/first.log"
    exit 1
fi
echo "program test passed"
