#!/usr/bin/python3
"""Hand-run checks that values and formats at the edges of the file form come back from brivane-cli as
other programs read them: numbers past the double's range, ISO-dated cells (before 1900, times alone,
fractions of a second, years past 9999), the number formats files name by id alone, and names reached
through a quoted sheet that the save renames. Run from the repository root after building the test tree:

    /usr/bin/python3 tools/xlsx_value_checks.py [WORKDIR [CHECK...]]

It uses the helpers and needs of tools/xlsx_fidelity_checks.py (openpyxl, LibreOffice, gnumeric, node with
exceljs and xlsx). Prints one line per check; exits 1 when any fails.
"""
import datetime
import json
import pathlib
import re
import sys
import zipfile

import openpyxl
from openpyxl.styles.numbers import BUILTIN_FORMATS

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import xlsx_fidelity_checks as fidelity  # noqa: E402
from xlsx_fidelity_checks import CLI, LO_CSV, check, csv_rows, libreoffice, loads_everywhere, ours_of, run  # noqa: E402

# The cells as LibreOffice holds them, unformatted.
LO_RAW_CSV = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false"
BUILTIN_IDS = [14, 22, 5, 6, 7, 8, 41, 42, 43, 44]


def edge_numbers(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws["A1"] = -sys.float_info.max  # openpyxl writes -1.797693134862316e+308, past the double's range
    ws["A2"] = sys.float_info.max
    ws["A3"] = 5
    wb.save(path)
    fidelity.rewrite_part(path, "xl/worksheets/sheet1.xml", lambda text: text.replace("<v>5</v>", "<v>1e309</v>"))


def iso_dates(path):
    wb = openpyxl.Workbook()
    wb.iso_dates = True
    ws = wb.active
    ws["A1"] = datetime.date(1850, 7, 14)
    ws["A2"] = datetime.time(10, 10, 10)
    ws["A3"] = datetime.date(2024, 1, 1)  # made 10000-01-01 below: openpyxl writes no such year
    ws["A4"] = datetime.time(12, 0, 0, 750000)
    wb.save(path)
    # Without the formats openpyxl gives them, as other writers leave dated cells: General.
    fidelity.rewrite_part(path, "xl/worksheets/sheet1.xml", lambda text: re.sub(
        r'(<c r="A\d") s="\d+"', r"\1", text.replace("2024-01-01", "10000-01-01")))


def builtin_formats(path):
    # openpyxl writes a built-in format's code as its id alone, as Excel does.
    wb = openpyxl.Workbook()
    ws = wb.active
    for row, number in enumerate(BUILTIN_IDS, start=1):
        for col, value in ((1, 1234.5), (2, -1234.5), (3, 0)):
            ws.cell(row, col, value).number_format = BUILTIN_FORMATS[number]
    wb.save(path)


def quoted_name_document(path):
    doc = {"version": 1, "name": "nombres", "definedNames": {"ViaLoc": "='Ventas 1/2'!Loc*2"},
           "sheets": [{"id": "s2", "name": "Resumen", "cells": {"A1": {"t": "n", "f": "='Ventas 1/2'!Loc+0", "v": 10},
                                                                 "A2": {"t": "n", "f": "=ViaLoc", "v": 20}}},
                      {"id": "s1", "name": "Ventas 1/2", "definedNames": {"Loc": "='Ventas 1/2'!$A$1"},
                       "cells": {"A1": {"t": "n", "v": 10}}}]}
    path.write_text(json.dumps(doc), encoding="utf-8")


def xf_ids(path):
    """The numFmtId of each cell's format in the first sheet, by address."""
    package = zipfile.ZipFile(path)
    xfs = re.findall(r'<xf numFmtId="(\d+)"', package.read("xl/styles.xml").decode().split("<cellXfs")[1])
    part = package.read("xl/worksheets/sheet1.xml").decode()
    return {ref: int(xfs[int(s)]) for ref, s in re.findall(r'<c r="([A-Z]+\d+)" s="(\d+)"', part)}


def check_edge_numbers(work):
    original = work / "bordes.xlsx"
    edge_numbers(original)
    ours, warnings = ours_of(original, work)
    loads_everywhere("edge numbers", ours, work, original)
    sheet = openpyxl.load_workbook(ours).active
    values = [sheet["A%d" % row].value for row in range(1, 4)]
    top = sys.float_info.max
    check("edge numbers: openpyxl reads the lowest and largest doubles from our file", values == [-top, top, top], values)
    check("edge numbers: the warning names the cells", any("A1, A2, A3" in w for w in warnings), warnings)
    rows = csv_rows(libreoffice(ours, work, LO_RAW_CSV))
    found = [row[0] for row in rows[:3]]
    check("edge numbers: LibreOffice reads numbers, not infinities", all("INF" not in v and v for v in found), found)


def check_iso_dates(work):
    original = work / "fechas.xlsx"
    iso_dates(original)
    part = zipfile.ZipFile(original).read("xl/worksheets/sheet1.xml").decode()
    check("ISO dates: the fixture holds t=\"d\" cells", part.count('t="d"') == 4, part)
    ours, warnings = ours_of(original, work)
    loads_everywhere("ISO dates", ours, work)
    sheet = openpyxl.load_workbook(ours).active
    values = [sheet["A%d" % row].value for row in range(1, 5)]
    expected = [datetime.datetime(1850, 7, 14), datetime.time(10, 10, 10), "10000-01-01", datetime.time(12, 0, 0, 750000)]
    check("ISO dates: openpyxl reads the day, the times and the text", values == expected, values)
    check("ISO dates: the warning names the year past 9999", any("A3" in w and "9999" in w for w in warnings), warnings)
    shown = [row[0] for row in csv_rows(libreoffice(ours, work, LO_CSV))[:4]]
    check("ISO dates: LibreOffice shows 14/07/1850, the times and the text",
          shown == ["14/07/1850", "10:10:10", "10000-01-01", "12:00:00.750"], shown)
    mine = fidelity.eval_cells(original, "A1", "A2", "A4")
    # A date before 1900 shows as "#####", as the 1900 date system shows it.
    check("ISO dates: we show them as LibreOffice does", mine == ["#####", "10:10:10", "12:00:00,750"], mine)


def check_builtin_formats(work):
    original = work / "formatos.xlsx"
    builtin_formats(original)
    ids = xf_ids(original)
    check("built-in formats: the fixture names them by id",
          [ids.get("A%d" % (i + 1)) for i in range(len(BUILTIN_IDS))] == BUILTIN_IDS, ids)
    ours, _ = ours_of(original, work)
    loads_everywhere("built-in formats", ours, work, original)
    ids = xf_ids(ours)
    check("built-in formats: each id is written again",
          [ids.get("A%d" % (i + 1)) for i in range(len(BUILTIN_IDS))] == BUILTIN_IDS, ids)
    before = csv_rows(libreoffice(original, work, LO_CSV))
    after = csv_rows(libreoffice(ours, work, LO_CSV))
    for i, number in enumerate(BUILTIN_IDS):
        check("built-in formats: LibreOffice shows id %d as it showed the original's" % number,
              before[i] == after[i] and after[i][0] != "1234.5", (before[i], after[i]))
    back = work / "formatos.json"
    run([CLI, "convert", str(ours), str(back)])
    again = work / "formatos.again.xlsx"
    run([CLI, "convert", str(back), str(again)])
    ids = xf_ids(again)
    check("built-in formats: the ids pass through a workbook document",
          [ids.get("A%d" % (i + 1)) for i in range(len(BUILTIN_IDS))] == BUILTIN_IDS, ids)


def check_quoted_names(work):
    document, ours = fidelity.document_converted("nombres", quoted_name_document, "quoted names", work)
    book = openpyxl.load_workbook(ours)
    formula = book["Resumen"]["A1"].value
    check("quoted names: the reference follows the renamed sheet", formula == "='Ventas 1_2'!Loc+0", formula)
    names = {n.name: n.attr_text for n in book.defined_names.definedName}
    check("quoted names: the workbook's name follows it too", names.get("ViaLoc") == "'Ventas 1_2'!Loc*2", names)
    for peer, rows in fidelity.recalculated_by_peers(ours, work).items():
        found = [row[0] if row else "" for row in rows[:2]]
        check("quoted names: %s computes 10 and 20 from our file" % peer, found == ["10", "20"], found)


def main():
    work = fidelity.peer_workdir(("ssconvert", "soffice", "node"))
    if work is None:
        return 1
    steps = (check_edge_numbers, check_iso_dates, check_builtin_formats, check_quoted_names)
    chosen = sys.argv[2:]
    for step in steps:
        if not chosen or step.__name__ in chosen:
            step(work)
    print("%d failed" % len(fidelity.failures) if fidelity.failures else "all passed")
    return 1 if fidelity.failures else 0


if __name__ == "__main__":
    sys.exit(main())
