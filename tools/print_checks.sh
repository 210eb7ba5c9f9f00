#!/usr/bin/env bash
# The heavy checks of printing, run by hand on the Release brivane-cli with poppler, qpdf and LibreOffice:
# the 100,001-row benchmark prints every row (the last row's values on the last page), a line chart of
# 1,000,000 points and a scatter chart of as many, two far cells print two pages, and every template's
# PDF is one page wide here and, through its XLSX, in LibreOffice (tools/libreoffice.sh).
# Every PDF written passes `qpdf --check`. Prints one line per check: "ok" or what was found.
#   tools/print_checks.sh [WORKDIR]      (default: a fresh temporary folder, removed afterwards)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="${1:-}"
if [ -z "$work" ]; then
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"
source "$root/tools/libreoffice.sh"
"$root/run" --version >/dev/null
cli="$root/build/release/brivane-cli"
cd "$work"

report() {  # label, condition result (0 ok), details
  if [ "$2" = 0 ]; then printf '%-52s ok\n' "$1"; else printf '%-52s FAILED: %s\n' "$1" "$3"; fi
}
checked() {  # a PDF that qpdf accepts
  qpdf --check "$1" >/dev/null 2>&1
}

python3 "$root/bench/make_xlsx_bench.py" "$work" 100001 >/dev/null
"$cli" render bench.xlsx bench.pdf >/dev/null
pages="$(pdfinfo bench.pdf | awk '/^Pages:/ {print $2}')"
last="$(pdftotext -layout -f "$pages" -l "$pages" bench.pdf - | tail -3)"
# Row 100,001 of the generator: its number, as the sheet shows it with a decimal comma.
expected="$(python3 - <<'PY'
import random
rng = random.Random(23)
for r in range(1, 100_002):
    number = round(rng.uniform(-1000, 1000), 2)
    rng.randrange(1000)
    rng.randrange(3650)
print(("%g" % number).replace(".", ","))
PY
)"
checked bench.pdf && [[ "$last" == *"$expected"* ]] && status=0 || status=1
report "100,001 rows: $pages pages, the last row on the last page" "$status" "$last (expected $expected)"

python3 - "$work/chart.json" <<'PY'
import json, math, sys
cells = {}
for r in range(1, 1_000_001):
    cells["A%d" % r] = {"t": "n", "v": r}
    cells["B%d" % r] = {"t": "n", "v": round(math.sin(r / 5000.0) * 1000, 3)}
charts = [{"sheetId": "s1", "type": "line", "range": "B1:B1000000", "title": "Linea",
           "pos": {"x": 0, "y": 0, "w": 520, "h": 260}},
          {"sheetId": "s1", "type": "scatter", "range": "A1:B1000000", "title": "Puntos",
           "pos": {"x": 0, "y": 300, "w": 520, "h": 260}}]
json.dump({"version": 1, "name": "c", "sheets": [{"id": "s1", "name": "Datos", "cells": cells,
           "pageSetup": {"printArea": "A1:J40"}}], "charts": charts}, open(sys.argv[1], "w"), separators=(",", ":"))
PY
out="$( { /usr/bin/time -f '%e s %M KB' "$cli" render chart.json chart.pdf; } 2>&1)"
images="$(pdfimages -list chart.pdf | tail -n +3 | wc -l)"
checked chart.pdf && [ "$images" -ge 2 ] && status=0 || status=1
report "1,000,000-point line and scatter charts ($(echo "$out" | tail -1))" "$status" "$out"

printf '%s' '{"version":1,"name":"f","sheets":[{"id":"s1","name":"H","cells":{"A1":{"t":"n","v":1},"XFD1048576":{"t":"n","v":2}}}]}' >far.json
out="$("$cli" render far.json far.pdf)"
checked far.pdf && [ "$out" = "far.pdf: 2 pages" ] && status=0 || status=1
report "A1 and XFD1048576: two pages" "$status" "$out"

mkdir -p lo
for id in $("$cli" templates --json | python3 -c 'import json, sys; print(" ".join(t["id"] for t in json.load(sys.stdin)))'); do
  "$cli" new "$id.pdf" --template "$id" --date 2025-03-15 --force >/dev/null
  "$cli" new "$id.xlsx" --template "$id" --date 2025-03-15 --force >/dev/null 2>&1
  "${libreoffice[@]}" --convert-to pdf --outdir lo "$id.xlsx" >/dev/null 2>&1
  ours="$(pdfinfo "$id.pdf" | awk '/^Pages:/ {print $2}')"
  peer="$(pdfinfo "lo/$id.pdf" | awk '/^Pages:/ {print $2}')"
  checked "$id.pdf" && [ "$ours" = 1 ] && [ "$peer" = 1 ] && status=0 || status=1
  report "template $id: one page here and in LibreOffice" "$status" "ours $ours, LibreOffice $peer"
done
