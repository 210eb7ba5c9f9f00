#!/usr/bin/env bash
# Printing to PDF beside LibreOffice, run by hand: the same XLSX workbooks through the Release
# `brivane-cli render` and `soffice --headless --convert-to pdf` (tools/libreoffice.sh), the pages of
# each PDF (pdfinfo), then runs interleaved on the shared machine (bench/interleaved.py: medians of wall
# time, CPU time and peak memory, and the ratios).
#   bench/print_peer.sh [WORKDIR]      (RUNS, default 3; WORKDIR default: a fresh temporary folder)
# Workbooks: the 100,001-row import benchmark of bench/make_xlsx_bench.py (numbers, shared texts, dates
# and two formulas a row), and 10,000 rows x 20 columns of numbers and short texts written by our convert.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/measure.sh" "${1:-}"
source "$root/tools/libreoffice.sh"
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

for book in bench grid; do
  mkdir -p "$work/lo"
  "$cli" render "$book.xlsx" "$book.pdf" >/dev/null
  "${libreoffice[@]}" --convert-to pdf --outdir "$work/lo" "$book.xlsx" >/dev/null 2>&1
  echo "== $book.xlsx: $(pdfinfo "$book.pdf" | awk '/^Pages:/ {print $2}') pages ours," \
       "$(pdfinfo "lo/$book.pdf" | awk '/^Pages:/ {print $2}') LibreOffice's"
  python3 "$root/bench/interleaved.py" "$runs" "brivane-cli=$cli render $book.xlsx $book.pdf" \
    "libreoffice=${libreoffice[*]} --convert-to pdf --outdir $work/lo $book.xlsx"
done
