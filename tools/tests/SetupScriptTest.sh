#!/usr/bin/env bash
# tools/setup.sh while another package manager holds the package lock, with stand-ins for
# dpkg-query, apt-get and sudo: it waits and then installs; a lock held past the bound ends it
# with a clear message; any other failure of apt ends it at once with apt's own message.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
echo "stand-in-package" >"$work/packages.txt"
# Nothing is installed.
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
# apt-get: locked for the first $LOCKED_TRIES calls (all when negative), then $THEN.
cat >"$work/bin/apt-get" <<'EOT'
#!/bin/sh
n=$(cat "$APT_CALLS" 2>/dev/null || echo 0)
echo $((n + 1)) >"$APT_CALLS"
if [ "$LOCKED_TRIES" -lt 0 ] || [ "$n" -lt "$LOCKED_TRIES" ]; then
    echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
    exit 100
fi
[ "$THEN" = ok ] && exit 0
echo "E: Unable to locate package stand-in-package" >&2
exit 100
EOT
chmod +x "$work/bin/"*

fail() {
    echo "FAILED: $*" >&2
    exit 1
}
run() {
    rm -f "$work/calls"
    env PATH="$work/bin:$PATH" VREL_PACKAGES_FILE="$work/packages.txt" APT_CALLS="$work/calls" \
        VREL_APT_LOCK_RETRY=0 "$@" "$root/tools/setup.sh" >"$work/out" 2>&1
}

# Locked for a while: waited for, then installed.
run env LOCKED_TRIES=3 THEN=ok VREL_APT_LOCK_WAIT=60 || fail "no install after the lock: $(cat "$work/out")"
grep -q "waiting for another package manager" "$work/out" || fail "no word of the wait: $(cat "$work/out")"
[[ "$(cat "$work/calls")" == 5 ]] || fail "apt-get ran $(cat "$work/calls") times, not 5"
# Locked past the bound: a clear message and a failure.
status=0
run env LOCKED_TRIES=-1 THEN=ok VREL_APT_LOCK_WAIT=0 || status=$?
[[ $status -ne 0 ]] || fail "a lock held for ever was taken for success"
grep -q "still holds the package lock after 0 s" "$work/out" || fail "no clear message: $(cat "$work/out")"
# Another failure: apt's own message at once, no wait.
status=0
run env LOCKED_TRIES=0 THEN=fail VREL_APT_LOCK_WAIT=60 || status=$?
[[ $status -eq 100 ]] || fail "apt's failure became $status"
grep -q "Unable to locate package" "$work/out" || fail "apt's message was lost: $(cat "$work/out")"
! grep -q "waiting" "$work/out" || fail "waited on a failure that is no lock"
[[ "$(cat "$work/calls")" == 1 ]] || fail "retried a failure that is no lock"
echo "setup.sh waits for the package lock, within its bound, and passes other failures on"
