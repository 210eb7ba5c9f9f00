#!/usr/bin/env bash
# Run by hand: what this build writes to CSV, read back by LibreOffice (es-ES, ';', UTF-8) and by this
# build, must give the values the workbook held: a percentage, a time, a negative in brackets, a negative
# time and a date before 1900 (both written as numbers, which no date look can show), a date-time with
# seconds, and texts with blanks at their ends. Amounts of money and fractions ("$ 45,00", "-$ 1.234,50",
# "1.234,50 €", "3/4", "1 5/16") must read back in this build; what LibreOffice makes of them is shown.
#   [BRIVANE_CLI=PATH] tools/csv_peer_readback.sh [WORKDIR]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/tools/peer_workdir.sh"
source "$root/tools/libreoffice.sh"

cat > book.json <<'JSON'
{"name":"x.xlsx","sheets":[{"id":"s1","name":"Hoja1",
 "styles":[{},{"numFmt":"0%"},{"numFmt":"hh:mm:ss"},{"numFmt":"0;(0)"},{"numFmt":"hh:mm"},{"numFmt":"dd/mm/aaaa"},
           {"numFmt":"dd/mm/aaaa hh:mm:ss"},{"numFmt":"$ #.##0,00"},{"numFmt":"#.##0,00 \"€\""},{"numFmt":"# ?/?"},
           {"numFmt":"# ??/??"}],
 "cells":{"A1":{"t":"n","v":0.25,"s":1},"B1":{"t":"n","v":0.5729166666666666,"s":2},"C1":{"t":"n","v":-3,"s":3},
          "D1":{"t":"n","v":-0.08333333333333333,"s":4},"E1":{"t":"n","v":-4,"s":5},
          "F1":{"t":"n","v":45306.43802083333,"s":6},"G1":{"t":"s","v":"  indented"},"H1":{"t":"s","v":"trail  "},
          "I1":{"t":"n","v":45,"s":7},"J1":{"t":"n","v":-1234.5,"s":7},"K1":{"t":"n","v":1234.5,"s":8},
          "L1":{"t":"n","v":0.75,"s":9},"M1":{"t":"n","v":1.3125,"s":10}}}]}
JSON
"$cli" convert book.json x.csv >/dev/null
"$cli" convert x.csv back.json >/dev/null
"${libreoffice[@]}" --infilter="CSV:59,34,76,1,,3082" --convert-to xlsx --outdir lo x.csv >/dev/null 2>&1

/usr/bin/python3 - <<'PY'
import datetime, json, sys
import openpyxl

# The values the workbook held (Python: 13:45 and 2024-01-15 10:30:45 as day fractions and serials).
expected = [0.25, 0.5729166666666666, -3, -2 / 24, -4, 45306.43802083333, "  indented", "trail  ",
            45, -1234.5, 1234.5, 0.75, 1.3125]
peer_checked = 8  # LibreOffice's readings of the later columns are shown, not required

def serial(value):
    if isinstance(value, datetime.datetime):
        return (value - datetime.datetime(1899, 12, 30)) / datetime.timedelta(days=1)
    if isinstance(value, datetime.time):
        return (value.hour * 3600 + value.minute * 60 + value.second) / 86400
    return value

def same(a, b):
    if isinstance(b, str) or isinstance(a, str):
        return a == b
    return a is not None and abs(a - b) <= 1e-9 * max(1, abs(b))

failed = False
peer = [serial(c.value) for c in openpyxl.load_workbook("lo/x.xlsx").active[1]]
cells = json.load(open("back.json"))["sheets"][0]["cells"]
ours = [cells[col + "1"]["v"] for col in "ABCDEFGHIJKLM"]
print("written:", open("x.csv", encoding="utf-8-sig").read().strip())
for name, got in (("LibreOffice", peer), ("this build", ours)):
    for column, (value, want) in enumerate(zip(got, expected)):
        if not same(value, want):
            required = name == "this build" or column < peer_checked
            failed = failed or required
            print("%s reads column %d as %r, not %r%s" % (name, column + 1, value, want, "" if required else " (shown only)"))
print("FAILED" if failed else "both read back every value")
sys.exit(1 if failed else 0)
PY
