#!/usr/bin/env bash
# Printed pages beside LibreOffice, run by hand: small workbooks (continued texts above title rows, a text
# made bold and red by a rule, a merge across title rows, title rows that end the printed area, a merge
# past a print area's edges, a text that runs into a print area from its left, whole-column merges, a
# column stored 0 wide, a text at 1e308 points) go to PDF and PNG through the Release brivane-cli, and to .xlsx through its convert and on to
# PDF through `soffice --headless` (tools/libreoffice.sh). Prints one line per check,
# OK or DIFF with the figures read back by pdftotext -bbox and pdftoppm, and `qpdf --check` of ours.
#   tools/print_pages_peer.sh [WORKDIR]      (default: a fresh temporary folder, removed afterwards)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/tools/peer_workdir.sh"
source "$root/tools/libreoffice.sh"

python3 - <<'PY'
import json

def letters(c):
    s = ""
    while c:
        c, r = divmod(c - 1, 26)
        s = chr(65 + r) + s
    return s

def book(name, sheet):
    sheet = dict({"id": "s1", "name": "Hoja1"}, **sheet)
    json.dump({"version": 1, "name": name, "sheets": [sheet]}, open(name + ".json", "w"))

font = {"name": "Liberation Sans"}
cells = {"A1": {"t": "s", "v": "Informe anual de ventas por región y por mes del ejercicio completo, con todos sus "
                                  "detalles, notas y comentarios de cada departamento", "s": 1},
         "A2": {"t": "s", "v": "Nota: las cifras están en miles de euros y se revisan cada trimestre por el equipo de "
                                  "finanzas de la empresa, que las publica después", "s": 1}}
for c in range(1, 17):
    cells[letters(c) + "3"] = {"t": "s", "v": "Col%d" % c, "s": 1}
    for r in range(4, 10):
        cells[letters(c) + str(r)] = {"t": "n", "v": r * c, "s": 1}
book("continued", {"cells": cells, "styles": [{}, {"font": font}], "pageSetup": {"titleRows": "3:3"}})

book("rulecolour", {"cells": {"A1": {"t": "n", "v": 1, "s": 1},
                              "H2": {"t": "s", "v": "Texto en negrita y rojo por una regla que sigue en la página siguiente", "s": 1}},
                    "styles": [{}, {"font": font}],
                    "conditionalFormatting": [{"type": "formula", "formula": "=VERDADERO", "ranges": ["H2"],
                                               "format": {"bold": True, "fontColor": "#FF0000"}}]})
book("rulealone", {"colWidths": {letters(c): 60 for c in range(1, 9)},
                   "cells": {"A1": {"t": "s", "v": "Regla en negrita que pasa a la columna siguiente", "s": 1}},
                   "styles": [{}, {"font": font}],
                   "conditionalFormatting": [{"type": "formula", "formula": "=VERDADERO", "ranges": ["A1"],
                                              "format": {"bold": True}}]})

box = {"top": {"style": "thin"}, "bottom": {"style": "thin"}, "left": {"style": "thin"}, "right": {"style": "thin"}}
cells = {"A%d" % r: {"t": "n", "v": r, "s": 1} for r in range(1, 120)}
cells["D2"] = {"t": "s", "v": "Fusión", "s": 2}
book("titlemerge", {"cells": cells, "merged": ["D2:D5"], "pageSetup": {"titleRows": "3:4"},
                    "styles": [{}, {"font": font}, {"font": font, "fill": {"type": "solid", "color": "#FFC000"},
                                                    "border": box, "align": {"h": "center", "v": "center"}}]})

# Title rows 100:101 that end the area, holding values, and the same with a value below them.
titles = {"A1": {"t": "s", "v": "arriba", "s": 1}, "A100": {"t": "s", "v": "titulo cien", "s": 1},
          "B101": {"t": "s", "v": "titulo ciento uno", "s": 1}}
book("titlesend", {"cells": titles, "styles": [{}, {"font": font}], "pageSetup": {"titleRows": "100:101"}})
book("titlesbelow", {"cells": dict(titles, A150={"t": "s", "v": "abajo", "s": 1}), "styles": [{}, {"font": font}],
                     "pageSetup": {"titleRows": "100:101"}})

cells = {letters(c) + "3": {"t": "n", "v": c, "s": 1} for c in range(3, 7)}
cells.update({"C%d" % r: {"t": "n", "v": r, "s": 1} for r in range(4, 13)})
cells["E10"] = {"t": "s", "v": "Fusión E10:H14 que sale", "s": 2}
book("edgemerge", {"cells": cells, "merged": ["E10:H14"], "pageSetup": {"printArea": "C3:F12"},
                   "styles": [{}, {"font": font}, {"font": font, "fill": {"type": "solid", "color": "#DDEBF7"},
                                                   "align": {"h": "center", "v": "center"}}]})

