#!/usr/bin/env bash
# Sets up and builds everything, then starts the desktop search program. It indexes the user's
# default folders (Desktop, Documents, Music, Pictures, Videos) in the background and shows its
# window; a second start hands its words to the running one ("tools/run.sh files report").
# Without a display it runs under Xvfb; without a session bus it starts one of its own. Either
# way it says how to search it from another terminal with gdbus.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/setup.sh"
"$root/tools/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo
program="$root/build/release/bin/TalvorenDesktopSearch"

if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
    # A session bus of this user only (a socket in a private folder), ended with the program.
    pid_file="$(mktemp)"
    address="$(dbus-daemon --session --fork --print-address=1 --print-pid=3 3>"$pid_file")"
    bus_pid="$(cat "$pid_file")"
    rm -f "$pid_file"
    export DBUS_SESSION_BUS_ADDRESS="$address"
    trap 'kill "$bus_pid" 2>/dev/null || true' EXIT
    echo "Started a session bus for the program: export DBUS_SESSION_BUS_ADDRESS='$address'"
fi

cat <<EOT
Search the running program from another terminal (same DBUS_SESSION_BUS_ADDRESS):
  gdbus call --session --dest org.talvoren.DesktopSearch --object-path /org/talvoren/DesktopSearch \\
    --method org.talvoren.ITalvorenDesktopSearch.ExecuteSearch 2 'word'
  gdbus call --session --dest org.talvoren.DesktopSearch --object-path /org/talvoren/DesktopSearch \\
    --method org.talvoren.ITalvorenDesktopSearch.RetrieveXMLResults 2 10
  (categories: 2 files, 4 music, 8 pictures, 16 videos; Quit ends the program)
Indexing begins 5 seconds after the start (5 minutes after a start with /tray) and waits while
the keyboard or mouse is in use (on an X display) or other programs keep the processor busy;
the status bar and the notification-area icon say why it waits.
EOT

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "No display: the program runs under Xvfb."
    xvfb-run -a "$program" "$@"
else
    "$program" "$@"
fi
