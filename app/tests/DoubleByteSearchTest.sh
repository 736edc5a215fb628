#!/usr/bin/env bash
# Japanese, Chinese and Korean end to end, on a private session bus (run under dbus-run-session)
# and offscreen: files whose names and text hold words of those languages are indexed, and the
# program started under each language's locale finds them through the automation interface by
# queries typed in those words (the ANSI code page of the query language is the language's
# double-byte one). Each locale builds its own index: the file crawler keeps words in the code
# page of the locale that indexed them. Usage: DoubleByteSearchTest.sh <program>.
set -u
program="$1"
suppressions=lsan.supp
source "$(dirname "$0")/ProgramTestLib.sh"
trap 'kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
registry() { cat "$XDG_CONFIG_HOME"/TalvorenDesktopSearch/*.reg 2>/dev/null; }

# Locale, file name, file text, a word of the name and a word of the text only. The words hold
# bytes that their code page shares with ASCII separators (a backslash trail byte in Japanese
# and Traditional Chinese, a lead byte that Western text takes for a quotation mark).
cases="$work/cases"
cat > "$cases" <<'CASES'
ja_JP.UTF-8	ソフト表示.txt	ソフト 説明書、表示	ソフト表示	説明書
zh_CN.UTF-8	中文文档.txt	乗客 桜花 中文	中文文档	桜花
zh_TW.UTF-8	功能說明.txt	許可 蓋子 功能	功能說明	蓋子
ko_KR.UTF-8	검색문서.txt	문서 검색 가걌	검색문서	가걌
CASES
mkdir -p "$HOME/Documents"
while IFS=$'\t' read -r locale name text nameword textword; do
    printf '%s\n' "$text" > "$HOME/Documents/$name"
done < "$cases"

"$program" /INSTALL -silentsetup > "$work/install.log" 2>&1 || fail "install exit $?"
wait_for_runners || fail "the integration actions of the install do not end"

found() { call ExecuteSearch 2 "$1" > /dev/null; call RetrieveXMLResults 2 10; }
# The report writes every character past ASCII as a character reference.
xml_text() { /usr/bin/python3 -c 'import sys; print("".join(c if ord(c) < 128 else "&#%d;" % ord(c) for c in sys.argv[1]))' "$1"; }
while IFS=$'\t' read -r locale name text nameword textword; do
    title="<Title>$(xml_text "$name")</Title>"
    rm -rf "$XDG_DATA_HOME/TalvorenDesktopSearch"
    LC_ALL="$locale" "$program" > "$work/run-$locale.log" 2>&1 &
    pid=$!
    until_holds "(" call GetStatus || fail "$locale: the program does not answer"
    until_holds "$title" found "$nameword" \
        || fail "$locale: $name not found by its name: $(found "$nameword")"
    until_holds "$title" found "$textword" \
        || fail "$locale: $name not found by its text: $(found "$textword")"
    # Two words of the text, and a word of the name with one of the text; a word that no file
    # holds finds nothing.
    found "${text%% *} $textword" | grep -qF "$title" \
        || fail "$locale: ${text%% *} and $textword did not find $name"
    found "$nameword $textword" | grep -qF "$title" \
        || fail "$locale: $nameword and $textword did not find $name"
    found "${nameword}無" | grep -qF "<Title>" && fail "$locale: an unknown word found a file"
    call Quit > /dev/null
    wait "$pid" || fail "$locale: the program ended with $?"
done < "$cases"

if [ $failures -ne 0 ]; then
    for log in "$work"/run-*.log; do echo "--- $log"; cat "$log"; done
    exit 1
fi
echo "double-byte search test passed"
