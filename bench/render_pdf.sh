#!/usr/bin/env bash
# Whole-process figures of printing to PDF, run by hand: wall time, CPU time and peak memory of the
# Release brivane-cli (best of three, /usr/bin/time -v; RUNS, TIMEOUT and MEMORY_MB as in bench/measure.sh).
#   bench/render_pdf.sh [WORKDIR]      (default: a fresh temporary folder, removed afterwards)
# Scenarios, from seeded generators: one sheet of 10,000 rows x 256 columns (2.56 million cells, numbers
# and short texts), and 20 sheets of 10,000 x 10. Each is also opened alone (info), which is the part of
# the render that is not printing.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/measure.sh" "${1:-}"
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

cd "$work"
measure "info big.json (opening alone)" "$cli" info big.json
measure "render big.json big.pdf" "$cli" render big.json big.pdf
measure "info twenty.json (opening alone)" "$cli" info twenty.json
measure "render twenty.json twenty.pdf" "$cli" render twenty.json twenty.pdf
"$cli" render big.json big.pdf
"$cli" render twenty.json twenty.pdf
