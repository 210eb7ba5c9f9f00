#!/usr/bin/env bash
# Whole-process figures for the command line, run by hand: wall time, CPU time (user + system) and peak
# memory of real runs of the Release brivane-cli, each measured with /usr/bin/time -v (best of three).
#   bench/whole_process.sh [WORKDIR]      (default: a fresh temporary folder, removed afterwards)
# Scenarios: `eval =1+2`; recalc and convert of the 100,000-row workbook of bench_workbook_doc
# (three numbers and two formulas per row over a 1,000-row lookup table); recalc of a document of
# 3,000,000 cells; opening the .brivane of a 2.8-million-cell CSV table; a document of 50,000 sheets;
# a CSV file whose first line is 10 MB of delimiters.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="${1:-}"
if [ -z "$work" ]; then
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"

"$root/run" --version >/dev/null
cmake --build "$root/build/release" --target bench_workbook_doc >/dev/null
cli="$root/build/release/brivane-cli"

measure() {  # label, then the command
  local label="$1"; shift
  local best_wall="" best_rss="" best_cpu=""
  for _ in 1 2 3; do
    /usr/bin/time -v "$@" >/dev/null 2>"$work/time.txt" || { cat "$work/time.txt" >&2; return 1; }
    local wall rss cpu
    wall="$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$work/time.txt" | awk -F: '{ if (NF == 3) print $1*3600 + $2*60 + $3; else print $1*60 + $2 }')"
    rss="$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")"
    cpu="$(awk -F': ' '/User time|System time/ {s += $2} END {print s}' "$work/time.txt")"
    if [ -z "$best_cpu" ] || awk "BEGIN { exit !($cpu < $best_cpu) }"; then best_cpu="$cpu"; fi
    if [ -z "$best_wall" ] || awk "BEGIN { exit !($wall < $best_wall) }"; then best_wall="$wall"; fi
    if [ -z "$best_rss" ] || [ "$rss" -lt "$best_rss" ]; then best_rss="$rss"; fi
  done
  printf '%-44s %7.2f s wall %7.2f s cpu %8.1f MB\n' "$label" "$best_wall" "$best_cpu" \
    "$(awk "BEGIN { print $best_rss / 1024 }")"
}

(cd "$work" && "$root/build/release/bench_workbook_doc" --generate book.json >/dev/null)
python3 - "$work/big.json" <<'PY'
import json, random, sys
# 300,000 rows of 10 cells: eight numbers and two formulas that read them.
random.seed(7)
cells = {}
for row in range(1, 300_001):
    r = str(row)
    for col in "ABCDEFGH":
        cells[col + r] = {"t": "n", "v": random.randint(0, 999_999) / 100}
    cells["I" + r] = {"t": "n", "v": 0, "f": "=SUMA(A" + r + ":H" + r + ")"}
    cells["J" + r] = {"t": "n", "v": 0, "f": "=SI(A" + r + ">B" + r + ";1;0)"}
json.dump({"version": 1, "sheets": [{"id": "s1", "name": "Datos", "cells": cells}]},
          open(sys.argv[1], "w"), separators=(",", ":"))
PY
python3 - "$work" <<'PY'
import json, random, sys
work = sys.argv[1]
random.seed(11)
# 280,000 rows of 10 fields (2.8 million cells): numbers, decimal commas, words, dates.
words = ["alfa", "beta", "gamma", "delta", "epsilon", "zeta", "theta"]
with open(work + "/table.csv", "w") as f:
    f.write(";".join("Columna%d" % i for i in range(10)) + "\n")
    for r in range(280_000):
        f.write(";".join([str(random.randint(0, 9_999_999)), "%d,%02d" % (random.randint(0, 99_999), random.randint(0, 99)),
                          random.choice(words) + " " + random.choice(words), str(r), str(random.randint(0, 9)),
                          "x%d" % random.randint(0, 99_999), str(random.randint(0, 9_999_999)),
                          "2024-01-%02d" % random.randint(1, 28), "%d,%d" % (random.randint(0, 999), random.randint(0, 9)),
                          str(random.randint(0, 9_999))]) + "\n")
# 50,000 sheets of a number and a formula.
sheets = [{"id": "s%d" % (i + 1), "name": "H%d" % (i + 1),
           "cells": {"A1": {"t": "n", "v": i}, "B1": {"t": "n", "v": 0, "f": "=A1*2"}}} for i in range(50_000)]
json.dump({"version": 1, "sheets": sheets}, open(work + "/sheets.json", "w"), separators=(",", ":"))
open(work + "/delimiters.csv", "w").write(";" * 10_000_000 + "\n1;2\n")
PY
"$cli" convert "$work/table.csv" "$work/table.brivane" >/dev/null

cd "$work"
measure "eval =1+2" "$cli" eval =1+2
measure "recalc book.json --out out.brivane" "$cli" recalc book.json --out out.brivane
measure "convert book.json out.json" "$cli" convert book.json out.json
measure "recalc out.brivane (compressed in and out)" "$cli" recalc out.brivane --out again.brivane
measure "recalc big.json (3,000,000 cells)" "$cli" recalc big.json --out big-out.brivane
measure "recalc table.brivane --dry-run (2.8M-cell CSV)" "$cli" recalc table.brivane --dry-run
measure "recalc sheets.json (50,000 sheets)" "$cli" recalc sheets.json --out sheets-out.brivane
measure "recalc delimiters.csv (10 MB of ';')" "$cli" recalc delimiters.csv --dry-run
measure "new --template factura (f.json)" "$cli" new f.json --template factura --date 2025-03-15 --force
