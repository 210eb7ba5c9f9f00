#!/usr/bin/env python3
"""Decodes an 8-bit RGB or RGBA PNG with zlib alone (no imaging library) and answers questions about it.

Usage: png_pixels.py FILE [p:X,Y ...] [dark:X0,Y0,X1,Y1 ...] [row:Y] [near:RRGGBB:X0,Y0,X1,Y1 ...] [box:RRGGBB]
Prints JSON: width, height, colourType, bitDepth, and per question
  "p:X,Y"                   the pixel as "rrggbb",
  "dark:X0,Y0,X1,Y1"        how many pixels of [X0,X1) x [Y0,Y1) have every channel below 0x80,
  "row:Y"                   the row as a list of "rrggbb",
  "near:RRGGBB:X0,Y0,X1,Y1" how many pixels of [X0,X1) x [Y0,Y1) are within 0x40 of the colour on every
                            channel (the window is cut to the image),
  "box:RRGGBB"              the smallest [X0, Y0, X1, Y1) holding every such pixel, or null.
Without questions only the header is read. Used by the tests as an oracle independent of the encoder that wrote the file.
"""
import json
import struct
import sys
import zlib


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def decode(data, pixels):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError("only 8-bit RGB/RGBA, not interlaced")
    bpp = 3 if colour == 2 else 4
    if not pixels:
        return width, height, depth, colour, bpp, []
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                line[i] = (line[i] + paeth(a, b, c)) & 255
        rows.append(line)
        prev = line
    return width, height, depth, colour, bpp, rows


def main():
    with open(sys.argv[1], "rb") as f:
        width, height, depth, colour, bpp, rows = decode(f.read(), len(sys.argv) > 2)
    out = {"width": width, "height": height, "colourType": colour, "bitDepth": depth}

    def pixel(x, y):
        line = rows[y]
        return line[x * bpp:x * bpp + 3]

    def near(colour):
        want = bytes.fromhex(colour)
        return lambda x, y: all(abs(a - b) <= 0x40 for a, b in zip(pixel(x, y), want))

    for question in sys.argv[2:]:
        kind, _, args = question.partition(":")
        if kind == "p":
            x, y = map(int, args.split(","))
            out[question] = pixel(x, y).hex()
        elif kind == "dark":
            x0, y0, x1, y1 = map(int, args.split(","))
            out[question] = sum(1 for y in range(y0, y1) for x in range(x0, x1) if max(pixel(x, y)) < 0x80)
        elif kind == "row":
            y = int(args)
            out[question] = [pixel(x, y).hex() for x in range(width)]
        elif kind == "near":
            colour, _, window = args.partition(":")
            x0, y0, x1, y1 = map(int, window.split(","))
            test = near(colour)
            out[question] = sum(1 for y in range(max(0, y0), min(height, y1))
                                for x in range(max(0, x0), min(width, x1)) if test(x, y))
        elif kind == "box":
            test = near(args)
            found = [(x, y) for y in range(height) for x in range(width) if test(x, y)]
            out[question] = ([min(x for x, _ in found), min(y for _, y in found), max(x for x, _ in found) + 1,
                              max(y for _, y in found) + 1] if found else None)
    print(json.dumps(out))


if __name__ == "__main__":
    main()
