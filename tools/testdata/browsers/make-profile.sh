#!/bin/sh
# Makes testdata/browsers/firefox-profiles.ini: the profile list that the browser writes when it
# creates a profile of its own (firefox-esr --headless -CreateProfile) in a throw-away home
# folder; the crawlers' tests rebuild that home around it. Needs firefox-esr; run from anywhere.
set -eu

root=$(cd "$(dirname "$0")/../../.." && pwd)
out="$root/testdata/browsers/firefox-profiles.ini"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

HOME="$work" XDG_CONFIG_HOME="$work/.config" MOZ_HEADLESS=1 \
    firefox-esr --headless -CreateProfile "crawl-test" >/dev/null 2>&1
# Older versions keep the list in ~/.mozilla/firefox, later ones in the XDG configuration folder.
for ini in "$work/.mozilla/firefox/profiles.ini" "$work/.config/mozilla/firefox/profiles.ini"; do
    if [ -f "$ini" ]; then
        cp "$ini" "$out"
        echo "wrote $out (from ${ini#$work/})"
        exit 0
    fi
done
echo "make-profile.sh: the browser wrote no profiles.ini" >&2
exit 1
