#!/usr/bin/env bash
# ROWS rows of COUNTIF over a whole column of texts (bench/make_countif_bench.py: the row's own text, a
# wildcard pattern, texts with accents), converted to CSV (which recalculates every formula) by another
# build of the program, by this one and by LibreOffice (profile folder LO_PROFILE), interleaved
# (bench/interleaved.py: medians of wall time, CPU time and peak memory). The CSV files of the three are
# compared first. Run by hand from the repository root after ./run --version:
#   bench/countif_rows.sh BEFORE_PROGRAM [ROUNDS] [ROWS] [FOLDER]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
before="$1"
rounds="${2:-3}"
rows="${3:-20000}"
dir="${4:-/tmp/brivane-countif-$rows}"
after="$root/build/release/brivane-cli"
[ -x "$after" ] || { echo "build the Release program first: ./run --version" >&2; exit 1; }
[ -f "$dir/countif_accents.xlsx" ] || python3 "$root/bench/make_countif_bench.py" "$dir" "$rows"
profile="file://${LO_PROFILE:-/tmp/lo-countif-bench}"
office="soffice --headless -env:UserInstallation=$profile --convert-to csv --outdir $dir/lo"

for name in countif_same countif_wild countif_accents; do
  echo "== $name.xlsx ($rows rows)"
  "$before" convert "$dir/$name.xlsx" "$dir/$name.before.csv" >/dev/null
  "$after" convert "$dir/$name.xlsx" "$dir/$name.after.csv" >/dev/null
  $office "$dir/$name.xlsx" >/dev/null 2>&1
  cmp "$dir/$name.before.csv" "$dir/$name.after.csv" || { echo "the two builds disagree" >&2; exit 1; }
  # This program writes ";" and CRLF, LibreOffice "," and LF: the counts are compared.
  cut -d';' -f2 "$dir/$name.after.csv" | tr -d '\r' | cmp - <(cut -d, -f2 "$dir/lo/$name.csv") ||
    { echo "LibreOffice counts otherwise" >&2; exit 1; }
  python3 "$root/bench/interleaved.py" "$rounds" "before=$before convert $dir/$name.xlsx $dir/out.csv" \
    "after=$after convert $dir/$name.xlsx $dir/out.csv" "libreoffice=$office $dir/$name.xlsx"
done
