#!/usr/bin/python3
"""The fixtures of tables named alone in formulas (FILAS(Ventas) reads the table's data rows) whose
tables a save or a read must rename, shared by tests/cli/xlsx_tables_test.cpp and
tools/xlsx_table_renames_peer.py:

    r2c2.json   workbook JSON: a table R2C2 (which reads as a cell in the other notation) and a table whose
                name of 300 letters the file form cuts, each named alone and before "["
    t1.json     workbook JSON: tables T1 (which reads as a cell) and _T1, which the save names _T1 and
                _T1_2; a table Precio beside a defined name Precio, which holds the word alone; the cell T1
                read as a cell; a defined name and a validation that name _T1 alone
    stock.xlsx  as LibreOffice writes them: a defined name Stock of Hoja1 only (localSheetId) and a table
                Stock on Hoja2, which the read names Stock_2; tables T1 and _T1 on Hoja2, which the read
                names _T1 and _T1_2. Each formula holds the value it has in the file.

    /usr/bin/python3 tools/xlsx_table_alone_fixture.py make DIR      writes the three files into DIR
    /usr/bin/python3 tools/xlsx_table_alone_fixture.py read PATH...  prints a JSON array, one object a
        file: its tables (sheet, name), its defined names (name, sheet or null, formula), its formula
        cells (sheet!cell, formula, value stored) and its validations' formulas, each sorted

EXPECTED holds each formula cell's value, worked out by hand from the cells written here; the formulas
must keep them after the save or the read, in the program and in LibreOffice recomputing the file.
"""
import json
import pathlib
import sys
import zipfile

import openpyxl

LONG = "Tabla" + "x" * 295  # 300 letters; the file form holds 255

EXPECTED = {
    # R2C2: Cant 100, 200. The long table: Cant 1, 2.
    "r2c2": {"Hoja1!C1": 2, "Hoja1!C2": 300, "Hoja1!C3": 300, "Hoja1!C4": 2, "Hoja1!C5": 3},
    # T1: Cant 1, 2, 3; _T1: Cant 10, 20, 30, 40; the cell T1 holds 5; Precio the name is 7, the table
    # Cant 8, 9.
    "t1": {"Hoja1!E1": 4, "Hoja1!E2": 100, "Hoja1!E3": 6, "Hoja1!E4": 10, "Hoja1!E5": 4, "Hoja1!E6": 14,
           "Hoja1!E7": 17},
    # Hoja1: A1:A3 hold 1, 2, 4 (the defined name Stock). Hoja2: Stock holds x 100, y 250; T1 Cant 1, 2;
    # _T1 Cant 10, 20, 30; the cell T1 holds 5.
    "stock": {"Hoja1!C1": 7, "Hoja1!C2": 3, "Hoja2!D1": 2, "Hoja2!D2": 350, "Hoja2!D3": 250, "Hoja2!D4": 3,
              "Hoja2!D5": 10, "Hoja2!D6": 3},
}


def column_table(cells, table_id, name, column, values, first_row=1):
    """A one-column table Cant at `column`, its values below the header."""
    cells["%s%d" % (column, first_row)] = {"t": "s", "v": "Cant"}
    for row, value in enumerate(values, start=first_row + 1):
        cells["%s%d" % (column, row)] = {"t": "n", "v": value}
    return {"id": table_id, "name": name, "range": "%s%d:%s%d" % (column, first_row, column, first_row + len(values))}


def formula_cells(cells, sheet, formulas, expected):
    for cell, formula in formulas.items():
        cells[cell] = {"t": "n", "v": expected[sheet + "!" + cell], "f": formula}


def r2c2_document():
    cells = {}
    tables = [column_table(cells, "t1", "R2C2", "A", [100, 200]), column_table(cells, "t2", LONG, "B", [1, 2])]
    formula_cells(cells, "Hoja1", {"C1": "=FILAS(R2C2)", "C2": "=SUMA(R2C2)", "C3": "=SUMA(R2C2[Cant])",
                                   "C4": "=FILAS(%s)" % LONG, "C5": "=SUMA(%s[Cant])" % LONG}, EXPECTED["r2c2"])
    return {"sheets": [{"id": "s1", "name": "Hoja1", "cells": cells, "tables": tables}]}


