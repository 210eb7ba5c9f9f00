#!/usr/bin/env python3
"""Whether printed pages hold merged texts exactly where their letters are drawn, over seeded random sheets.

Usage: tools/merged_text_pages.py [--seed N] [--sheets N] [--work DIR]
Reads BRIVANE_CLI (default build/release/brivane-cli). Each sheet holds merged texts turned at several
angles and stacked, of small and large sizes, with indents (some wider than their merge, which push the
text out of its box), wrapping, taller rows, manual row breaks and title rows (near the top, crossing
merges, or ending the printed area, some holding values of their own), within a print area on A4 portrait
with normal margins, at 100 % or fitted to the page's width. Its twin is the same sheet with a near-white
fill (#FFFEFE) on every merge and on the first cell of every page's bands, so that the twin prints every
page and each page's letters show as they do on the sheet.
Pages are rasterised by `pdftoppm -r 100` (poppler, the oracle); a page's ink is its pixels whose red is
below 0xFE within the printable area, less where the page repeats the title rows at its top (the page
that reaches their place prints them there, and what they hold counts on it).
Prints per sheet and in all: the pages printed, the printed pages without ink (blank; a sheet whose twin
has ink nowhere prints the one blank page of an empty document, which is not counted), the pages of the
twin with ink that were not printed (left out), and printed pages whose ink differs from the twin's page.
Exit status 1 when any page is blank, left out or different.
"""
import argparse
import json
import os
import random
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "bench"))
from make_print_bombs import letters  # noqa: E402

DPI = 100
# Page geometry from the page setup's rules: A4 portrait, normal margins (top 1.91 cm, left 1.78 cm).
PRINTABLE_WIDTH_PT = 210 * 72 / 25.4 - (1.78 + 1.78) * 72 / 2.54
PRINTABLE_HEIGHT_PT = 297 * 72 / 25.4 - (1.91 + 1.91) * 72 / 2.54
LEFT_PT = 1.78 * 72 / 2.54
TOP_PT = 1.91 * 72 / 2.54
COLUMN_PX = 64
ROW_PX = 20
# Red below 0xFE is ink: the paper is white and the twin's fill #FFFEFE.
INK = bytes(1 if v < 0xFE else 0 for v in range(256))
WORDS = ["uno", "dos", "tres", "cuatro", "cinco", "Resumen", "Total", "Año 2025", "importe", "ñandú", "W", "i"]


def bands(sizes_pt, limit, tolerance, breaks_before=()):
    """Groups items in order as the print model does: a band closes when the next item would pass
    limit + tolerance, and before each manual break. Returns [first, end) pairs."""
    out, first, total = [], 0, 0.0
    for i, size in enumerate(sizes_pt):
        if i > first and (i in breaks_before or total + size > limit + tolerance):
            out.append((first, i))
            first, total = i, 0.0
        total += size
    if sizes_pt:
        out.append((first, len(sizes_pt)))
    return out


