#!/usr/bin/env python3
"""Writes the small documents whose printed pages hold far more cells than they store, for
bench/print_bombs.sh, and the sheets of the border figure of the PNG cell pass.

    bench/make_print_bombs.py OUTDIR

- tenth_px.json, half_px.json: rows and columns 0.1 (or 0.5) pixels by default, values in A1 and
  XFD1048576: two pages of tens of millions of cells each.
- rule_rows.xlsx: 1-pixel rows, columns of width 0 (5 pixels), one "=TRUE" rule with a fill over the whole
  sheet, and values in A1 and at the corner of 252 pages' worth of cells.
- gridlines.json: the same 1-pixel rows and 5-pixel columns with grid lines printed and a value on every
  page, 11,700 x 800 cells: a little under the cell limit of a document, to show what the largest
  admitted document costs.
- plain_png.json, border_png.json: values in A1 and ALL2480 (2.48 million cells), A1 bordered in the second.
"""
import json
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tools"))
from hostile_files import xlsx_package  # noqa: E402

NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"


def letters(col):
    out = ""
    while col:
        col, rem = divmod(col - 1, 26)
        out = chr(65 + rem) + out
    return out


def write_json(path, sheet):
    sheet = {"id": "s1", "name": "Hoja1", **sheet}
    path.write_text(json.dumps({"version": 1, "name": path.stem, "sheets": [sheet]}, separators=(",", ":")))


def tiny_sizes(path, size):
    write_json(path, {"defaults": {"colWidth": size, "rowHeight": size},
                      "cells": {"A1": {"t": "n", "v": 1}, "XFD1048576": {"t": "n", "v": 2}}})


def rule_rows(path, last_row, last_col):
    cols = "".join(f'<col min="{first}" max="{min(first + 255, 16384)}" width="0" customWidth="1"/>'
                   for first in range(1, 16385, 256))
    corner = f"{letters(last_col)}{last_row}"
    sheet = (f'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="{NS}">'
             '<sheetFormatPr defaultRowHeight="0.75" customHeight="1" defaultColWidth="0"/>'
             f"<cols>{cols}</cols><sheetData>"
             '<row r="1"><c r="A1"><v>1</v></c></row>'
             f'<row r="{last_row}"><c r="{corner}"><v>2</v></c></row>'
             "</sheetData>"
             '<conditionalFormatting sqref="A1:XFD1048576">'
             '<cfRule type="expression" dxfId="0" priority="1"><formula>TRUE</formula></cfRule>'
             "</conditionalFormatting></worksheet>")
    styles = (f'<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="{NS}">'
              '<fonts><font><sz val="11"/><name val="Calibri"/></font></fonts>'
              '<fills><fill><patternFill patternType="none"/></fill></fills><borders><border/></borders>'
              '<cellXfs><xf fontId="0" fillId="0" borderId="0"/></cellXfs>'
              '<dxfs><dxf><fill><patternFill><bgColor rgb="FFFFC7CE"/></patternFill></fill></dxf></dxfs>'
              "</styleSheet>")
    xlsx_package(path, [sheet.encode()], parts={"xl/styles.xml": styles})


def gridlines(path, last_row, last_col):
    # A value every 100 rows and columns, so that every page prints.
    cells = {f"{letters(c)}{r}": {"t": "n", "v": r + c}
             for r in range(1, last_row + 1, 100) for c in range(1, last_col + 1, 100)}
    cells[f"{letters(last_col)}{last_row}"] = {"t": "n", "v": 0}
    write_json(path, {"defaults": {"colWidth": 5, "rowHeight": 1}, "pageSetup": {"gridlines": True},
                      "cells": cells})


def png_sheet(path, bordered):
    cells = {"A1": {"t": "n", "v": 1}, "ALL2480": {"t": "n", "v": 2}}
    sheet = {"cells": cells}
    if bordered:
        cells["A1"]["s"] = 1
        sheet["styles"] = [{}, {"border": {"top": {"style": "thin"}, "bottom": {"style": "thin"},
                                           "left": {"style": "thin"}, "right": {"style": "thin"}}}]
    write_json(path, sheet)


def main():
    out = pathlib.Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    tiny_sizes(out / "tenth_px.json", 0.1)
    tiny_sizes(out / "half_px.json", 0.5)
    # 139 columns of 5 pixels and about 1,000 rows of 1 pixel to an A4 page: 18 x 14 pages.
    rule_rows(out / "rule_rows.xlsx", 14 * 1000, 18 * 139)
    gridlines(out / "gridlines.json", 11700, 800)
    png_sheet(out / "plain_png.json", False)
    png_sheet(out / "border_png.json", True)


if __name__ == "__main__":
    main()
