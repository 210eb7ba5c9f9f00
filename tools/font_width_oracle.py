#!/usr/bin/python3
"""Writes tests/data/fonts/text_widths.tsv: widths of short texts in the fonts of fonts-liberation2 and
fonts-dejavu-core, computed from the font files with fontTools, independently of JUCE and FreeType.

Run by hand (needs Debian's python3-fonttools): /usr/bin/python3 tools/font_width_oracle.py
A font's pixel height is its hhea ascender minus descender, as JUCE measures fonts; a text's width is
the sum of its characters' advances plus the pairs of the 'kern' table (format 0), with no shaping.
Lines: "family<TAB>style<TAB>pixel height<TAB>text<TAB>width in pixels" (text escaped as in JSON).
"""
import json
import pathlib

from fontTools.ttLib import TTFont

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "tests" / "data" / "fonts" / "text_widths.tsv"
FONTS = "/usr/share/fonts/truetype"

FACES = {
    ("Liberation Sans", "Regular"): "liberation2/LiberationSans-Regular.ttf",
    ("Liberation Sans", "Bold"): "liberation2/LiberationSans-Bold.ttf",
    ("Liberation Sans", "Italic"): "liberation2/LiberationSans-Italic.ttf",
    ("Liberation Serif", "Regular"): "liberation2/LiberationSerif-Regular.ttf",
    ("Liberation Mono", "Regular"): "liberation2/LiberationMono-Regular.ttf",
    ("DejaVu Sans", "Book"): "dejavu/DejaVuSans.ttf",
    ("DejaVu Sans", "Bold"): "dejavu/DejaVuSans-Bold.ttf",
}

# (family, style, pixel height, texts)
CASES = [
    ("Liberation Sans", "Regular", 14.67,
     ["Hello", "AV", "A", "V", "B", "#", "###", "1234567", "Hola", "mundo", "Hola mundo", "Total", "Ventas",
      "Ventas del mes", "W", "i", "WWW", "iii", "Hola mundo cruel", "Ve", "Ven", "n", "nt", "nta", "ntas",
      "a", "as", "  Ventas", "Hola\u00a0m", "Hola\u00a0mu", "cruel",
      "Regla en negrita que pasa a la columna siguiente"]),
    ("Liberation Sans", "Regular", 29.33, ["Hello", "#", "1234567"]),
    ("Liberation Sans", "Bold", 14.67, ["Hello", "Regla en negrita que pasa a la columna siguiente"]),
    ("Liberation Sans", "Italic", 14.67, ["Hello"]),
    ("Liberation Serif", "Regular", 14.67, ["Hello"]),
    ("Liberation Mono", "Regular", 14.67, ["Hello"]),
    ("DejaVu Sans", "Book", 14.67, ["Hello"]),
    ("DejaVu Sans", "Bold", 14.67, ["Hello"]),
]


def kerning(font):
    pairs = {}
    if "kern" in font:
        for table in font["kern"].kernTables:
            if table.format == 0:
                pairs.update(table.kernTable)
    return pairs


def width(font, text, pixels):
    cmap = font.getBestCmap()
    advances = font["hmtx"].metrics
    pairs = kerning(font)
    hhea = font["hhea"]
    units = 0
    glyphs = [cmap.get(ord(c), ".notdef") for c in text]
    for i, glyph in enumerate(glyphs):
        units += advances[glyph][0]
        if i + 1 < len(glyphs):
            units += pairs.get((glyph, glyphs[i + 1]), 0)
    return units * pixels / (hhea.ascent - hhea.descent)


def main():
    lines = []
    for family, style, pixels, texts in CASES:
        font = TTFont(f"{FONTS}/{FACES[(family, style)]}")
        for text in texts:
            lines.append(f"{family}\t{style}\t{pixels}\t{json.dumps(text)}\t{width(font, text, pixels):.4f}")
    OUT.parent.mkdir(parents=True, exist_ok=True)
    OUT.write_text("\n".join(lines) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