book("fromleft", {"cells": {"A1": {"t": "s", "v": "Un texto largo en A1 que entra en el área", "s": 1},
                            "E1": {"t": "n", "v": 5, "s": 1}, "B2": {"t": "n", "v": 1, "s": 1}},
                  "styles": [{}, {"font": font}], "pageSetup": {"printArea": "B1:E5"}})

merges = ["%s1:%s1048576" % (letters(c), letters(c + 1)) for c in range(1, 16384)]
book("wholecolumns", {"merged": merges, "cells": {"A1": {"t": "n", "v": 1}, "B2": {"t": "n", "v": 2}}})
book("zerowidth", {"defaults": {"colWidth": 40}, "colWidths": {"B": 0},
                   "cells": {"A1": {"t": "s", "v": "Un texto que se derrama sobre B y C y D"}}})
book("huge", {"styles": [{}, {"font": {"size": 1e308}}], "cells": {"A1": {"t": "s", "v": "Enorme", "s": 1}}})
PY

for f in continued rulecolour rulealone titlemerge titlesend titlesbelow edgemerge fromleft huge; do
  "$cli" render "$f.json" "$f.pdf" >/dev/null
  "$cli" convert "$f.json" "$f.xlsx" >/dev/null
done
"$cli" render fromleft.json fromleft.png --range B1:E5 >/dev/null
"$cli" render edgemerge.json edgemerge.png --range C3:F12 >/dev/null
for f in rulealone wholecolumns zerowidth huge; do "$cli" render "$f.json" "$f.png" > "$f.png.txt" 2>&1 || true; done
"${libreoffice[@]}" --convert-to pdf --outdir lo \
  continued.xlsx rulecolour.xlsx titlemerge.xlsx titlesend.xlsx titlesbelow.xlsx edgemerge.xlsx fromleft.xlsx \
  >/dev/null 2>&1
for f in *.pdf; do qpdf --check "$f" >/dev/null 2>&1 && echo "OK   qpdf --check $f" || echo "DIFF qpdf --check $f"; done

PYTHONPATH="$root/tools" python3 - <<'PY'
import subprocess, zlib
from pdf_pages import check, pages, words

def raster(pdf, page, dpi=72):
    data = subprocess.run(["pdftoppm", "-r", str(dpi), "-f", str(page), "-l", str(page), pdf],
                          capture_output=True).stdout
    kind, w, h, depth, pixels = data.split(maxsplit=4)
    return int(w), int(h), pixels[-int(w) * int(h) * 3:]

def png(path):
    data = open(path, "rb").read()
    pos, chunks, w, h = 8, b"", 0, 0
    while pos < len(data):
        n = int.from_bytes(data[pos:pos + 4], "big")
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h = int.from_bytes(body[:4], "big"), int.from_bytes(body[4:8], "big")
        elif kind == b"IDAT":
            chunks += body
        pos += 12 + n
    raw, rows, stride = zlib.decompress(chunks), [], w * 3
    prev = bytearray(stride)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b, c = prev[i], (prev[i - 3] if i >= 3 else 0)
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return w, h, rows

# 1. Continued texts above the title rows: each continuation on the page of K..P stands on its row's
# baseline of page 1, and no box overlaps another.
for pdf in ["continued.pdf", "lo/continued.pdf"]:
    first = words(pdf, 1)
    row = {w[4]: w[1] for w in first}
    last = words(pdf, pages(pdf))
    rows = {}
    for w in last:
        for key, text in (("A1", "departamento"), ("A2", "después")):
            if w[4] == text:
                rows[key] = w[1]
    tops = {"A1": row.get("Informe"), "A2": row.get("Nota:")}
    same = all(k in rows and tops[k] is not None and abs(rows[k] - tops[k]) < 0.5 for k in tops)
    overlap = any(a is not b and a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3] - 1
                  for a in last for b in last)
    check(same and not overlap, pdf + " continued texts on their rows",
          "page 1 tops %s, last page tops %s, overlapping boxes %s" % (tops, rows, overlap))

# 3. A rule's bold and red: the continuation on page 2 is drawn red; a rule-bold text alone prints whole.
w, h, pixels = raster("rulecolour.pdf", 2)
red = sum(1 for i in range(0, len(pixels), 3) if pixels[i] > 180 and pixels[i + 1] < 80 and pixels[i + 2] < 80)
check(red > 20, "rulecolour.pdf continuation in the rule's red", "%d red pixels on page 2" % red)
text = " ".join(w[4] for w in words("rulealone.pdf", 1))
check("siguiente" in text, "rulealone.pdf prints the whole bold text", repr(text))
print("     rulealone.png: " + open("rulealone.png.txt").read().strip())

