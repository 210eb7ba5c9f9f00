#!/usr/bin/python3
"""Hand-run checks that the sheet and workbook settings of an .xlsx file come back from brivane-cli, or
are named in the import's warnings: hidden column ranges up to the last column, sheet and workbook
protection, cell protection flags, diagonal borders, raised and lowered text, gradient fills, outline
groups, right-to-left sheets, hidden zeros, iterative calculation, header and footer margins and a table
whose name reads as a cell reference. Run from the repository root after building the test tree:

    /usr/bin/python3 tools/xlsx_settings_checks.py [WORKDIR]    (default: a fresh temporary folder)

The fixture is written by openpyxl and converted by brivane-cli to .xlsx; the result must load in
openpyxl with no warning, convert in gnumeric with nothing of its own on standard error, and be
recalculated by LibreOffice to what LibreOffice makes of the original. Needs /usr/bin/python3 with
openpyxl, ssconvert and soffice.
    BRIVANE_CLI=PATH   the program to check (default build/test/brivane-cli)
Prints one line per check; exits 1 when any fails.
"""
import json
import pathlib
import shutil
import sys
import warnings

import openpyxl
from openpyxl.styles import Border, Font, GradientFill, Protection, Side
from openpyxl.workbook.protection import WorkbookProtection
from openpyxl.worksheet.dimensions import ColumnDimension
from openpyxl.worksheet.page import PageMargins
from openpyxl.worksheet.table import Table

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from xlsx_fidelity_checks import (CLI, LO_CSV, check, csv_rows, failures, gnumeric_notes,  # noqa: E402
                                  libreoffice, peer_workdir, run)


