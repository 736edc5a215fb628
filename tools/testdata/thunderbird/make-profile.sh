#!/bin/sh
# Makes testdata/thunderbird/: a throw-away Thunderbird profile in a throw-away HOME, created by
# Thunderbird itself (profiles.ini), with a "Local Folders" account whose mbox files Python's
# email module wrote (make_mail.py); Thunderbird then builds every folder's summary (.msf),
# driven over its remote-control port (open-folders.py), and quits normally, writing prefs.js.
# With "names", makes testdata/thunderbird-names/ the same way from make_mail.py's "names" set
# (messages whose subjects and senders are not ASCII) and keeps only its "Local Folders" (mbox
# files and summaries): the tests put them into the profile above.
# Needs thunderbird; run from anywhere. Usage: make-profile.sh [names]
set -eu
variant=${1:-}

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
out="$root/testdata/thunderbird${variant:+-$variant}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export HOME="$work"
MOZ_HEADLESS=1 thunderbird --headless -CreateProfile fixture >/dev/null 2>&1
ini="$HOME/.thunderbird/profiles.ini"
path=$(sed -n 's/^Path=//p' "$ini" | head -1)
profile="$HOME/.thunderbird/$path"
mail="$profile/Mail/Local Folders"
mkdir -p "$mail"
/usr/bin/python3 "$here/make_mail.py" "$mail" $variant

port=28391
cat > "$profile/user.js" <<PREFS
user_pref("mail.accountmanager.accounts", "account1");
user_pref("mail.accountmanager.localfoldersserver", "server1");
user_pref("mail.account.account1.server", "server1");
user_pref("mail.server.server1.type", "none");
user_pref("mail.server.server1.hostname", "Local Folders");
user_pref("mail.server.server1.name", "Local Folders");
user_pref("mail.server.server1.userName", "nobody");
user_pref("mail.server.server1.directory-rel", "[ProfD]Mail/Local Folders");
user_pref("mail.provider.suppress_dialog_on_startup", true);
user_pref("mail.shell.checkDefaultClient", false);
user_pref("mailnews.start_page.enabled", false);
user_pref("app.update.enabled", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("marionette.port", $port);
PREFS

MOZ_HEADLESS=1 thunderbird --headless --no-remote --marionette -remote-allow-system-access -profile "$profile" \
    >"$work/client.log" 2>&1 &
pid=$!
/usr/bin/python3 "$here/open-folders.py" "$port" "$mail" 180 || { kill "$pid"; cat "$work/client.log" >&2; exit 1; }
wait "$pid" || true

rm -rf "$out"
if [ -n "$variant" ]; then
    mkdir -p "$out"
    cp -r "$mail" "$out/Local Folders"
    find "$out" -type f | sort
    echo "wrote $out"
    exit 0
fi
mkdir -p "$out/profile/Mail"
# profiles.ini names the profile folder by its random name; the copy keeps it under "profile".
sed "s|^Path=.*|Path=profile|" "$ini" > "$out/profiles.ini"
cp "$profile/prefs.js" "$out/profile/prefs.js"
cp -r "$mail" "$out/profile/Mail/Local Folders"
find "$out" -type f | sort
echo "wrote $out"
