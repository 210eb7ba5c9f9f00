#!/usr/bin/env bash
# Printing to PDF beside LibreOffice, run by hand: the same XLSX workbooks through the Release
# `brivane-cli render` and `soffice --headless --convert-to pdf` (its own profile in /tmp/lo-print), runs
# interleaved (ours, the peer's, ours, ...) on the shared machine, medians of wall time and of peak memory
# (/usr/bin/time), the pages of each PDF (pdfinfo), and the ratios.
#   bench/print_peer.sh [WORKDIR]      (RUNS, default 3; WORKDIR default: a fresh temporary folder)
# Workbooks: the 100,001-row import benchmark of bench/make_xlsx_bench.py (numbers, shared texts, dates
# and two formulas a row), and 10,000 rows x 20 columns of numbers and short texts written by our convert.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/measure.sh" "${1:-}"
cd "$work"

python3 "$root/bench/make_xlsx_bench.py" "$work" 100001 >/dev/null
python3 - "$work/grid.json" <<'PY'
import json, random, sys
rng = random.Random(41)
words = ["alfa", "beta", "gamma", "delta", "caja", "mesa", "enero", "total"]
letters = [chr(65 + c) for c in range(20)]
cells = {}
for r in range(1, 10_001):
    for c, name in enumerate(letters):
        if (r + c) % 4 == 0:
            cells[name + str(r)] = {"t": "s", "v": rng.choice(words)}
        else:
            cells[name + str(r)] = {"t": "n", "v": rng.randint(0, 9_999_999) / 100}
json.dump({"version": 1, "name": "grid", "sheets": [{"id": "s1", "name": "Datos", "cells": cells}]},
          open(sys.argv[1], "w"), separators=(",", ":"))
PY
"$cli" convert grid.json grid.xlsx >/dev/null

# One run: "wall_seconds peak_kb" of the command.
timed() {
  /usr/bin/time -f "%e %M" -o "$work/t.txt" "$@" >/dev/null 2>&1
  cat "$work/t.txt"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for book in bench grid; do
  mkdir -p "$work/lo"
  : >"$work/ours.txt"
  : >"$work/peer.txt"
  for _ in $(seq "$runs"); do
    timed "$cli" render "$book.xlsx" "$book.pdf" >>"$work/ours.txt"
    timed soffice --headless -env:UserInstallation=file:///tmp/lo-print --convert-to pdf --outdir "$work/lo" \
      "$book.xlsx" >>"$work/peer.txt"
  done
  ours_wall="$(awk '{print $1}' "$work/ours.txt" | median)"
  ours_kb="$(awk '{print $2}' "$work/ours.txt" | median)"
  peer_wall="$(awk '{print $1}' "$work/peer.txt" | median)"
  peer_kb="$(awk '{print $2}' "$work/peer.txt" | median)"
  ours_pages="$(pdfinfo "$book.pdf" | awk '/^Pages:/ {print $2}')"
  peer_pages="$(pdfinfo "lo/$book.pdf" | awk '/^Pages:/ {print $2}')"
  printf '%-6s brivane-cli %6s pages %7.2f s %7.1f MB | LibreOffice %6s pages %7.2f s %7.1f MB | %5.1fx faster, %4.2f of its memory\n' \
    "$book" "$ours_pages" "$ours_wall" "$(awk "BEGIN { print $ours_kb / 1024 }")" \
    "$peer_pages" "$peer_wall" "$(awk "BEGIN { print $peer_kb / 1024 }")" \
    "$(awk "BEGIN { print $peer_wall / $ours_wall }")" "$(awk "BEGIN { print $ours_kb / $peer_kb }")"
done