def t1_document():
    cells = {"T1": {"t": "n", "v": 5}}
    tables = [column_table(cells, "t1", "T1", "A", [1, 2, 3]), column_table(cells, "t2", "_T1", "C", [10, 20, 30, 40]),
              column_table(cells, "t3", "Precio", "G", [8, 9])]
    formula_cells(cells, "Hoja1", {"E1": "=FILAS(_T1)", "E2": "=SUMA(_t1)", "E3": "=SUMA(T1[Cant])", "E4": "=T1*2",
                                   "E5": "=Filas", "E6": "=Precio*2", "E7": "=SUMA(Precio[Cant])"}, EXPECTED["t1"])
    return {"definedNames": {"Filas": "=FILAS(_T1)", "Precio": "=7"},
            "sheets": [{"id": "s1", "name": "Hoja1", "cells": cells, "tables": tables,
                        "dataValidations": [{"ranges": ["H1"], "rule": {"type": "whole", "operator": "lessOrEqual",
                                                                        "v1": "=FILAS(_T1)"}}]}]}


MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
RELS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PACKAGE_RELS = "http://schemas.openxmlformats.org/package/2006/relationships"


def cell_xml(ref, value):
    if isinstance(value, tuple):  # a formula and the value the file holds for it
        return '<c r="%s"><f>%s</f><v>%s</v></c>' % (ref, value[0].replace("&", "&amp;").replace('"', "&quot;"), value[1])
    if isinstance(value, str):
        return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, value)
    return '<c r="%s"><v>%s</v></c>' % (ref, value)


def sheet_xml(cells, tables):
    rows = {}
    for ref, value in cells.items():
        row = int("".join(ch for ch in ref if ch.isdigit()))
        rows.setdefault(row, []).append((ref, value))
    data = ""
    for row in sorted(rows):
        ordered = sorted(rows[row], key=lambda item: (len(item[0].rstrip("0123456789")), item[0]))
        data += '<row r="%d">%s</row>' % (row, "".join(cell_xml(ref, value) for ref, value in ordered))
    parts = "".join('<tablePart r:id="rId%d"/>' % (i + 1) for i in range(tables))
    table_parts = '<tableParts count="%d">%s</tableParts>' % (tables, parts) if tables else ""
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<worksheet xmlns="%s" xmlns:r="%s"><sheetData>%s</sheetData>%s'
            '</worksheet>' % (MAIN, RELS, data, table_parts))


def table_xml(number, name, ref, columns):
    cols = "".join('<tableColumn id="%d" name="%s"/>' % (i + 1, c) for i, c in enumerate(columns))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<table xmlns="%s" id="%d" name="%s" displayName="%s" ref="%s" '
            'headerRowCount="1" totalsRowCount="0"><autoFilter ref="%s"/><tableColumns count="%d">%s</tableColumns>'
            '<tableStyleInfo name="TableStyleMedium2" showFirstColumn="0" showLastColumn="0" showRowStripes="1" '
            'showColumnStripes="0"/></table>' % (MAIN, number, name, name, ref, ref, len(columns), cols))


