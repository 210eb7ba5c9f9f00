#!/usr/bin/env python3
"""Writes seeded workbook JSON documents of cell texts in every alignment (level, centred, right, wrapped,
shrunk, indented, turned, stacked), of lengths from a word to a few thousand characters, with line ends,
spaces beyond ASCII, kerning pairs and scripts without glyphs, in cells and merges of many sizes. Run by
hand to compare what two builds draw and print (tools/compare_text_layouts.sh); nothing here is an
expected output.

Usage: tools/text_layout_docs.py OUTDIR [COUNT]
"""
import json
import pathlib
import random
import sys

WORDS = ["AVATAR", "To", "Ty,", "WAVE", "Hola", "mundo", "año", "núm.", "Descripción", "fi", "ffi", "日本",
         "\U0001F600", "مرحبا", "x", "Wo", "LT", "pendiente", "12,5", "total"]
SPACES = [" ", " ", " ", "  ", "\u00a0", "\t", "\u3000", "\u2060"]
BREAKS = ["\n", "\r\n", "\r", "\n\n"]


def text(rng):
    length = rng.choice([1, 3, 12, 40, 120, 400, 1100, 3000])
    out = []
    size = 0
    while size < length:
        word = rng.choice(WORDS)
        if rng.random() < 0.1:
            word = word * rng.randint(3, 30)  # a word wider than its cell
        out.append(word)
        size += len(word)
        roll = rng.random()
        sep = rng.choice(BREAKS) if roll < 0.04 else rng.choice(SPACES)
        out.append(sep)
        size += len(sep)
    return "".join(out)[: length + rng.randint(0, 3)]


def style(rng):
    align = {}
    if rng.random() < 0.7:
        align["h"] = rng.choice(["left", "center", "right", "general", "fill", "justify"])
    if rng.random() < 0.6:
        align["v"] = rng.choice(["top", "middle", "bottom"])
    if rng.random() < 0.35:
        align["wrap"] = True
    if rng.random() < 0.1:
        align["shrink"] = True
    if rng.random() < 0.15:
        align["indent"] = rng.randint(1, 4)
    if rng.random() < 0.3:
        align["rotate"] = rng.choice([45, 90, -90, 30, -60, 255, 135])
    font = {}
    if rng.random() < 0.4:
        font["size"] = rng.choice([6, 9, 11, 14, 20, 36])
    if rng.random() < 0.2:
        font["bold"] = True
    if rng.random() < 0.2:
        font["italic"] = True
    if rng.random() < 0.15:
        font["underline"] = True
    if rng.random() < 0.15:
        font["name"] = rng.choice(["Times New Roman", "Calibri", "Arial"])
    out = {}
    if align:
        out["align"] = align
    if font:
        out["font"] = font
    return out


def document(seed):
    rng = random.Random(seed)
    styles = [{}] + [style(rng) for _ in range(40)]
    cells = {}
    rows, cols = 30, 12  # columns A to L
    letters = lambda col: chr(64 + col)
    for r in range(1, rows + 1):
        for c in range(1, cols + 1):
            if rng.random() < 0.45:
                continue
            if rng.random() < 0.15:
                cell = {"t": "n", "v": rng.choice([3.14159, 1234567.891, -0.000123, 42, 1e15, 98765.4321])}
            else:
                cell = {"t": "s", "v": text(rng)}
            cell["s"] = rng.randrange(len(styles))
            cells[letters(c) + str(r)] = cell
    col_widths = {letters(c): rng.choice([10, 30, 64, 64, 90, 160, 300]) for c in range(1, cols + 1) if rng.random() < 0.5}
    row_heights = {str(r): rng.choice([8, 20, 20, 40, 80, 200]) for r in range(1, rows + 1) if rng.random() < 0.5}
    merged = []
    for _ in range(4):
        r, c = rng.randint(1, rows - 3), rng.randint(1, cols - 3)
        merged.append("%s%d:%s%d" % (letters(c), r, letters(c + rng.randint(0, 2)), r + rng.randint(1, 3)))
    sheet = {"id": "s1", "name": "Hoja1", "styles": styles, "cells": cells, "colWidths": col_widths,
             "rowHeights": row_heights, "merged": merged}
    return {"version": 1, "name": "textos%d" % seed, "sheets": [sheet]}


def main():
    out = pathlib.Path(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    out.mkdir(parents=True, exist_ok=True)
    for seed in range(count):
        (out / ("texts%02d.json" % seed)).write_text(json.dumps(document(seed), ensure_ascii=False), encoding="utf-8")


main()
