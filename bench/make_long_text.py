#!/usr/bin/env python3
"""Writes a workbook JSON document whose A1 holds one long text of seeded words in a given alignment, for
the long-text benchmarks (bench/long_texts.sh) and the tests that make the same inputs at a small size.

Usage: bench/make_long_text.py OUT.json BYTES LOOK
  LOOK: level, centred, right, wrapped, turned45, turned90, turned-90 or stacked.
The text is written in pieces, so a text of hundreds of megabytes takes little memory to make. B1 and the
cells right of it hold nothing, so that a level text may run into them; a turned or stacked text stands
in a cell 400 pixels high and 200 wide, so that whole words of it show.
"""
import json
import random
import sys

LOOKS = {
    "level": {},
    "centred": {"align": {"h": "center"}},
    "right": {"align": {"h": "right"}},
    "wrapped": {"align": {"wrap": True}},
    "turned45": {"align": {"rotate": 45}},
    "turned90": {"align": {"rotate": 90}},
    "turned-90": {"align": {"rotate": -90}},
    "stacked": {"align": {"rotate": 255}},
}
WORDS = ["alfa", "beta", "gamma", "delta", "caja", "mesa", "enero", "total", "cuenta", "saldo", "norte", "verano"]


def pieces(total, rng):
    """The text in pieces of about 1 MiB, `total` bytes in all, words separated by single spaces."""
    block = " ".join(rng.choice(WORDS) for _ in range(180_000)) + " "
    written = 0
    while written < total:
        piece = block[: total - written]
        written += len(piece)
        yield piece


def main():
    out, total, look = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    sheet = {"id": "s1", "name": "Hoja1", "styles": [{}, LOOKS[look]]}
    if look.startswith("turned") or look == "stacked":
        sheet["colWidths"] = {"A": 200}
        sheet["rowHeights"] = {"1": 400}
    head = json.dumps({"version": 1, "name": "largo", "sheets": [sheet]}, separators=(",", ":"))
    # The cells go in last: the document is closed after the text.
    head = head[: -len("}]}")] + ',"cells":{"A1":{"t":"s","s":1,"v":"'
    with open(out, "w", encoding="utf-8") as f:
        f.write(head)
        for piece in pieces(total, random.Random(61)):
            f.write(piece)
        f.write('"}}}]}')


main()
