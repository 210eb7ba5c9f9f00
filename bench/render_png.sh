#!/usr/bin/env bash
# Whole-process figures of PNG images, run by hand: wall time, CPU time and peak memory of the Release
# brivane-cli (best of three, /usr/bin/time -v; RUNS, TIMEOUT and MEMORY_MB as in bench/measure.sh).
#   bench/render_png.sh [WORKDIR]      (default: a fresh temporary folder, removed afterwards)
# Scenario, from a seeded generator: one sheet of 2,000 rows x 100 columns of numbers and texts, every
# seventh cell filled, borders round a block, and one data-bar rule over a column. Drawn whole at scale
# 0.5 (3200 x 20000 pixels) and as a 400 x 20 range; opening alone (info) is the part that is not drawing.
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

rng = random.Random(35)
cells = {}
for r in range(1, 2001):
    for c in range(1, 101):
        style = 1 if (r * 100 + c) % 7 == 0 else (2 if r <= 50 and c <= 10 else 0)
        if (r + c) % 3 == 0:
            cell = {"t": "s", "v": rng.choice(words)}
        else:
            cell = {"t": "n", "v": rng.randint(0, 9_999_999) / 100}
        if style:
            cell["s"] = style
        cells[letters(c) + str(r)] = cell
styles = [{}, {"fill": {"type": "solid", "color": "#FFF2CC"}},
          {"border": {"top": {"style": "thin"}, "bottom": {"style": "medium", "color": "#1F4E79"},
                      "left": {"style": "dashed"}, "right": {"style": "thin"}}}]
rules = [{"type": "dataBar", "ranges": ["B1:B2000"], "bar": {"color": "#638EC6"}}]
sheet = {"id": "s1", "name": "Hoja1", "cells": cells, "styles": styles, "conditionalFormatting": rules}
json.dump({"version": 1, "name": "png", "sheets": [sheet]}, open(work + "/png.json", "w"), separators=(",", ":"))
PY

cd "$work"
measure "info png.json (opening alone)" "$cli" info png.json
measure "render png.json big.png --scale 0.5 (3200 x 20000 px)" "$cli" render png.json big.png --scale 0.5
measure "render png.json small.png --range A1:T400 (400 x 20 cells)" "$cli" render png.json small.png --range A1:T400
"$cli" render png.json big.png --scale 0.5
"$cli" render png.json small.png --range A1:T400
