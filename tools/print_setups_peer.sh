#!/usr/bin/env bash
# Page setups and alignments beside LibreOffice, run by hand: workbooks written by openpyxl (title rows
# below the print area, a column of width 0 and a row of height 0 put into its part, columns fitted to
# one page wide over manual breaks, a title centred across a selection) and a workbook document whose
# print area names its sheet (and its .xlsx export) go to PDF through the Release brivane-cli and through
# `soffice --headless` (tools/libreoffice.sh). Prints one line per check, OK or DIFF
# with the figures read back by pdftotext -bbox, and `qpdf --check` of ours.
#   tools/print_setups_peer.sh [WORKDIR]      (default: a fresh temporary folder, removed afterwards)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/tools/peer_workdir.sh"
source "$root/tools/libreoffice.sh"

/usr/bin/python3 - <<'PY'
import json
import openpyxl
from openpyxl.styles import Alignment, Font
from openpyxl.worksheet.pagebreak import Break

def book(name, fill):
    wb = openpyxl.Workbook()
    fill(wb.active)
    wb.save(name + ".xlsx")

def titlebelow(ws):
    for r in range(1, 101):
        ws.cell(row=r, column=1, value=r)
    ws["A150"], ws["A151"] = "Titulo150", "Titulo151"
    ws.print_area = "A1:D100"
    ws.print_title_rows = "150:151"

def zerowidth(ws):
    for c in "ABCDE":
        ws[c + "1"] = c + "1"
    ws["A3"], ws["E7"] = "A3", "E7"

def fitbreaks(ws):
    for r in range(1, 51):
        for c in range(1, 31):
            ws.cell(row=r, column=c, value=r * 100 + c)
    ws.sheet_properties.pageSetUpPr.fitToPage = True
    ws.page_setup.fitToWidth, ws.page_setup.fitToHeight = 1, 0
    for row in (20, 40):
        ws.row_breaks.append(Break(id=row))
    ws.col_breaks.append(Break(id=10))

def centred(ws):
    font = Font(name="Liberation Sans", size=11)
    for i, c in enumerate("ABCDEF"):
        ws[c + "1"].alignment = Alignment(horizontal="centerContinuous")
        ws[c + "1"].font = font
        ws[c + "3"] = i + 1
        ws[c + "3"].font = font
    ws["A1"] = "Informe trimestral de ventas"

for name, fill in (("titlebelow", titlebelow), ("zerowidth", zerowidth), ("fitbreaks", fitbreaks),
                   ("centred", centred)):
    book(name, fill)

# openpyxl leaves a size of 0 out: column B and row 3 get theirs in the part itself.
import zipfile
with zipfile.ZipFile("zerowidth.xlsx") as old:
    parts = {name: old.read(name) for name in old.namelist()}
sheet = parts["xl/worksheets/sheet1.xml"].decode()
sheet = sheet.replace("<sheetData>", '<cols><col min="2" max="2" width="0" customWidth="1"/></cols><sheetData>', 1)
sheet = sheet.replace('<row r="3">', '<row r="3" ht="0" customHeight="1">', 1)
parts["xl/worksheets/sheet1.xml"] = sheet.encode()
with zipfile.ZipFile("zerowidth.xlsx", "w", zipfile.ZIP_DEFLATED) as new:
    for name, data in parts.items():
        new.writestr(name, data)

cells = {"A1": {"t": "s", "v": "fuera"}, "E8": {"t": "s", "v": "lejos"}}
for r in range(2, 6):
    for i, c in enumerate("BC"):
        cells[c + str(r)] = {"t": "n", "v": r * 10 + i + 2}
json.dump({"version": 1, "name": "area", "sheets": [{"id": "s1", "name": "Datos", "cells": cells,
                                                       "pageSetup": {"printArea": "Datos!B2:C5"}}]},
          open("areasheet.json", "w"))
PY

