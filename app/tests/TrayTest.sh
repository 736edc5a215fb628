#!/usr/bin/env bash
# The notification-area icon with a host there: under Xvfb, on a private session bus (run under
# dbus-run-session) with a status-notifier host of the tests'. A "/tray" start shows only the
# icon, which registers with the host; the window comes and goes through the automation calls.
# A host that starts after the program gets the icon as well.
# Usage: TrayTest.sh <program> <fake tray host>. Waits are bounded polls.
set -u
program="$1"
host="$2"
suppressions=lsan-tray.supp
source "$(dirname "$0")/ProgramTestLib.sh"
trap 'kill "$pid" "$host_pid" 2>/dev/null; rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=xcb

mkdir -p "$HOME/Documents"
printf 'numbat\n' > "$HOME/Documents/tray.txt"
"$host" > "$work/host.log" 2>&1 &
host_pid=$!
until_holds ready cat "$work/host.log" || fail "the tray host did not start"
# Set up as the set-up program does (a first start on a display would show the setup wizard).
"$program" /install /silentsetup > "$work/install.log" 2>&1 || fail "install exit $?"
wait_for_runners || fail "the integration actions of the install do not end"
"$program" /tray > "$work/program.log" 2>&1 &
pid=$!
until_holds "(" call GetStatus || fail "the program does not answer"
until_holds registered cat "$work/host.log" || fail "the icon did not register with the host"
[ "$(call GetVisible)" = "(false,)" ] || fail "a tray start showed the window"
# Indexing runs in the notification area too, once its start-up delay (none here) is over.
search_numbat() { call ExecuteSearch 2 numbat > /dev/null; call RetrieveXMLResults 2 10; }
until_holds "tray.txt" search_numbat || fail "a tray start did not index"
call ExecuteCommandLine "" > /dev/null
until_holds "(true,)" call GetVisible || fail "the window did not show"
call MinimizeToTray > /dev/null
until_holds "(false,)" call GetVisible || fail "the window did not go to the tray"
call Quit > /dev/null
wait "$pid"; rc=$?
[ $rc -eq 0 ] || fail "the program ended with $rc"

# A host that comes after the program (a desktop's panel starting late) still gets the icon.
kill "$host_pid"; wait "$host_pid" 2>/dev/null
"$program" /tray > "$work/late.log" 2>&1 &
pid=$!
until_holds "(" call GetStatus || fail "the program does not answer without a host"
"$host" > "$work/host.log" 2>&1 &
host_pid=$!
until_holds registered cat "$work/host.log" || fail "the icon did not register with a later host"
call Quit > /dev/null
wait "$pid"; rc=$?
[ $rc -eq 0 ] || fail "the program ended with $rc after a later host"
if [ $failures -ne 0 ]; then
    cat "$work/program.log" "$work/host.log" "$work/late.log" 2>/dev/null
    exit 1
fi
echo "tray test passed"
