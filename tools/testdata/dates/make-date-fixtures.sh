#!/bin/bash
# Writes testdata/dates/real-dates.txt: date texts as Python's email package writes Date headers
# and as `date -R` prints them, for several instants and zones, for the date reading test. Each
# line: the instant (seconds since 1970 UTC), a tab, what wrote it, a tab, the text.
# Run from the repository root: tools/testdata/dates/make-date-fixtures.sh
set -euo pipefail
out=testdata/dates/real-dates.txt
# Instants away from daylight-saving changes: 2004-01-05 10:30, 1999-07-15 23:59:59,
# 2021-11-20 06:07:08, 2037-03-01 12:00, 1970-01-02 00:00; the last second of the 32-bit range
# (2038-01-19 03:14:07); instants whose UTC clock time falls in a reader's daylight-saving gap
# (2020-03-29 02:30 in Berlin, 2020-03-08 02:30 in New York, 2020-10-04 02:30 in Sydney); and the
# two instants that Berlin's clock shows as 2020-10-25 02:30.
instants="1073298600 932083199 1637388428 2119003200 86400 2147483647 1585449000 1583634600
1601778600 1603585800 1603589400"
zones="UTC Europe/Berlin America/New_York Asia/Kolkata Australia/Adelaide Pacific/Auckland
Australia/Sydney"
{
    echo "# $(/usr/bin/python3 --version), $(date --version | head -n 1)"
    for t in $instants; do
        /usr/bin/python3 - "$t" <<'PY'
import email.message, email.utils, sys
t = int(sys.argv[1])
print(f"{t}\temail.utils.formatdate\t{email.utils.formatdate(t)}")
print(f"{t}\temail.utils.formatdate usegmt\t{email.utils.formatdate(t, usegmt=True)}")
message = email.message.EmailMessage()
message["Date"] = email.utils.formatdate(t)
print(f"{t}\temail.message Date header\t{message['Date']}")
PY
        for zone in $zones; do
            TZ=$zone /usr/bin/python3 - "$t" "$zone" <<'PY'
import datetime, email.utils, sys, zoneinfo
t, zone = int(sys.argv[1]), sys.argv[2]
print(f"{t}\temail.utils.formatdate localtime {zone}\t{email.utils.formatdate(t, localtime=True)}")
moment = datetime.datetime.fromtimestamp(t, zoneinfo.ZoneInfo(zone))
print(f"{t}\temail.utils.format_datetime {zone}\t{email.utils.format_datetime(moment)}")
PY
            echo "$t	date -R $zone	$(LC_ALL=C TZ=$zone date -R -d "@$t")"
        done
    done
} > "$out"