def stock_package(path):
    expected = EXPECTED["stock"]
    hoja1 = {"A1": 1, "A2": 2, "A3": 4, "C1": ("SUM(Stock)", expected["Hoja1!C1"]),
             "C2": ("ROWS(Stock)", expected["Hoja1!C2"])}
    hoja2 = {"A1": "Producto", "B1": "Cant", "A2": "x", "B2": 100, "A3": "y", "B3": 250,
             "F1": "Cant", "F2": 1, "F3": 2, "H1": "Cant", "H2": 10, "H3": 20, "H4": 30, "T1": 5,
             "D1": ("ROWS(Stock)", expected["Hoja2!D1"]), "D2": ("SUM(Stock)", expected["Hoja2!D2"]),
             "D3": ('VLOOKUP("y",Stock,2,FALSE())', expected["Hoja2!D3"]),
             "D4": ("ROWS(_T1)", expected["Hoja2!D4"]), "D5": ("T1*2", expected["Hoja2!D5"]),
             "D6": ("SUM(T1[Cant])", expected["Hoja2!D6"])}
    sheet_type = RELS + "/worksheet"
    parts = {
        "[Content_Types].xml":
            '<?xml version="1.0" encoding="UTF-8"?>\n<Types xmlns="http://schemas.openxmlformats.org/package/2006/'
            'content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.'
            'relationships+xml"/><Default Extension="xml" ContentType="application/xml"/>'
            '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.'
            'spreadsheetml.sheet.main+xml"/>'
            + "".join('<Override PartName="/xl/worksheets/sheet%d.xml" ContentType="application/vnd.openxmlformats-'
                      'officedocument.spreadsheetml.worksheet+xml"/>' % n for n in (1, 2))
            + "".join('<Override PartName="/xl/tables/table%d.xml" ContentType="application/vnd.openxmlformats-'
                      'officedocument.spreadsheetml.table+xml"/>' % n for n in (1, 2, 3))
            + "</Types>",
        "_rels/.rels":
            '<?xml version="1.0" encoding="UTF-8"?>\n<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/'
            'officeDocument" Target="xl/workbook.xml"/></Relationships>' % (PACKAGE_RELS, RELS),
        "xl/workbook.xml":
            '<?xml version="1.0" encoding="UTF-8"?>\n<workbook xmlns="%s" xmlns:r="%s"><sheets>'
            '<sheet name="Hoja1" sheetId="1" state="visible" r:id="rId1"/>'
            '<sheet name="Hoja2" sheetId="2" state="visible" r:id="rId2"/></sheets><definedNames>'
            '<definedName function="false" hidden="false" localSheetId="0" name="Stock" vbProcedure="false">'
            'Hoja1!$A$1:$A$3</definedName></definedNames><calcPr iterateCount="100" refMode="A1" iterate="false" '
            'iterateDelta="0.001"/></workbook>' % (MAIN, RELS),
        "xl/_rels/workbook.xml.rels":
            '<?xml version="1.0" encoding="UTF-8"?>\n<Relationships xmlns="%s">'
            '<Relationship Id="rId1" Type="%s" Target="worksheets/sheet1.xml"/>'
            '<Relationship Id="rId2" Type="%s" Target="worksheets/sheet2.xml"/></Relationships>'
            % (PACKAGE_RELS, sheet_type, sheet_type),
        "xl/worksheets/sheet1.xml": sheet_xml(hoja1, 0),
        "xl/worksheets/sheet2.xml": sheet_xml(hoja2, 3),
        "xl/worksheets/_rels/sheet2.xml.rels":
            '<?xml version="1.0" encoding="UTF-8"?>\n<Relationships xmlns="%s">' % PACKAGE_RELS
            + "".join('<Relationship Id="rId%d" Type="%s/table" Target="../tables/table%d.xml"/>' % (n, RELS, n)
                      for n in (1, 2, 3))
            + "</Relationships>",
        "xl/tables/table1.xml": table_xml(1, "Stock", "A1:B3", ["Producto", "Cant"]),
        "xl/tables/table2.xml": table_xml(2, "T1", "F1:F3", ["Cant"]),
        "xl/tables/table3.xml": table_xml(3, "_T1", "H1:H4", ["Cant"]),
    }
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as package:
        for name, text in parts.items():
            package.writestr(name, text)


def make(folder):
    folder = pathlib.Path(folder)
    (folder / "r2c2.json").write_text(json.dumps(r2c2_document(), ensure_ascii=False))
    (folder / "t1.json").write_text(json.dumps(t1_document(), ensure_ascii=False))
    stock_package(folder / "stock.xlsx")


def read(path):
    book = openpyxl.load_workbook(path)
    values = openpyxl.load_workbook(path, data_only=True)
    sheets = book.sheetnames
    tables = sorted([sheet.title, name] for sheet in book.worksheets for name in sheet.tables.keys())
    names = sorted([d.name, None if d.localSheetId is None else sheets[int(d.localSheetId)], d.attr_text]
                   for d in book.defined_names.definedName)
    formulas = sorted(["%s!%s" % (sheet.title, cell.coordinate), cell.value,
                       values[sheet.title][cell.coordinate].value]
                      for sheet in book.worksheets for row in sheet.iter_rows() for cell in row
                      if isinstance(cell.value, str) and cell.value.startswith("="))
    validations = sorted(v.formula1 for sheet in book.worksheets for v in sheet.data_validations.dataValidation)
    return {"tables": tables, "names": names, "formulas": formulas, "validations": validations}


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        print(json.dumps([read(path) for path in sys.argv[2:]], ensure_ascii=False))