def make_sheet(rng):
    cols, rows = rng.randint(12, 36), rng.randint(60, 220)
    heights = {}
    for _ in range(rng.randint(0, 12)):
        heights[rng.randint(1, rows)] = rng.choice([8, 22, 40, 60, 90])
    titles = None
    if rng.random() < 0.5:
        if rng.random() < 0.5:
            first = rng.randint(2, 6)
        else:
            first = rows - rng.randint(0, 1)  # ending the printed area
        titles = (first, min(rows, first + rng.randint(0, 1)))
    breaks = sorted(rng.sample(range(2, rows), rng.randint(0, 2))) if rng.random() < 0.5 else []
    fit = rng.random() < 0.3
    taken = set()
    merges, cells, styles = [], {}, [{}]
    for _ in range(rng.randint(2, 7)):
        w, h = rng.randint(1, min(cols, 25)), rng.randint(1, min(rows, 120))
        c, r = rng.randint(1, cols - w + 1), rng.randint(1, rows - h + 1)
        if titles and rng.random() < 0.3:
            r = max(1, titles[1] - rng.randint(0, h - 1))  # across or in the title rows
            h = min(h, rows - r + 1)
        box = {(rr, cc) for rr in range(r, r + h) for cc in range(c, c + w)}
        if box & taken or (w == 1 and h == 1):
            continue
        taken |= box
        merges.append("%s%d:%s%d" % (letters(c), r, letters(c + w - 1), r + h - 1))
        align = {"h": rng.choice(["left", "center", "right"]), "v": rng.choice(["top", "center", "bottom"])}
        rotate = rng.choice([0, 0, 0, 15, 45, 45, 90, -45, 135, -90, 255])
        if rotate:
            align["rotate"] = rotate
        if rng.random() < 0.3:
            align["indent"] = rng.choice([1, 3, 8, 12, 15, 20])
        if rng.random() < 0.2:
            align["wrap"] = True
        styles.append({"font": {"size": rng.choice([6, 8, 11, 18, 36, 48, 72])}, "align": align})
        text = "\n".join(" ".join(rng.choice(WORDS) for _ in range(rng.randint(1, 3))) for _ in range(rng.randint(1, 5)))
        cells["%s%d" % (letters(c), r)] = {"t": "s", "v": text, "s": len(styles) - 1}
    if titles and rng.random() < 0.5:
        c = rng.randint(1, cols)
        if (titles[0], c) not in taken:
            cells["%s%d" % (letters(c), titles[0])] = {"t": "s", "v": rng.choice(WORDS)}
    setup = {"printArea": "A1:%s%d" % (letters(cols), rows)}
    if titles:
        setup["titleRows"] = "%d:%d" % titles
    if breaks:
        setup["rowBreaks"] = breaks
    if fit:
        setup["fitToWidth"] = True
    sheet = {"id": "s1", "name": "Hoja1", "cells": cells, "merged": merges, "styles": styles,
             "rowHeights": {str(k): v for k, v in heights.items()}, "pageSetup": setup}
    return sheet, cols, rows, heights, titles, breaks, fit


def scale_of(cols, fit):
    """The print scale: fitted to the printable width, never enlarged; else 100 %."""
    return max(0.1, min(1.0, PRINTABLE_WIDTH_PT / (cols * COLUMN_PX * 0.75))) if fit else 1.0


def page_slots(cols, rows, heights, titles, breaks, fit):
    """The twin's pages in print order, each (column band, row band, title rows' top or None, title
    height) in pixels of the printable area, the title rows' top None where they count as the page's own
    (the page that reaches their place) or are not printed; every page prints in the twin."""
    height = lambda r: heights.get(r, ROW_PX)
    scale = scale_of(cols, fit)
    title_rows = list(range(titles[0], titles[1] + 1)) if titles else []
    title_px = sum(height(r) for r in title_rows)
    body = [r for r in range(1, rows + 1) if r not in title_rows]
    limit = max(8.0, PRINTABLE_HEIGHT_PT - title_px * 0.75 * scale)
    breaks_before = {i for i, r in enumerate(body) if i > 0 and body[i - 1] in breaks}
    row_bands = bands([height(r) * 0.75 * scale for r in body], limit, 0.0, breaks_before)
    column_bands = bands([COLUMN_PX * 0.75 * scale] * cols, PRINTABLE_WIDTH_PT, 0.5) if not fit else [(0, cols)]
    # Title rows print in their place on the band that reaches them, at the top of the bands below, and
    # on none above them.
    place = sum(1 for r in body if r < titles[0]) if titles else None
    place_band = next((rb for rb, (_, end) in enumerate(row_bands) if end >= place), None) if titles else None
    slots = []
    for cb in range(len(column_bands)):
        for rb, (first, end) in enumerate(row_bands):
            if place is None or place > end or rb == place_band:
                top = None
            else:
                top = 0
            slots.append((cb, rb, top, title_px * scale if top is not None else 0))
    return slots, row_bands, column_bands, body, scale


def twin_of(sheet, cols, rows, row_bands, column_bands, body):
    twin = json.loads(json.dumps(sheet))
    twin["styles"] = [dict(s) for s in twin["styles"]] + [{"fill": {"type": "solid", "color": "#FFFEFE"}}]
    fill = len(twin["styles"]) - 1
    for s in twin["styles"][1:-1]:
        s["fill"] = {"type": "solid", "color": "#FFFEFE"}
    for (c0, _) in column_bands:
        for (r0, _) in row_bands:
            address = "%s%d" % (letters(c0 + 1), body[r0])
            if address not in twin["cells"]:
                twin["cells"][address] = {"t": "s", "v": "", "s": fill}
    return twin


