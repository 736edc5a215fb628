#!/bin/sh
# Makes testdata/bookmarks/firefox-bookmarks.html: a throw-away browser profile imports the
# favorites of seed.html at its first start (folders three deep, a description, names with
# entities and non-ASCII letters, two links of one name) and exports them in its own format
# when it quits (browser.bookmarks.autoExportHTML). Needs firefox-esr; run from anywhere.
set -eu

root=$(cd "$(dirname "$0")/../../.." && pwd)
out="$root/testdata/bookmarks/firefox-bookmarks.html"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

profile="$work/profile"
mkdir -p "$profile"
cp "$(dirname "$0")/seed.html" "$profile/seed.html"
cat > "$profile/user.js" <<PREFS
user_pref("browser.bookmarks.autoExportHTML", true);
user_pref("browser.places.importBookmarksHTML", true);
user_pref("browser.bookmarks.file", "$profile/exported.html");
user_pref("browser.bookmarks.restore_default_bookmarks", false);
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
PREFS
cp "$profile/seed.html" "$profile/exported.html"

# The browser starts with its remote control on a private port, imports the seed, and is then
# asked to quit normally (quit-browser.py), which writes the export.
port=28287
echo 'user_pref("marionette.port", '"$port"');' >> "$profile/user.js"
HOME="$work" MOZ_HEADLESS=1 firefox-esr --headless --no-remote --marionette \
    -profile "$profile" about:blank >/dev/null 2>&1 &
pid=$!
/usr/bin/python3 "$(dirname "$0")/quit-browser.py" "$port" 60 || kill "$pid"
wait "$pid" || true
if cmp -s "$profile/seed.html" "$profile/exported.html"; then
    echo "make-bookmarks.sh: the browser did not export its favorites" >&2
    exit 1
fi
cp "$profile/exported.html" "$out"
echo "wrote $out"
