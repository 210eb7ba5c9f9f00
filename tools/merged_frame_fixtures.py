#!/usr/bin/python3
"""Writes workbooks of framed merged ranges with openpyxl, storing each frame as spreadsheet programs store
it: the top side on the first row's cells, the bottom on the last row's, the left on the first column's and
the right on the last column's. Read by tests/cli/render_merged_frames_test.cpp and by the hand-run
tools/merged_frames_peer.sh, which prints them beside LibreOffice.

Usage: tools/merged_frame_fixtures.py OUTDIR

  frame_cells.xlsx   B2:J20 merged, framed in thin red cell by cell, on a landscape page (so that its columns
                     keep to one page in every program)
  frame_anchor.xlsx  the same frame on B2 alone (the way this program's own files keep it)
  frame_pages.xlsx   B2:T100 merged, framed cell by cell, over a print area A1:T100 of 5 x 7 pages: manual
                     breaks after every 4th column and every 15th row, well within a page in any program, so
                     that every program cuts the same pages whatever width it gives a column
  frame_varying.xlsx B2:D9 and F2:H9 merged and framed in thin red cell by cell, but for their right
                     sides: the right column's first four cells (D2:D5, H2:H5) hold a thick red right side,
                     the other four none; F2:H9's first cell also holds a thin red right side (B2's none);
                     landscape
"""
import os
import sys

from openpyxl import Workbook
from openpyxl.styles import Border, Side
from openpyxl.worksheet.pagebreak import Break

RED = "FFFF0000"


def side(style):
    return Side(style=style, color=RED) if style else Side()


def frame(sheet, first_row, first_col, last_row, last_col, right=lambda row: "thin", anchor_right=None):
    """Merges the range and gives each cell along its edges the sides that lie on them; `right` gives the
    right side's style per row (None for none), `anchor_right` a right side of the first cell's own. The
    sides are set after merging: openpyxl's merge gives the first cell the whole outline."""
    sheet.merge_cells(start_row=first_row, start_column=first_col, end_row=last_row, end_column=last_col)
    for row in range(first_row, last_row + 1):
        for col in range(first_col, last_col + 1):
            top = "thin" if row == first_row else None
            bottom = "thin" if row == last_row else None
            left = "thin" if col == first_col else None
            right_side = right(row) if col == last_col else None
            if row == first_row and col == first_col and anchor_right:
                right_side = anchor_right
            if top or bottom or left or right_side:
                sheet.cell(row=row, column=col).border = Border(top=side(top), bottom=side(bottom), left=side(left),
                                                                right=side(right_side))


def landscape(sheet):
    sheet.page_setup.paperSize = sheet.PAPERSIZE_A4
    sheet.page_setup.orientation = "landscape"


def main(out):
    os.makedirs(out, exist_ok=True)

    book = Workbook()
    frame(book.active, 2, 2, 20, 10)
    landscape(book.active)
    book.save(os.path.join(out, "frame_cells.xlsx"))

    book = Workbook()
    sheet = book.active
    sheet.merge_cells("B2:J20")
    sheet["B2"].border = Border(top=side("thin"), bottom=side("thin"), left=side("thin"), right=side("thin"))
    landscape(sheet)
    book.save(os.path.join(out, "frame_anchor.xlsx"))

    book = Workbook()
    sheet = book.active
    frame(sheet, 2, 2, 100, 20)
    sheet.print_area = "A1:T100"
    for col in range(4, 20, 4):
        sheet.col_breaks.append(Break(id=col))
    for row in range(15, 100, 15):
        sheet.row_breaks.append(Break(id=row))
    sheet.page_setup.paperSize = sheet.PAPERSIZE_A4
    sheet.page_setup.orientation = "portrait"
    book.save(os.path.join(out, "frame_pages.xlsx"))

    book = Workbook()
    sheet = book.active
    thick_then_none = lambda row: "thick" if row <= 5 else None
    frame(sheet, 2, 2, 9, 4, right=thick_then_none)
    frame(sheet, 2, 6, 9, 8, right=thick_then_none, anchor_right="thin")
    landscape(sheet)
    book.save(os.path.join(out, "frame_varying.xlsx"))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
