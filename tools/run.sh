#!/usr/bin/env bash
# Sets up and builds everything, then starts the desktop search program. It indexes the user's
# default folders (Desktop, Documents, Downloads, Music, Pictures, Videos) in the background and
# shows its window; a second start hands its words to the running one ("tools/run.sh files
# report"), from any terminal of the same user.
# The first run builds the whole tree (1,199 steps: about 7 minutes at 15 parallel jobs, 35 at
# 4); JOBS=n sets the build's parallel jobs (every core by default).
# Without a display it runs under Xvfb. Without a session bus it uses the bus of a program that
# an earlier run.sh started and that still runs (its address is kept in the user's runtime
# folder, readable by the user alone, while that run lasts), else it starts one of its own,
# which ends with this script however the script ends. Either way it says how to search the
# program from another terminal with gdbus. Two runs of one user at the same moment take turns
# (a lock in the runtime folder, held from the look-up of the bus until the program owns its
# name there): the second finds the first one's bus and program and hands its words over.
# VREL_RUN_PROGRAM names another program to start instead of building this one (tests).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
program="${VREL_RUN_PROGRAM:-$root/build/release/bin/TalvorenDesktopSearch}"

# The user's runtime folder: XDG_RUNTIME_DIR, else a private folder of this user in TMPDIR.
runtime_folder() {
    local folder="${XDG_RUNTIME_DIR:-}"
    if [[ -n "$folder" && -d "$folder" && -O "$folder" && -w "$folder" ]]; then
        echo "$folder"
        return
    fi
    folder="${TMPDIR:-/tmp}/talvoren-run-$(id -u)"
    mkdir -p -m 0700 "$folder"
    # A folder of that name that another user made, or that others may enter, is not ours.
    if [[ ! -O "$folder" || -L "$folder" || "$(stat -c %a "$folder")" != 700 ]]; then
        echo "run.sh: $folder is not a private folder of this user" >&2
        exit 1
    fi
    echo "$folder"
}

folder="$(runtime_folder)"
bus_file="$folder/TalvorenDesktopSearch.bus"

# One run at a time looks up the bus and starts the program: a run that comes while another is
# doing so waits for it, then finds its bus and program. The lock is the open descriptor 9; no
# program started here inherits it.
exec 9>>"$folder/TalvorenDesktopSearch.run.lock"
if ! flock -w "${VREL_RUN_LOCK_WAIT:-3600}" 9; then
    echo "run.sh: another tools/run.sh of this user has been starting the program for too long" >&2
    exit 1
fi
release_lock() { exec 9>&-; }

# Whether a bus answers at this address.
bus_answers() {
    dbus-send --bus="$1" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetId >/dev/null 2>&1
}

bus_pid=""
child=""
own_address=""
cleanup() {
    trap - EXIT INT TERM HUP QUIT
    if [[ -n "$child" ]]; then
        # The program's whole group: under Xvfb that is xvfb-run, its X server and the program.
        kill -TERM -- "-$child" 2>/dev/null || kill -TERM "$child" 2>/dev/null || true
        wait "$child" 2>/dev/null || true
    fi
    if [[ -n "$bus_pid" ]]; then
        # The address is forgotten first, so that no later run takes the bus that goes.
        if [[ -f "$bus_file" && "$(head -n 1 "$bus_file" 2>/dev/null)" == "$own_address" ]]; then
            rm -f "$bus_file"
        fi
        kill "$bus_pid" 2>/dev/null || true
    fi
}

# Whether the program runs on the session bus at this address (its name has an owner).
program_runs() {
    dbus-send --bus="$1" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.talvoren.DesktopSearch 2>/dev/null |
        grep -q "boolean true"
}

# The bus of a program that an earlier run.sh started and that still runs, when there is one.
address="${DBUS_SESSION_BUS_ADDRESS:-}"
if [[ -z "$address" && -f "$bus_file" && ! -L "$bus_file" && -O "$bus_file" ]]; then
    address="$(head -n 1 "$bus_file")"
    if [[ -z "$address" ]] || ! bus_answers "$address"; then
        address=""
        rm -f "$bus_file"
    fi
