#!/usr/bin/env bash
# Whole-process figures for inputs large in one direction, run by hand: this build and another side by
# side, interleaved (bench/interleaved.py: medians of wall time, peak memory and page faults, and each
# time as a ratio to the first line's).
#   BRIVANE_CLI_OLD=PATH [BRIVANE_CLI=PATH] [ROUNDS=5] bench/large_inputs.sh [WORKDIR]
# - 65,000 sheets of two cells, made by this build from a .json: `info` of the .xlsx beside `info` of the
#   .json (the .xlsx should open within 3 times the .json's time);
# - 20 formulas of 1,000,000 minus signs, one of 1,000,000 nested parentheses and 20 chains of 500,000
#   additions, each a small .xlsx: `info` (each within 2 s);
# - the 350,000 x 8 CSV table of make_csv_bench.py saved as .json and as .xlsx: the .xlsx run's page
#   faults should stay within 1.2 times the .json run's plus the .xlsx file's size in 4 KiB pages;
# - the 100,000-row workbook of make_xlsx_bench.py: `info`, `recalc --out` and the PDF (no slower than
#   1.05 times the other build).
# BRIVANE_CLI is this build (default build/release/brivane-cli, which must have been built); without
# BRIVANE_CLI_OLD only this build runs. WORKDIR keeps the generated files (default: a temporary folder).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cli="${BRIVANE_CLI:-$root/build/release/brivane-cli}"
old="${BRIVANE_CLI_OLD:-}"
rounds="${ROUNDS:-5}"
work="${1:-}"
if [ -z "$work" ]; then
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"
cd "$work"

python3 - <<'PY'
import json, zipfile
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"

def formulas(path, formula, count):
    rows = "".join('<row r="%d"><c r="A%d"><f>%s</f></c></row>' % (i, i, formula) for i in range(1, count + 1))
    parts = {
        "[Content_Types].xml": '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
        '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>',
        "_rels/.rels": '<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/officeDocument" '
        'Target="xl/workbook.xml"/></Relationships>' % (PKG, REL),
        "xl/workbook.xml": '<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="Datos" sheetId="1" r:id="rId1"/>'
        '</sheets></workbook>' % (MAIN, REL),
        "xl/_rels/workbook.xml.rels": '<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/worksheet" '
        'Target="worksheets/sheet1.xml"/></Relationships>' % (PKG, REL),
        "xl/worksheets/sheet1.xml": '<worksheet xmlns="%s"><sheetData>%s</sheetData></worksheet>' % (MAIN, rows),
    }
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts.items():
            z.writestr(zipfile.ZipInfo(name, (2000, 1, 1, 0, 0, 0)), text, zipfile.ZIP_DEFLATED)

formulas("minus.xlsx", "-" * 1_000_000 + "1", 20)
formulas("parens.xlsx", "(" * 1_000_000 + "1" + ")" * 1_000_000, 1)
formulas("chain.xlsx", "+".join(["A1"] * 500_000), 20)
sheets = [{"id": "s%d" % (i + 1), "name": "H%d" % (i + 1),
           "cells": {"A1": {"t": "n", "v": i}, "B1": {"t": "n", "v": 0, "f": "=A1*2"}}} for i in range(65_000)]
json.dump({"version": 1, "sheets": sheets}, open("sheets.json", "w"), separators=(",", ":"))
PY
"$cli" convert sheets.json sheets.xlsx >/dev/null
python3 "$root/bench/make_csv_bench.py" big.csv
python3 "$root/bench/make_xlsx_bench.py" . >/dev/null

# Interleaved figures of the "LABEL=COMMAND" arguments; those after "--" only when there is an old build.
side_by_side() {
  local args=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do args+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  [ -n "$old" ] && args+=("$@")
  python3 "$root/bench/interleaved.py" "$rounds" "${args[@]}"
}
# One figure per build, the old one first: LABEL, then COMMAND with {} for the program.
compare() {
  local label="$1" command="$2"
  if [ -n "$old" ]; then
    side_by_side "old: $label=${command//\{\}/$old}" "new: $label=${command//\{\}/$cli}"
  else
    side_by_side "new: $label=${command//\{\}/$cli}"
  fi
}

echo "== 65,000 sheets: .xlsx against .json"
side_by_side "new: info .json=$cli info sheets.json" "new: info .xlsx=$cli info sheets.xlsx" -- \
  "old: info .xlsx=$old info sheets.xlsx"

echo "== long formulas"
compare "20 x 1,000,000 minus signs" "{} info minus.xlsx"
compare "1,000,000 nested parentheses" "{} info parens.xlsx"
compare "20 x 500,000 additions" "{} info chain.xlsx"

echo "== CSV 350,000 x 8 to .json and .xlsx (.xlsx: $(( $("$cli" convert big.csv size.xlsx >/dev/null && stat -c %s size.xlsx) / 4096 )) pages)"
side_by_side "new: to .json=$cli convert big.csv out.json" "new: to .xlsx=$cli convert big.csv out.xlsx" -- \
  "old: to .xlsx=$old convert big.csv out-old.xlsx"

echo "== 100,000-row .xlsx"
compare "info" "{} info bench.xlsx"
compare "recalc" "{} recalc bench.xlsx --out recalc.xlsx"
compare "PDF" "{} convert bench.xlsx out.pdf"
