#!/usr/bin/env python3
"""Writes the seeded workbook of the PNG benchmarks: one sheet of 2,000 rows x 100 columns of numbers and
texts, every seventh cell filled, borders round a block, and one data-bar rule over a column.
Usage: bench/make_png_bench.py OUT.json
"""
import json, random, sys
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
json.dump({"version": 1, "name": "png", "sheets": [sheet]}, open(sys.argv[1], "w"), separators=(",", ":"))
