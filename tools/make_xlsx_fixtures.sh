#!/usr/bin/env bash
# Writes the XLSX files that other spreadsheet programs make from our CSV fixtures, with each program's
# own CSV conversion of its file beside it as the oracle of the cell values; the tests open the XLSX
# files and compare. Run by hand (needs gnumeric's ssconvert and LibreOffice); the output is committed.
#   tools/make_xlsx_fixtures.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
data="$root/tests/data/xlsx"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
source "$root/tools/libreoffice.sh"
for csv in "$data"/*.csv; do
  case "$csv" in *.gnumeric.csv|*.lo.csv) continue ;; esac
  base="$(basename "$csv" .csv)"
  ssconvert --recalc "$csv" "$data/$base.gnumeric.xlsx" 2>/dev/null
  ssconvert "$data/$base.gnumeric.xlsx" "$data/$base.gnumeric.csv" 2>/dev/null
  "${libreoffice[@]}" --infilter=CSV:44,34,76,1 --convert-to xlsx --outdir "$work" "$csv" >/dev/null 2>&1
  cp "$work/$base.xlsx" "$data/$base.lo.xlsx"
  "${libreoffice[@]}" \
    --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir "$work/out" "$data/$base.lo.xlsx" >/dev/null 2>&1
  cp "$work/out/$base.lo.csv" "$data/$base.lo.csv"
done
# The same files seed the import fuzz target.
mkdir -p "$root/fuzz/corpus/xlsx_import"
cp "$data"/*.xlsx "$root/fuzz/corpus/xlsx_import/"