fi
# A program that runs already only gets the words: nothing is built, no display is started, and
# the second start hands them over and ends.
if [[ -n "$address" && -x "$program" ]] && program_runs "$address"; then
    if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
        echo "Using the session bus of the program that runs already: export DBUS_SESSION_BUS_ADDRESS='$address'"
    fi
    export DBUS_SESSION_BUS_ADDRESS="$address"
    if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
        export QT_QPA_PLATFORM=offscreen
    fi
    release_lock
    exec "$program" "$@"
fi

if [[ -z "${VREL_RUN_PROGRAM:-}" ]]; then
    "$root/tools/setup.sh"
    "$root/tools/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi

if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
    if [[ -n "$address" ]]; then
        export DBUS_SESSION_BUS_ADDRESS="$address"
        echo "Using the session bus of the program that runs already: export DBUS_SESSION_BUS_ADDRESS='$address'"
    else
        # A session bus of this user only (a socket in a private folder), ended with the program.
        trap cleanup EXIT
        trap 'exit 129' HUP
        trap 'exit 130' INT
        trap 'exit 131' QUIT
        trap 'exit 143' TERM
        pid_file="$(mktemp)"
        own_address="$(dbus-daemon --session --fork --print-address=1 --print-pid=3 3>"$pid_file" 9>&-)"
        bus_pid="$(cat "$pid_file")"
        rm -f "$pid_file"
        export DBUS_SESSION_BUS_ADDRESS="$own_address"
        # Kept for the next run.sh of this user while this one runs: written whole, then renamed.
        (umask 077 && printf '%s\n%s\n' "$own_address" "$bus_pid" >"$bus_file.$$" &&
            mv -f "$bus_file.$$" "$bus_file")
        echo "Started a session bus for the program: export DBUS_SESSION_BUS_ADDRESS='$own_address'"
        echo "(another tools/run.sh of this user finds it while this one runs)"
    fi
fi

cat <<EOT
Search the running program from another terminal: run "tools/run.sh files word" there, or
(with the DBUS_SESSION_BUS_ADDRESS above):
  gdbus call --session --dest org.talvoren.DesktopSearch --object-path /org/talvoren/DesktopSearch \\
    --method org.talvoren.ITalvorenDesktopSearch.ExecuteSearch 2 'word'
  gdbus call --session --dest org.talvoren.DesktopSearch --object-path /org/talvoren/DesktopSearch \\
    --method org.talvoren.ITalvorenDesktopSearch.RetrieveXMLResults 2 10
  (categories: 2 files, 4 music, 8 pictures, 16 videos, 32 e-mails, 64 contacts, 128 favorites,
  256 history; Quit ends the program)
Indexing begins 5 seconds after the start (5 minutes after a start with /tray) and waits while
the keyboard or mouse is in use (on an X display) or other programs keep the processor busy;
the status bar and the notification-area icon say why it waits.
EOT

run=("$program" "$@")
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "No display: the program runs under Xvfb (a first start takes the default set-up choices)."
    # Nobody sees that display: the program asks nothing there (no first-run wizard).
    export VREL_DISPLAY_UNSEEN=1
    run=(xvfb-run -a "${run[@]}")
fi
if [[ -z "$bus_pid" ]]; then
    release_lock
    exec "${run[@]}"
fi
# In the background, so that a signal to this script is handled at once (a trap waits for a
# program in the foreground), in a process group of its own: the program (with its X server)
# and the bus then end with the script.
setsid "${run[@]}" 9>&- &
child=$!
# The next run may look up the bus once the program owns its name there (or has ended).
until program_runs "$DBUS_SESSION_BUS_ADDRESS" || ! kill -0 "$child" 2>/dev/null; do
    sleep 0.1
done
release_lock
status=0
wait "$child" || status=$?
child=""
exit "$status"
