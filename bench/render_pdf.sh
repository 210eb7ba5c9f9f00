#!/usr/bin/env bash
# Whole-process figures of printing to PDF, run by hand: wall time, CPU time and peak memory of the
# Release brivane-cli (best of three, /usr/bin/time -v; RUNS, TIMEOUT and MEMORY_MB as in bench/measure.sh).
#   bench/render_pdf.sh [WORKDIR]      (default: a fresh temporary folder, removed afterwards)
# Scenarios, from seeded generators: one sheet of 10,000 rows x 256 columns (2.56 million cells, numbers
# and short texts), and 20 sheets of 10,000 x 10. Each is also opened alone (info), which is the part of
# the render that is not printing. Then what printing itself costs: one styled sheet of 10,000 x 10
# (formatted numbers, short texts, borders, grid lines, three fills; 209 pages), and the big sheet on A5
# at 125 % (over 20,000 full pages), whose peak memory shows what the finished pages' contents keep.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/measure.sh" "${1:-}"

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

def styled(rows, cols, rng):
    base = sheet(1, rows, cols, rng)
    for name, cell in base["cells"].items():
        r = int(name[1:])
        if cell["t"] == "n":
            cell["s"] = 1 + r % 3
        elif r % 7 == 0:
            cell["s"] = 4
    base["styles"] = [{}, {"numFmt": "#.##0,00"},
                      {"numFmt": "0,0%", "fill": {"type": "solid", "color": "#DDEBF7"}},
                      {"numFmt": "#.##0,00 \"€\"", "border": {"bottom": {"style": "thin"}, "right": {"style": "thin"}}},
                      {"font": {"bold": True}, "fill": {"type": "solid", "color": "#FFF2CC"},
                       "border": {"top": {"style": "mediumDashed", "color": "#C00000"}}},
                      ]
    base["cells"]["A1"]["s"] = 5
    base["styles"].append({"fill": {"type": "solid", "color": "#E2EFDA"}})
    base["pageSetup"] = {"gridlines": True, "headerFooter": {"header": "page", "footer": "sheet"}}
    return base

rng = random.Random(30)
json.dump({"version": 1, "name": "big", "sheets": [sheet(1, 10_000, 256, rng)]},
          open(work + "/big.json", "w"), separators=(",", ":"))
json.dump({"version": 1, "name": "twenty", "sheets": [sheet(i, 10_000, 10, rng) for i in range(1, 21)]},
          open(work + "/twenty.json", "w"), separators=(",", ":"))
json.dump({"version": 1, "name": "printed", "sheets": [styled(10_000, 10, random.Random(32))]},
          open(work + "/printed.json", "w"), separators=(",", ":"))
many = sheet(1, 10_000, 256, random.Random(30))
many["pageSetup"] = {"paperSize": "A5", "scale": 125}
json.dump({"version": 1, "name": "many", "sheets": [many]}, open(work + "/many.json", "w"), separators=(",", ":"))
PY

cd "$work"
measure "info big.json (opening alone)" "$cli" info big.json
measure "render big.json big.pdf" "$cli" render big.json big.pdf
measure "info twenty.json (opening alone)" "$cli" info twenty.json
measure "render twenty.json twenty.pdf" "$cli" render twenty.json twenty.pdf
measure "render printed.json printed.pdf" "$cli" render printed.json printed.pdf
measure "render many.json many.pdf" "$cli" render many.json many.pdf
"$cli" render big.json big.pdf
"$cli" render twenty.json twenty.pdf
"$cli" render printed.json printed.pdf
"$cli" render many.json many.pdf
ls -l printed.pdf many.pdf | awk '{ printf "%-12s %10.2f MB\n", $9, $5 / 1048576 }'
