#!/usr/bin/env python3
"""Counts the pixels of given colours on one page of a PDF as poppler rasterises it at 96 dpi.

Usage: tools/pdf_colours.py file.pdf PAGE|FIRST-LAST RRGGBB [RRGGBB ...]

The pages go through one `pdftoppm -r 96` (binary PPMs on standard output), so the colours are those of an
independent renderer. A pixel counts for a colour when every channel is within 2 of it. Output: one line of
JSON {"width": W, "height": H, "RRGGBB": count, ...} for each page, in order.
"""
import collections
import json
import subprocess
import sys


def read_ppm(data):
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise ValueError("not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    end = pos + 1 + width * height * 3
    return width, height, data[pos + 1:end], data[end:]


def main():
    pdf, pages, colours = sys.argv[1], sys.argv[2], sys.argv[3:]
    first, _, last = pages.partition("-")
    data = subprocess.run(["pdftoppm", "-r", "96", "-f", first, "-l", last or first, pdf], check=True,
                          capture_output=True).stdout
    wanted = [(text, tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))) for text in colours]
    while data:
        width, height, pixels, data = read_ppm(data)
        found = collections.Counter(zip(pixels[0::3], pixels[1::3], pixels[2::3]))
        counts = {text: 0 for text in colours}
        for (r, g, b), n in found.items():
            for text, (wr, wg, wb) in wanted:
                if abs(r - wr) <= 2 and abs(g - wg) <= 2 and abs(b - wb) <= 2:
                    counts[text] += n
        print(json.dumps(dict(width=width, height=height, **counts)))


if __name__ == "__main__":
    main()
