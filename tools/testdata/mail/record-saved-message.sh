#!/usr/bin/env bash
# Makes testdata/mail/saved-message.olefile.txt: the Outlook results' test saves a message as a
# ".msg" file (VREL_KEEP_SAVED_MESSAGE keeps a copy), and olefile, a compound-file reader that
# is not the program's, lists what it reads from that file; the test then compares its own
# reading of each file it writes with that list. Needs python3-olefile and a built tree.
#   tools/testdata/mail/record-saved-message.sh [build-dir]   (build/release by default)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
build="${1:-$root/build/release}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
# The comparison fails while the list is being made; the copy is what counts here.
VREL_KEEP_SAVED_MESSAGE="$tmp/saved.msg" "$build/tests/ui_search_outlook_tests" \
    --gtest_filter='OutlookEmailTest.ASavedMessageReadsInAnOutsideReaderAsWritten' >/dev/null || true
/usr/bin/python3 "$root/tools/testdata/mail/list_saved_msg.py" "$tmp/saved.msg" \
    __substg1.0_0037001E __substg1.0_10090102 \
    "__attach_version1.0_#00000000/__substg1.0_37010102" \
    > "$root/testdata/mail/saved-message.olefile.txt"