def page_masks(pdf, slots):
    """Per page, its ink outside the title rows' band where it repeats them (empty without any), by
    `pdftoppm`."""
    out = subprocess.run(["pdftoppm", "-r", str(DPI), pdf], check=True, capture_output=True).stdout
    masks, pos, k = [], 0, 0
    while pos < len(out):
        fields = []
        while len(fields) < 4:
            while out[pos:pos + 1].isspace():
                pos += 1
            end = pos
            while not out[end:end + 1].isspace():
                end += 1
            fields.append(out[pos:end])
            pos = end
        width, height = int(fields[1]), int(fields[2])
        pos += 1
        pixels = out[pos:pos + width * height * 3]
        pos += width * height * 3
        scale = DPI / 72.0
        x0, y0 = int(LEFT_PT * scale), int(TOP_PT * scale)
        x1 = int((LEFT_PT + PRINTABLE_WIDTH_PT) * scale) + 1
        y1 = int((TOP_PT + PRINTABLE_HEIGHT_PT) * scale) + 1
        skip = None
        if slots is not None and k < len(slots) and slots[k][2] is not None and slots[k][3] > 0:
            top_px = (TOP_PT + slots[k][2] * 0.75) * scale
            skip = (int(top_px) - 1, int(top_px + slots[k][3] * 0.75 * scale) + 2)
        # One byte per pixel of the printable area: 1 where there is ink.
        lines = []
        for y in range(y0, min(y1, height)):
            if skip and skip[0] <= y < skip[1]:
                lines.append(bytes(max(0, min(x1, width) - x0)))
                continue
            lines.append(pixels[y * width * 3 + x0 * 3:y * width * 3 + min(x1, width) * 3:3].translate(INK))
        mask = b"".join(lines)
        mask = mask if mask.count(1) else b""
        masks.append(mask)
        k += 1
    return masks


def render(cli, book, path):
    with open(path[:-4] + ".json", "w", encoding="utf-8") as f:
        json.dump({"version": 1, "name": "Azar", "sheets": [book]}, f, ensure_ascii=False)
    subprocess.run([cli, "render", path[:-4] + ".json", path], check=True, capture_output=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--sheets", type=int, default=60)
    parser.add_argument("--work")
    args = parser.parse_args()
    cli = os.environ.get("BRIVANE_CLI", os.path.join(ROOT, "build/release/brivane-cli"))
    work = args.work or tempfile.mkdtemp()
    os.makedirs(work, exist_ok=True)
    rng = random.Random(args.seed)
    totals = dict(pages=0, blank=0, left_out=0, different=0)
    for n in range(args.sheets):
        sheet, cols, rows, heights, titles, breaks, fit = make_sheet(rng)
        slots, row_bands, column_bands, body, _ = page_slots(cols, rows, heights, titles, breaks, fit)
        render(cli, sheet, os.path.join(work, "s%d.pdf" % n))
        render(cli, twin_of(sheet, cols, rows, row_bands, column_bands, body), os.path.join(work, "t%d.pdf" % n))
        twin = page_masks(os.path.join(work, "t%d.pdf" % n), slots)
        if len(twin) != len(slots):
            print("sheet %d: the twin printed %d pages, not %d" % (n, len(twin), len(slots)))
            totals["different"] += 1
            continue
        inked = [(slot, mask) for slot, mask in zip(slots, twin) if mask]
        # The printed pages are the twin's pages with ink, in order: each is matched to the next of them
        # with the same ink (its title rows' band as that slot has it).
        printed = page_masks(os.path.join(work, "s%d.pdf" % n), [slot for slot, _ in inked])
        # A document with nothing to print is one blank page, which is not a blank page printed.
        blank = 0 if not inked and len(printed) == 1 else sum(1 for mask in printed if not mask)
        different = sum(1 for k, mask in enumerate(printed) if mask and (k >= len(inked) or mask != inked[k][1]))
        left_out = max(0, len(inked) - len(printed))
        totals["pages"] += len(printed)
        totals["blank"] += blank
        totals["left_out"] += left_out
        totals["different"] += different
        if blank or left_out or different:
            print("sheet %d: %d pages, %d blank, %d left out, %d different (twin: %d of %d pages with ink) %s"
                  % (n, len(printed), blank, left_out, different, len(inked), len(slots),
                     os.path.join(work, "s%d.json" % n)))
    print("%d sheets: %d pages, %d blank, %d left out, %d different"
          % (args.sheets, totals["pages"], totals["blank"], totals["left_out"], totals["different"]))
    return 1 if totals["blank"] or totals["left_out"] or totals["different"] else 0


if __name__ == "__main__":
    sys.exit(main())
