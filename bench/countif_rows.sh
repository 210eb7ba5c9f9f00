#!/usr/bin/env bash
# ROWS rows of COUNTIF over a whole column of texts or numbers and 2 x ROWS sorted VLOOKUPs
# (bench/make_countif_bench.py), converted to CSV (which recalculates every formula) by older
# builds of the program, by this one (bench/builds.sh) and by LibreOffice (tools/libreoffice.sh),
# interleaved (bench/interleaved.py: medians of wall time, CPU time and peak memory). The CSV files are
# compared first. Run by hand from the repository root:
#   BRIVANE_CLI_OLD=PROGRAM[:PROGRAM...] bench/countif_rows.sh [ROUNDS] [ROWS] [FOLDER] [NAME...]
# NAMEs: countif_same countif_wild countif_accents countif_numbers vlookup_sorted (default: all).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/builds.sh"
rounds="${1:-3}"
rows="${2:-20000}"
dir="${3:-/tmp/brivane-countif-$rows}"
shift $(($# < 3 ? $# : 3))
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(countif_same countif_wild countif_accents countif_numbers vlookup_sorted)
[ -f "$dir/vlookup_sorted.xlsx" ] || python3 "$root/bench/make_countif_bench.py" "$dir" "$rows"
source "$root/tools/libreoffice.sh"
office="${libreoffice[*]} --convert-to csv --outdir $dir/lo"

for name in "${names[@]}"; do
  "$cli" convert "$dir/$name.xlsx" "$dir/$name.after.csv" >/dev/null
  for old in ${old_builds[@]+"${old_builds[@]}"}; do
    "$old" convert "$dir/$name.xlsx" "$dir/$name.before.csv" >/dev/null
    cmp "$dir/$name.before.csv" "$dir/$name.after.csv" || { echo "$old and this build disagree" >&2; exit 1; }
  done
  $office "$dir/$name.xlsx" >/dev/null 2>&1
  # This program writes ";" and CRLF, LibreOffice "," and LF: the results (the last column) are compared.
  awk -F';' '{ sub(/\r$/, ""); print $NF }' "$dir/$name.after.csv" | cmp - <(awk -F, '{ print $NF }' "$dir/lo/$name.csv") ||
    { echo "LibreOffice finds otherwise" >&2; exit 1; }
  side_by_side "$rounds" "$name.xlsx ($rows rows)" convert "$dir/$name.xlsx" "$dir/out.csv"
  python3 "$root/bench/interleaved.py" "$rounds" "libreoffice=$office $dir/$name.xlsx"
done
