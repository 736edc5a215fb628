#!/usr/bin/env bash
# A new user's first start, on a private session bus (run under dbus-run-session) and offscreen:
# with nothing configured, the defaults of the first run are written (the standard folders and
# the download folder, the extension lists, the installed browser's favorites switched on) and
# a picture, a song, a video, a table and an archive in those folders are found in their
# categories; a Thunderbird profile (made by Thunderbird) has its mail and its address book
# indexed; "Start when I log on" gets its autostart entry and the browser profile, which the
# browser's toolbar package cannot go into, is left as it was.
# Then an installation that a build without those defaults configured (empty lists) gets them
# at its next start. Usage: FirstStartTest.sh <program> <testdata folder>.
set -u
program="$1"
testdata="$2"
suppressions=lsan.supp
source "$(dirname "$0")/ProgramTestLib.sh"
trap 'kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
registry() { cat "$XDG_CONFIG_HOME"/TalvorenDesktopSearch/*.reg 2>/dev/null; }
cp "$settings_file" "$work/start.reg"

# The user's files in the standard folders of a fresh home.
mkdir -p "$HOME"/{Documents,Desktop,Downloads,Music,Pictures,Videos}
cp "$testdata/filetypes/picture.jpg" "$HOME/Pictures/quagga.jpg"
cp "$testdata/media/id3v1.mp3" "$HOME/Music/song.mp3"
cp "$testdata/media/clip.avi" "$HOME/Videos/clip.avi"
printf 'name,animal\nfirst,okapi\n' > "$HOME/Downloads/table.csv"
cp "$testdata/filetypes/archive.zip" "$HOME/Desktop/bundle.zip"
printf 'narwhal notes\n' > "$HOME/Documents/notes.txt"
# An installed browser: its program on the path and a profile with favorites.
mkdir -p "$work/bin" "$XDG_CONFIG_HOME/mozilla/firefox/jiwf09xs.crawl-test"
printf '#!/bin/sh\nexit 0\n' > "$work/bin/firefox"
chmod +x "$work/bin/firefox"
export PATH="$work/bin:$PATH"
cp "$testdata/browsers/firefox-profiles.ini" "$XDG_CONFIG_HOME/mozilla/firefox/profiles.ini"
cp "$testdata/bookmarks/firefox-bookmarks.html" \
   "$XDG_CONFIG_HOME/mozilla/firefox/jiwf09xs.crawl-test/bookmarks.html"

# A mail program's profile and its address book.
cp -r "$testdata/thunderbird" "$HOME/.thunderbird"
cp "$testdata/contacts/abook.mab" "$HOME/.thunderbird/profile/abook.mab"

found() { call ExecuteSearch "$1" "$2" > /dev/null; call RetrieveXMLResults "$1" 10; }
# Tab, query and the title that must come back.
check_all() {
    while read -r tab query title; do
        until_holds "<Title>$title</Title>" found "$tab" "$query" \
            || fail "$query not found in tab $tab: $(found "$tab" "$query")"
    done <<'CASES'
2 narwhal notes.txt
2 okapi table.csv
2 bundle bundle.zip
4 song V1 Title
8 quagga quagga.jpg
16 clip clip.avi
CASES
}
# The mail and the address book, which the first run's set-up chooses.
check_mail() {
    while read -r tab query title; do
        until_holds "<Title>$title</Title>" found "$tab" "$query" \
            || fail "$query not found in tab $tab: $(found "$tab" "$query")"
    done <<'CASES'
32 harbour Harbour report
64 smith Ann Smith
CASES
}

"$program" > "$work/first.log" 2>&1 &
pid=$!
until_holds "(" call GetStatus || fail "the program does not answer"
registry | grep -qF '"AppConfigured"=dword:00000001' || fail "not marked configured"
registry | grep -qF '"IndexFavoritesFirefox"=dword:00000001' || fail "the browser's favorites are off"
registry | grep -qF '"IndexHistoryFirefox"=dword:00000001' || fail "the browser's history is off"
# "Start when I log on" is on: the set-up wrote its autostart entry.
grep -q '^Exec=.* /tray$' "$XDG_CONFIG_HOME/autostart/Talvoren Desktop Search.desktop" \
    || fail "no autostart entry: $(ls "$XDG_CONFIG_HOME/autostart" 2>&1)"
# The browser's profile (of a browser that cannot load the toolbar package) is left as it was.
wait_for_runners || fail "the integration actions of the first start do not end"
[ "$(ls -A "$XDG_CONFIG_HOME/mozilla/firefox/jiwf09xs.crawl-test")" = "bookmarks.html" ] \
    || fail "the browser profile was written: $(ls -A "$XDG_CONFIG_HOME/mozilla/firefox/jiwf09xs.crawl-test")"
registry | grep -q '^"IndexAsTextFileExtList"=".*\.csv' || fail "no text extension list"
registry | grep -q '^"UserID"="{' || fail "no user identifier"
! registry | grep -qF '"IndexContactsThunderbird"=dword:00000000' || fail "the address books are off"
check_all
check_mail
call Quit > /dev/null
wait "$pid" || fail "the first start ended with $?"

# An installation configured with empty default lists (as older builds left it): the next start
# writes them and indexes what they let in.
"$program" /deleteuserfiles || fail "deleteuserfiles exit $?"
rm -rf "$XDG_CONFIG_HOME/TalvorenDesktopSearch"
mkdir -p "$(dirname "$settings_file")"
cp "$work/start.reg" "$settings_file"
# A later build than this one ran last: no upgrade step of a build number applies.
cat >> "$settings_file" <<'SETTINGS'
"AppConfigured"=dword:00000001
"LastVersionRun"=dword:000f4240
SETTINGS
"$program" > "$work/second.log" 2>&1 &
pid=$!
until_holds "(" call GetStatus || fail "the program does not answer after the upgrade"
check_all
call Quit > /dev/null
wait "$pid" || fail "the upgraded start ended with $?"

if [ $failures -ne 0 ]; then
    echo "--- first start log"; cat "$work/first.log"
    echo "--- settings"; registry
    exit 1
fi
echo "first start test passed"
