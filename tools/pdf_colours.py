#!/usr/bin/env python3
"""Counts the pixels of given colours on one page of a PDF as poppler rasterises it at 96 dpi.

Usage: tools/pdf_colours.py file.pdf PAGE|FIRST-LAST RRGGBB|ink [RRGGBB|ink ...]

The pages go through one `pdftoppm -r 96` (binary PPMs on standard output), so the colours are those of an
independent renderer. A pixel counts for a colour when every channel is within 2 of it, and as "ink" when
its red is below 0xF0 (neither the white paper nor a near-white fill). Output: one line of JSON
{"width": W, "height": H, "RRGGBB": count, ..., "ink": count} for each page, in order.
"""
import json
import subprocess
import sys


def read_ppm(data, pos=0):
    """The width, height and pixels of the binary PPM at `pos`, and where the next one starts."""
    fields = []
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
    return width, height, data[pos + 1:end], end


def count_near(pixels, colour):
    """The pixels whose every channel is within 2 of the colour's: a mask per channel, one bit a pixel."""
    mask = -1
    for channel, wanted in enumerate(colour):
        table = bytes(1 if abs(value - wanted) <= 2 else 0 for value in range(256))
        mask &= int.from_bytes(pixels[channel::3].translate(table), "little")
    return mask.bit_count()


def count_ink(pixels):
    """The pixels whose red is below 0xF0."""
    table = bytes(1 if value < 0xF0 else 0 for value in range(256))
    return int.from_bytes(pixels[0::3].translate(table), "little").bit_count()


def main():
    pdf, pages, colours = sys.argv[1], sys.argv[2], sys.argv[3:]
    first, _, last = pages.partition("-")
    data = subprocess.run(["pdftoppm", "-r", "96", "-f", first, "-l", last or first, pdf], check=True,
                          capture_output=True).stdout
    pos = 0
    while pos < len(data):
        width, height, pixels, pos = read_ppm(data, pos)
        counts = {text: count_ink(pixels) if text == "ink" else count_near(pixels, bytes.fromhex(text))
                  for text in colours}
        print(json.dumps(dict(width=width, height=height, **counts)))


if __name__ == "__main__":
    main()
