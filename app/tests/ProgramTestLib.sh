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
