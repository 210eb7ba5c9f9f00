#!/usr/bin/env bash
# Whole-process figures of printing charts to PDF, run by hand (best of three, /usr/bin/time -v; RUNS,
# TIMEOUT and MEMORY_MB as in bench/measure.sh).
#   bench/render_charts.sh [WORKDIR]      (default: a fresh temporary folder, removed afterwards)
# Scenario, from a seeded generator: one sheet of 10,000 rows (a label column, four series of numbers, and
# 5,000 x/y pairs) with 50 charts of the default 480 x 300 frame, three to a page: 20 line charts over all
# 10,000 rows x 4 series, 15 pies over 12 categories and 15 scatter charts of 5,000 points. Each chart is
# a 1440 x 900 image, about 65 million pixels in all. The same sheet without charts is measured too, so
# that the difference is what the charts cost.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/measure.sh" "${1:-}"

python3 - "$work" <<'PY'
import json, math, random, sys
work = sys.argv[1]
rng = random.Random(34)
cells = {"A1": {"t": "s", "v": ""}}
for c, name in zip("BCDE", ["Norte", "Sur", "Este", "Oeste"]):
    cells[c + "1"] = {"t": "s", "v": name}
cells["F1"] = {"t": "s", "v": "x"}
cells["G1"] = {"t": "s", "v": "y"}
for r in range(2, 10_002):
    cells["A%d" % r] = {"t": "s", "v": "D%d" % (r - 1)}
    for k, c in enumerate("BCDE"):
        cells["%s%d" % (c, r)] = {"t": "n", "v": round(1000 + 400 * math.sin(r / (50 + 20 * k)) + rng.uniform(-50, 50), 2)}
    if r <= 5_001:
        x = rng.uniform(0, 100)
        cells["F%d" % r] = {"t": "n", "v": round(x, 3)}
        cells["G%d" % r] = {"t": "n", "v": round(2 * x + rng.gauss(0, 15), 3)}
charts = []
for i in range(50):
    page, slot = divmod(i, 3)
    pos = {"x": 0, "y": page * 960 + slot * 320}
    if i % 10 < 4:
        charts.append({"sheetId": "s1", "type": "line", "range": "A1:E10001", "title": "Ventas %d" % i, "pos": pos})
    elif i % 10 < 7:
        charts.append({"sheetId": "s1", "type": "pie", "range": "A1:B13", "title": "Reparto %d" % i, "pos": pos})
    else:
        charts.append({"sheetId": "s1", "type": "scatter", "range": "F1:G5001", "title": "Nube %d" % i, "pos": pos})
sheet = {"id": "s1", "name": "Datos", "cells": cells}
json.dump({"version": 1, "name": "charts", "sheets": [sheet], "charts": charts},
          open(work + "/charts.json", "w"), separators=(",", ":"))
json.dump({"version": 1, "name": "plain", "sheets": [sheet]}, open(work + "/plain.json", "w"), separators=(",", ":"))
PY

cd "$work"
measure "render plain.json (the sheet alone)" "$cli" render plain.json plain.pdf
measure "render charts.json (50 charts)" "$cli" render charts.json charts.pdf
"$cli" render charts.json charts.pdf
pdfimages -list charts.pdf | awk 'NR > 2 { n += 1; px += $4 * $5 } END { print n " images, " px " pixels" }'
