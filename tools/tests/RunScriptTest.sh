#!/usr/bin/env bash
# tools/run.sh without a session bus, with a stand-in for the program: the first run starts a
# bus and keeps its address (mode 0600) in the user's runtime folder; a second run finds that
# bus and the program on it and hands its words over; the first run's bus and address go with
# it on each signal; an address left by a bus that is gone is not taken. Without a display the
# program runs under Xvfb with that display marked unseen (no first-run wizard there).
set -euo pipefail
set -m  # the runs below get signals as a terminal's programs do
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'kill -KILL $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -m 0700 "$work/run"
bus_file="$work/run/TalvorenDesktopSearch.bus"
log="$work/program.log"

run=(env -u DBUS_SESSION_BUS_ADDRESS DISPLAY=:fake XDG_RUNTIME_DIR="$work/run"
     VREL_RUN_PROGRAM="$root/tools/tests/FakeProgram.py" FAKE_PROGRAM_LOG="$log" "$root/tools/run.sh")

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# Polls for a condition for at most 60 seconds.
await() {
    local tries=0
    until eval "$1"; do
        tries=$((tries + 1))
        ((tries < 1200)) || fail "never: $1"
        sleep 0.05
    done
}

alive() { kill -0 "$1" 2>/dev/null; }

# An xvfb-run stand-in that reports what the program would get.
mkdir "$work/bin"
cat >"$work/bin/xvfb-run" <<'EOT'
#!/bin/sh
echo "xvfb-run $* unseen=${VREL_DISPLAY_UNSEEN:-}" >>"$FAKE_PROGRAM_LOG"
EOT
chmod +x "$work/bin/xvfb-run"

# An address that a bus gone long ago left behind.
printf 'unix:path=%s/gone-bus\n1\n' "$work" >"$bus_file"

for signal in TERM HUP INT; do
    : >"$log"
    "${run[@]}" first words >"$work/first.out" 2>&1 &
    first=$!
    await '[[ -s "$bus_file" ]] && grep -q "^started first words$" "$log"'
    grep -q "Started a session bus" "$work/first.out" || fail "the first run took another bus"
    [[ "$(stat -c %a "$bus_file")" == 600 ]] || fail "the address is readable by others"
    bus_pid="$(sed -n 2p "$bus_file")"
    alive "$bus_pid" || fail "no bus daemon $bus_pid"

    # The second run: the first run's bus and program, the words handed over.
    timeout 60 "${run[@]}" files word >"$work/second.out" 2>&1 ||
        fail "the second run failed: $(cat "$work/second.out")"
    grep -q "Using the session bus of the program that runs already" "$work/second.out" ||
        fail "the second run started a bus of its own"
    grep -q "^handed files word$" "$log" || fail "the words were not handed over: $(cat "$log")"
    # Only the words: none of a first start's messages.
    ! grep -q "Search the running program" "$work/second.out" ||
        fail "the second run printed a first start's messages"
    # Without a display it starts no Xvfb for a program that runs already.
    timeout 60 env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY -u WAYLAND_DISPLAY \
        PATH="$work/bin:$PATH" XDG_RUNTIME_DIR="$work/run" \
        VREL_RUN_PROGRAM="$root/tools/tests/FakeProgram.py" FAKE_PROGRAM_LOG="$log" \
        "$root/tools/run.sh" music tune >"$work/third.out" 2>&1 ||
        fail "the run without a display failed: $(cat "$work/third.out")"
    grep -q "^handed music tune$" "$log" || fail "not handed over without a display: $(cat "$log")"
    ! grep -q "xvfb-run" "$log" || fail "an Xvfb was started to hand words over"
    alive "$first" || fail "the first run ended"

    # A signal to the first run ends its program and its bus and forgets the address.
    kill "-$signal" "$first"
    await '! alive "$first"'
    await '! alive "$bus_pid"'
    [[ ! -e "$bus_file" ]] || fail "the address outlived its bus ($signal)"
    wait "$first" 2>/dev/null || true
done
# Two runs at the same moment: they take turns, so one starts a bus and the program and the
# other hands its words to that program (it neither starts a bus nor a second program).
: >"$log"
rm -f "$bus_file"
"${run[@]}" one >"$work/one.out" 2>&1 &
one=$!
"${run[@]}" two >"$work/two.out" 2>&1 &
two=$!
await '! alive "$one" || ! alive "$two"'
if alive "$one"; then survivor=$one; ended=$two; else survivor=$two; ended=$one; fi
wait "$ended" || fail "the run that came second failed: $(cat "$work/one.out" "$work/two.out")"
[[ "$(grep -c '^started' "$log")" == 1 ]] || fail "two programs started: $(cat "$log")"
grep -Eq '^handed (one|two)$' "$log" || fail "the second run's words were not handed over: $(cat "$log")"
[[ "$(grep -l 'Started a session bus' "$work/one.out" "$work/two.out" | wc -l)" == 1 ]] ||
    fail "each run started a bus of its own"
kill -TERM "$survivor"
await '! alive "$survivor"'
wait "$survivor" 2>/dev/null || true
[[ ! -e "$bus_file" ]] || fail "the address outlived its bus after two runs"

# No display: xvfb-run (a stand-in that reports what the program would get) with the mark.
: >"$log"
env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY -u WAYLAND_DISPLAY PATH="$work/bin:$PATH" \
    XDG_RUNTIME_DIR="$work/run" VREL_RUN_PROGRAM="$root/tools/tests/FakeProgram.py" \
    FAKE_PROGRAM_LOG="$log" "$root/tools/run.sh" word >"$work/xvfb.out" 2>&1 ||
    fail "the run without a display failed: $(cat "$work/xvfb.out")"
grep -q "^xvfb-run -a $root/tools/tests/FakeProgram.py word unseen=1$" "$log" ||
    fail "no unseen Xvfb display: $(cat "$log")"
echo "run.sh shares its bus and ends it on TERM, HUP and INT, hands words to a running program at once, lets two runs at one moment take turns, and marks its own Xvfb unseen"
