#!/usr/bin/env bash
# Whole-process figures of printing to PDF, run by hand: wall time, CPU time and peak memory of the
# Release brivane-cli (best of three, /usr/bin/time -v).
#   bench/render_pdf.sh [WORKDIR]      (default: a fresh temporary folder, removed afterwards)
# Scenarios, from seeded generators: one sheet of 10,000 rows x 256 columns (2.56 million cells, numbers
# and short texts), and 20 sheets of 10,000 x 10. Each is also opened alone (info), which is the part of
# the render that is not printing.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="${1:-}"
if [ -z "$work" ]; then
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"

"$root/run" --version >/dev/null
cli="$root/build/release/brivane-cli"

python3 - "$work" <<'PY'
import json, random, sys
work = sys.argv[1]
words = ["alfa", "beta", "gamma", "delta", "caja", "mesa", "enero", "total"]

def letters(col):
    out = ""
    while col:
        col, rem = divmod(col - 1, 26)
        out = chr(65 + rem) + out
    return out

def sheet(index, rows, cols, rng):
    names = [letters(c) for c in range(1, cols + 1)]
    cells = {}
    for r in range(1, rows + 1):
        row = str(r)
        for c, name in enumerate(names):
            if (r + c) % 3 == 0:
                cells[name + row] = {"t": "s", "v": rng.choice(words)}
            else:
                cells[name + row] = {"t": "n", "v": rng.randint(0, 9_999_999) / 100}
    return {"id": "s%d" % index, "name": "Hoja%d" % index, "cells": cells}

rng = random.Random(30)
json.dump({"version": 1, "name": "big", "sheets": [sheet(1, 10_000, 256, rng)]},
          open(work + "/big.json", "w"), separators=(",", ":"))
json.dump({"version": 1, "name": "twenty", "sheets": [sheet(i, 10_000, 10, rng) for i in range(1, 21)]},
          open(work + "/twenty.json", "w"), separators=(",", ":"))
PY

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
  printf '%-40s %7.2f s wall %7.2f s cpu %8.1f MB\n' "$label" "$best_wall" "$best_cpu" \
    "$(awk "BEGIN { print $best_rss / 1024 }")"
}

cd "$work"
measure "info big.json (opening alone)" "$cli" info big.json
measure "render big.json big.pdf" "$cli" render big.json big.pdf
measure "info twenty.json (opening alone)" "$cli" info twenty.json
measure "render twenty.json twenty.pdf" "$cli" render twenty.json twenty.pdf
"$cli" render big.json big.pdf
"$cli" render twenty.json twenty.pdf