for f in titlebelow zerowidth fitbreaks centred; do "$cli" render "$f.xlsx" "$f.pdf" >/dev/null 2>&1; done
"$cli" render areasheet.json areasheet.pdf >/dev/null
"$cli" convert areasheet.json areasheet_ours.xlsx >/dev/null
"${libreoffice[@]}" --convert-to pdf --outdir lo \
  titlebelow.xlsx zerowidth.xlsx fitbreaks.xlsx centred.xlsx areasheet_ours.xlsx >/dev/null 2>&1
for f in *.pdf; do qpdf --check "$f" >/dev/null 2>&1 && echo "OK   qpdf --check $f" || echo "DIFF qpdf --check $f"; done

PYTHONPATH="$root/tools" python3 - <<'PY'
from pdf_pages import check, pages, text, words

# 1. Title rows below the print area print on no page.
for pdf in ["titlebelow.pdf", "lo/titlebelow.pdf"]:
    found = [p for p in range(1, pages(pdf) + 1) if "Titulo15" in text(pdf, p)]
    check(not found, pdf + " title rows below the area on no page",
          "%d pages, title rows on pages %s" % (pages(pdf), found))

# 2. Column B of width 0 and row 3 of height 0 are hidden, as the programs that write them mean it
# (LibreOffice gives them a size: its page is shown for the record, not checked).
first = text("zerowidth.pdf", 1)
line = first.splitlines()[0] if first else ""
check(line == "A1 C1 D1 E1" and "A3" not in first, "zerowidth.pdf row 1 without B1, row 3 hidden", repr(first[:40]))
print("     lo/zerowidth.pdf: " + repr(text("lo/zerowidth.pdf", 1)[:40]))

# 3. Fitted to one page wide with breaks after rows 20 and 40 and after column J.
counts = {pdf: pages(pdf) for pdf in ["fitbreaks.pdf", "lo/fitbreaks.pdf"]}
check(counts["fitbreaks.pdf"] == counts["lo/fitbreaks.pdf"] == 3, "fitbreaks pages", str(counts))

# 4. A print area naming its own sheet: page 1 holds B2:C5 only, ours and LibreOffice's of our export.
for pdf in ["areasheet.pdf", "lo/areasheet_ours.pdf"]:
    first = text(pdf, 1)
    check("22" in first and "53" in first and "fuera" not in first and "lejos" not in first,
          pdf + " page 1 holds B2:C5 only", repr(first.strip()))

# 5. The title centred across A1:F1: its centre from the centre of A:F (from the right edges of 1 and 6 in
# row 3, right-aligned in A and F; the cells' padding is the same in both files to within a point). The
# left edges follow from the centre and the text's width, which the fonts decide: both are shown.
found = {}
for pdf in ["centred.pdf", "lo/centred.pdf"]:
    ws = words(pdf, 1)
    right = {w[4]: w[2] for w in ws if w[4] in ("1", "6")}
    title = [w for w in ws if w[4] in ("Informe", "trimestral", "de", "ventas")]
    if len(right) == 2 and len(title) == 4:
        pitch = (right["6"] - right["1"]) / 5
        middle = right["1"] - pitch + 3 * pitch
        left, end = min(w[0] for w in title), max(w[2] for w in title)
        found[pdf] = (left, end, (left + end) / 2 - middle, middle - 3 * pitch)
if len(found) == 2:
    ours, theirs = found["centred.pdf"], found["lo/centred.pdf"]
    check(abs(ours[2] - theirs[2]) < 2, "centred.pdf title centred over A:F as LibreOffice's",
          "centre from A:F's centre: ours %.2f, LibreOffice %.2f" % (ours[2], theirs[2]))
    print("     left edge from A's left edge, text width: ours %.2f, %.2f; LibreOffice %.2f, %.2f"
          % (ours[0] - ours[3], ours[1] - ours[0], theirs[0] - theirs[3], theirs[1] - theirs[0]))
else:
    check(False, "centred.pdf title centred over A:F", "words not found: %s" % sorted(found))
PY
