#!/usr/bin/env bash
# Hand-run count of saves over the input on workbooks other programs write:
#   tools/save_over_survey.sh [WORKDIR]
# Makes a set of small workbooks, one feature family each (values, styles, names, validation, rules,
# notes, a table, print settings, document properties, protection, hyperlinks, a chart, several
# sheets, calculation settings), with openpyxl (Debian's, /usr/bin/python3) and exceljs (NODE_PATH, or
# installed with npm into the work folder), has LibreOffice and gnumeric's ssconvert save the openpyxl
# ones again, and adds every built-in template; then tools/save_over_survey.py runs `recalc FILE` on a
# copy of each and prints, per workbook, whether it was saved (and what of the original the saved file
# no longer holds) or refused (the refusal, whether the file stayed byte-identical, and what `--out`
# does not hold), and the counts per writing program.
#   BRIVANE_CLI=PATH  the program to check (default build/release/brivane-cli)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/tools/peer_workdir.sh" "${1:-}"
source "$root/tools/libreoffice.sh"
mkdir -p books own
/usr/bin/python3 "$root/tools/survey_books_openpyxl.py" own
if [ -z "${NODE_PATH:-}" ]; then
  [ -d node_modules/exceljs ] || npm install --silent --no-save exceljs@4 >/dev/null
  export NODE_PATH="$PWD/node_modules"
fi
node "$root/tools/survey_books_exceljs.js" books
for f in own/openpyxl-*.xlsx; do
  name="$(basename "$f" .xlsx)"
  cp "$f" "books/$name.xlsx"
  cp "$f" "lo/${name#openpyxl-}.xlsx"
  timeout 120 ssconvert --export-type=Gnumeric_Excel:xlsx2 "$f" "books/gnumeric-${name#openpyxl-}.xlsx" >/dev/null 2>&1
done
(cd lo && timeout 900 "${libreoffice[@]}" --convert-to 'xlsx:Calc MS Excel 2007 XML' --outdir out ./*.xlsx >/dev/null 2>&1)
for f in lo/out/*.xlsx; do cp "$f" "books/libreoffice-$(basename "$f")"; done
for id in $("$cli" templates --json | python3 -c 'import json, sys; print(" ".join(t["id"] for t in json.load(sys.stdin)))'); do
  "$cli" new "books/templates-$id.xlsx" --template "$id" --date 2026-01-15 >/dev/null
done
python3 "$root/tools/save_over_survey.py" "$cli" books