# 4. The merge across the title rows: its text centred on rows 2-5 on page 1, as LibreOffice places it,
# and its part repeated with the title rows on page 2 (the fill's colour there).
for pdf in ["titlemerge.pdf", "lo/titlemerge.pdf"]:
    ws = words(pdf, 1)
    tops = {w[4]: (w[1], w[3]) for w in ws if w[4] in ("2", "5")}
    fusion = [w for w in ws if w[4] == "Fusión"]
    if "2" in tops and "5" in tops and fusion:
        centre = (tops["2"][0] + tops["5"][1]) / 2
        mid = (fusion[0][1] + fusion[0][3]) / 2
        check(abs(mid - centre) < 2, pdf + " merge centred on rows 2-5", "text middle %.2f, rows' %.2f" % (mid, centre))
    else:
        check(False, pdf + " merge centred on rows 2-5", "words not found")
    w, h, pixels = raster(pdf, 2)
    orange = sum(1 for i in range(0, len(pixels), 3) if pixels[i] > 240 and 180 < pixels[i + 1] < 210 and pixels[i + 2] < 40)
    check(orange > 50, pdf + " merge's part with the title rows on page 2", "%d fill pixels" % orange)

# 4b. Title rows that end the area print in their place, with what they hold, on the page that reaches
# them, and on the top of a page below them: the same pages with the same words as LibreOffice's.
for name in ("titlesend", "titlesbelow"):
    ours, theirs = name + ".pdf", "lo/" + name + ".pdf"
    read = lambda pdf: " | ".join(" ".join(w[4] for w in words(pdf, k)) for k in range(1, pages(pdf) + 1))
    check(read(ours) == read(theirs), ours + " pages and words as LibreOffice's",
          "ours %r, LibreOffice %r" % (read(ours), read(theirs)))

# 5. The merge past the area's edges: its text centred on E:H, as LibreOffice places it. C3..F3 hold 3..6,
# right-aligned: their ends give the column pitch and D's right edge (less the cell's padding, the same
# in both files to within a point). The text's full width is LibreOffice's, which keeps every word.
theirs = words("lo/edgemerge.pdf", 1)
start = [w for w in theirs if w[4] == "Fusión"]
full = sorted((w for w in theirs if start and abs(w[1] - start[0][1]) < 0.5 and w[0] >= start[0][0]),
              key=lambda w: w[0])
width = max(w[2] for w in full) - min(w[0] for w in full) if full else 0
offsets = {}
for pdf in ["edgemerge.pdf", "lo/edgemerge.pdf"]:
    ws = words(pdf, 1)
    right = {w[4]: w[2] for w in ws if w[4] in ("3", "4", "5", "6")}
    fusion = [w for w in ws if w[4] == "Fusión"]
    if len(right) == 4 and fusion and width:
        pitch = (right["6"] - right["3"]) / 3
        # Our glyphs are drawn a little smaller than LibreOffice's: the text's width scales as its first word's.
        scaled = width * (fusion[0][2] - fusion[0][0]) / (full[0][2] - full[0][0])
        offsets[pdf] = fusion[0][0] + scaled / 2 - (right["4"] + 2 * pitch)
if len(offsets) == 2:
    ours, theirs = offsets["edgemerge.pdf"], offsets["lo/edgemerge.pdf"]
    check(abs(ours - theirs) < 2, "edgemerge.pdf merge text centred on E:H as LibreOffice's",
          "text centre from E:H's centre (less the padding): ours %.2f, LibreOffice %.2f" % (ours, theirs))
else:
    check(False, "edgemerge.pdf merge text centred on E:H", "words not found")
pw, ph, rows = png("edgemerge.png")
dark = [x for y in range(ph) for x in range(pw) if y > 140 and rows[y][3 * x] < 100]
check(bool(dark) and max(dark) >= pw - 3, "edgemerge.png text cut at the range's edge",
      "ink from x %s to %s of %d" % (min(dark) if dark else "-", max(dark) if dark else "-", pw))

# 6. A text running into the area from the left: row 1 shows A1's text in B1:D1, in the PDF and the PNG.
for pdf in ["fromleft.pdf", "lo/fromleft.pdf"]:
    ws = [w for w in words(pdf, 1) if w[0] >= 0]
    check(any(w[4] in ("texto", "largo", "en", "A1", "que") for w in ws), pdf + " A1's text in B1:D1",
          " ".join(w[4] for w in ws[:8]))
pw, ph, rows = png("fromleft.png")
ink = sum(1 for y in range(2, 18) for x in range(0, 190) if rows[y][3 * x] < 100)
check(ink > 100, "fromleft.png A1's text in B1:D1", "%d dark pixels in row 1" % ink)

# 7, 8. Default ranges and pages.
for name, expect in (("wholecolumns", "A1:B2"), ("zerowidth", "A1:G1"), ("huge", "A1:A1")):
    line = open(name + ".png.txt").read().strip()
    check(expect in line, name + ".png range", line)
check(pages("huge.pdf") == 1, "huge.pdf pages", str(pages("huge.pdf")))
PY
