#!/usr/bin/env bash
# Whole-process figures of saving, run by hand, for two builds side by side (best of RUNS runs each,
# wall time, CPU time and peak memory; see measure.sh):
#   BRIVANE_CLI_OLD=PATH bench/xlsx_save_figures.sh [WORKDIR]
# - workbooks of 10, 1,000 and 5,000 sheets (two cells each) saved as .xlsx and as .json: the .xlsx
#   save should stay within twice the .json one;
# - the 100,000-row workbook of make_xlsx_bench.py opened (`info`: the peak memory of opening it) and
#   converted to .xlsx, .csv and .pdf;
# - a sheet of two values, in A1 and XFD1048576, saved as CSV (17 GB of delimiters: memory should
#   stay flat; skipped unless BIG_CSV=1, and the file is removed at once).
# BRIVANE_CLI_OLD defaults to the Release build of /work/wt/base when that exists; without it only the
# current build is measured.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/measure.sh" "${1:-}"
old="${BRIVANE_CLI_OLD:-}"
if [ -z "$old" ] && [ -x /work/wt/base/build/release/brivane-cli ]; then old=/work/wt/base/build/release/brivane-cli; fi
builds=("new:$cli")
[ -n "$old" ] && builds=("old:$old" "${builds[@]}")

python3 - "$work" <<'PY'
import json, sys
for n in (10, 1000, 5000):
    sheets = [{"id": "s%d" % i, "name": "H%d" % i,
               "cells": {"A1": {"t": "n", "v": i}, "B1": {"t": "s", "v": "texto %d" % i}}} for i in range(1, n + 1)]
    json.dump({"version": 1, "name": "Libro", "sheets": sheets}, open("%s/sheets%d.json" % (sys.argv[1], n), "w"),
              separators=(",", ":"))
json.dump({"version": 1, "sheets": [{"id": "s1", "name": "Datos", "cells": {
    "A1": {"t": "n", "v": 1}, "XFD1048576": {"t": "n", "v": 2}}}]}, open(sys.argv[1] + "/corners.json", "w"))
PY
python3 "$root/bench/make_xlsx_bench.py" "$work" >/dev/null

for n in 10 1000 5000; do
  for build in "${builds[@]}"; do
    name="${build%%:*}"; bin="${build#*:}"
    measure "$name: $n sheets to .json" "$bin" convert "$work/sheets$n.json" "$work/out-$name.json"
    measure "$name: $n sheets to .xlsx" "$bin" convert "$work/sheets$n.json" "$work/out-$name.xlsx"
  done
done
for build in "${builds[@]}"; do
  name="${build%%:*}"; bin="${build#*:}"
  measure "$name: 100,000 rows .xlsx opened (info)" "$bin" info "$work/bench.xlsx"
  for ext in xlsx csv pdf; do
    measure "$name: 100,000 rows .xlsx to .$ext" "$bin" convert "$work/bench.xlsx" "$work/rows-$name.$ext"
  done
done
if [ "${BIG_CSV:-0}" = 1 ]; then
  for build in "${builds[@]}"; do
    name="${build%%:*}"; bin="${build#*:}"
    (runs=1; measure "$name: A1 and XFD1048576 to .csv" "$bin" convert "$work/corners.json" "$work/corners-$name.csv")
    rm -f "$work/corners-$name.csv"
  done
fi