def settings_book(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Datos"
    ws.append(["a", "b", "c"])
    ws.append([1, 0, 3])
    for letter in "ABCDEFGHIJ":
        ws.column_dimensions[letter].width = 20
    ws.column_dimensions["K"] = ColumnDimension(ws, index="K", min=11, max=16384, width=9.140625, hidden=True)
    ws.protection.sheet = True
    ws.protection.password = "secreto"
    ws.protection.formatColumns = False
    ws.sheet_view.showZeros = False
    ws["A2"].protection = Protection(locked=False, hidden=True)
    ws["B2"].border = Border(diagonal=Side(style="thin", color="FFFF0000"), diagonalUp=True, diagonalDown=True)
    ws["C2"].font = Font(vertAlign="superscript")
    ws["C1"].font = Font(vertAlign="subscript")
    ws["A3"] = "degradado"
    ws["A3"].fill = GradientFill(degree=90, stop=("FFFFFFFF", "FF4472C4"))
    ws.page_margins = PageMargins(header=0.5, footer=0.25)
    ws.add_table(Table(displayName="T1", ref="A1:C2"))
    wb.security = WorkbookProtection(lockStructure=True)
    wb.security.set_workbook_password("secreto")

    groups = wb.create_sheet("Esquema")
    groups.sheet_view.rightToLeft = True
    for row in range(1, 9):
        groups.append([row, row * 2, row * 3])
    groups.row_dimensions.group(3, 5, outline_level=1, hidden=True)
    groups.column_dimensions.group("B", "C", outline_level=1)

    cycle = wb.create_sheet("Ciclo")
    cycle["A1"] = "=IF(A1<20,A1+1,A1)"
    wb.calculation.iterate = True
    wb.calculation.iterateCount = 100
    wb.calculation.iterateDelta = 0.001
    wb.save(path)


def loads_without_warning(path):
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        return openpyxl.load_workbook(path)


def check_settings(work):
    original = work / "ajustes.xlsx"
    settings_book(original)
    ours = work / "ajustes.ours.xlsx"
    converted = run([CLI, "convert", str(original), str(ours)])
    check("settings: converts", converted.returncode == 0, converted.stderr)
    info = json.loads(run([CLI, "info", "--json", str(original)]).stdout or "{}")
    named = info.get("warnings", [])
    try:
        back = loads_without_warning(ours)
        check("settings: openpyxl loads our file without a warning", True)
    except Exception as error:  # noqa: BLE001 - any refusal or warning is the finding
        check("settings: openpyxl loads our file without a warning", False, error)
        return
    before = openpyxl.load_workbook(original)
    a, b = before["Datos"], back["Datos"]

    hidden = [(d.min, d.max) for d in b.column_dimensions.values() if d.hidden]
    check("settings: K:XFD stay hidden", hidden == [(11, 16384)], hidden)
    widths = [(d.min, d.max, d.width) for d in b.column_dimensions.values() if not d.hidden and d.width]
    check("settings: A:J stay 20 wide", widths == [(1, 10, 20)], widths)
    check("settings: the sheet's protection and its hash stay",
          (b.protection.sheet, b.protection.password, b.protection.formatColumns)
          == (True, a.protection.password, False), (b.protection.sheet, b.protection.password))
    check("settings: the structure lock and its hash stay",
          (back.security.lockStructure, back.security.workbookPassword)
          == (True, before.security.workbookPassword), back.security.workbookPassword)
    check("settings: locked and hidden cell flags stay",
          (b["A2"].protection.locked, b["A2"].protection.hidden) == (False, True), b["A2"].protection)
    check("settings: the diagonal runs both ways",
          (b["B2"].border.diagonalUp, b["B2"].border.diagonalDown, b["B2"].border.diagonal.style) == (True, True, "thin"),
          b["B2"].border)
    check("settings: superscript and subscript stay",
          (b["C2"].font.vertAlign, b["C1"].font.vertAlign) == ("superscript", "subscript"))
    fill = b["A3"].fill
    check("settings: the gradient fill stays",
          getattr(fill, "degree", None) == 90 and [s.color.rgb for s in fill.stop] == ["FFFFFFFF", "FF4472C4"], fill)
    check("settings: zeros stay hidden", b.sheet_view.showZeros is False)
    check("settings: the right-to-left sheet stays", back["Esquema"].sheet_view.rightToLeft is True)
    check("settings: iterative calculation stays",
          (back.calculation.iterate, back.calculation.iterateCount, back.calculation.iterateDelta) == (True, 100, 0.001))
    check("settings: header and footer margins stay", (b.page_margins.header, b.page_margins.footer) == (0.5, 0.25),
          (b.page_margins.header, b.page_margins.footer))
    check("settings: the table is named _T1 and the import says why",
          list(b.tables.keys()) == ["_T1"] and any('"T1"' in w and '"_T1"' in w for w in named), named)
    check("settings: outline groups are named in info --json",
          any("Esquema" in w and "grupos de filas" in w and "grupos de columnas" in w for w in named), named)
    check("settings: rows hidden in a group stay hidden",
          [r for r in range(1, 9) if back["Esquema"].row_dimensions[r].hidden] == [3, 4, 5])

    code, notes = gnumeric_notes(ours, work)
    notes -= gnumeric_notes(original, work)[1]
    check("settings: gnumeric converts it without a word of its own", code == 0 and not notes, notes)
    for name, path in (("original", original), ("ours", ours)):
        out = libreoffice(path, work, "xlsx")
        check("settings: LibreOffice reopens the %s file" % name, out is not None and out.stat().st_size > 0)
    # The third sheet alone, recalculated: the circular reference that iterates up to 20.
    cycle = {}
    for name, path in (("original", original), ("ours", ours)):
        single = work / ("ciclo-" + name + ".xlsx")
        shutil.copy(path, single)
        out = libreoffice(single, work, LO_CSV + ",false,false,3", recalc=True)
        cycle[name] = csv_rows(out)[:1] if out is not None else None
    check("settings: LibreOffice iterates the circular reference of our file to 20, as of the original",
          cycle["ours"] == cycle["original"] == [["20"]], cycle)


def main():
    work = peer_workdir(("ssconvert", "soffice"))
    if work is None:
        return 1
    check_settings(work)
    print("%d failed" % len(failures) if failures else "all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
