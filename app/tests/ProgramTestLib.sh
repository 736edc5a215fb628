# Shared by the program's test scripts (sourced): a scratch home, data and settings folder for
# the program, the automation calls through gdbus, failures counted, and bounded polls.
# Before sourcing: program, and suppressions (the leak-checker file of the script).
work="$(mktemp -d)"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export XDG_RUNTIME_DIR="$work/run"
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/$suppressions${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
dest=(--session --dest org.talvoren.DesktopSearch --object-path /org/talvoren/DesktopSearch)
iface=org.talvoren.ITalvorenDesktopSearch
failures=0
pid=""
host_pid=""
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
call() { gdbus call "${dest[@]}" --method "$iface.$1" "${@:2}" 2>&1; }
# Polls until the output of a command holds a text (about 60 s at most).
until_holds() {
    local text="$1"; shift
    for _ in $(seq 1 600); do
        if "$@" | grep -qF -- "$text"; then return 0; fi
        sleep 0.1
    done
    return 1
}
# A set-up start hands the integration actions to the runner program and ends without waiting for
# it; a test that edits the settings file afterwards waits until no runner of this build is left
# (the store's own writers lock it, an edit of the file by hand does not).
wait_for_runners() {
    local runner
    runner="$(dirname "$program")/TalvorenDesktopSearchRunner"
    for _ in $(seq 1 600); do
        pgrep -f -- "$runner" > /dev/null || return 0
        sleep 0.1
    done
    return 1
}
# The user's settings that let indexing start at once however busy the machine is: no start-up
# delay (in the window or in the notification area), no wait for the user's inactivity or for a
# quiet processor. Later values of a key in the settings file win, so they are appended.
settings_file="$XDG_CONFIG_HOME/TalvorenDesktopSearch/HKEY_CURRENT_USER.reg"
mkdir -p "$(dirname "$settings_file")"
[ -s "$settings_file" ] || echo "Windows Registry Editor Version 5.00" > "$settings_file"
cat >> "$settings_file" <<'SETTINGS'

[HKEY_CURRENT_USER\SOFTWARE\Talvoren\ZoderizEderer]
"IndexStartupDelay"=dword:00000000
"TrayStartupDelay"=dword:00000000
"BackgroundIndexingOnlyWhenLowCPUUsage"=dword:00000000
"BackgroundIndexingOnlyWhenUserInactive"=dword:00000000
"ForegroundIndexingOnlyWhenUserInactive"=dword:00000000
SETTINGS
