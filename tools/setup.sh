#!/usr/bin/env bash
# Installs the Debian packages listed in tools/packages.txt that are missing.
# Quick when everything is there: apt-get runs only when a package is missing. It waits, for a
# bounded time, while another apt or dpkg holds the package lock.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# VREL_PACKAGES_FILE names another list (tests).
mapfile -t wanted < <(grep -v '^\s*#' "${VREL_PACKAGES_FILE:-$here/packages.txt}" | sed 's/\s*$//' |
    grep -v '^$')
missing=()
for pkg in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    if [[ "$status" != "install ok installed" ]]; then
        missing+=("$pkg")
    fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
    exit 0
fi

echo "setup: installing ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# Another apt or dpkg (a fresh machine's automatic updates, often) may hold the package lock: it
# is waited for, VREL_APT_LOCK_WAIT seconds at most (default 900), then the run ends with a clear
# message instead of apt's exit 100 (VREL_APT_LOCK_RETRY: the seconds between tries, default 5).
lock_wait="${VREL_APT_LOCK_WAIT:-900}"
lock_retry="${VREL_APT_LOCK_RETRY:-5}"
apt_when_free() {
    local deadline=$((SECONDS + lock_wait)) said="" output status
    while :; do
        status=0
        output="$("${sudo[@]}" apt-get -o DPkg::Lock::Timeout=10 "$@" 2>&1)" || status=$?
        if [[ $status -eq 0 ]]; then
            [[ -z "$output" ]] || printf '%s\n' "$output"
            return 0
        fi
        if ! grep -qiE "could not get lock|unable to acquire the dpkg frontend lock|unable to lock" \
            <<<"$output"; then
            printf '%s\n' "$output" >&2
            return "$status"
        fi
        if ((SECONDS >= deadline)); then
            echo "setup: another package manager (apt, dpkg or the automatic updates) still holds" \
                "the package lock after ${lock_wait} s; run this again once it is done" >&2
            return 1
        fi
        if [[ -z "$said" ]]; then
            echo "setup: waiting for another package manager to release the package lock" \
                "(at most ${lock_wait} s)"
            said=1
        fi
        sleep "$lock_retry"
    done
}
apt_when_free update -qq
apt_when_free install -y -qq --no-install-recommends "${missing[@]}"
