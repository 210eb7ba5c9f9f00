#!/usr/bin/python3
"""The table-name fixtures that tests/cli/xlsx_tables_test.cpp and tools/xlsx_table_names_peer.py
share, written by openpyxl: tables whose names a save must change or must keep, and the formulas that
name them.

    nombre.xlsx   a table T1 (which reads as a cell) beside the defined names _T1 (the workbook's) and
                  _T1_2 (the sheet Otra's)
    espanol.xlsx  tables Verdadero and FALSO, which the file form allows as they are
    ingles.xlsx   a table TRUE (a logical value in the file form) beside a table VERDADERO

    /usr/bin/python3 tools/xlsx_table_names_fixture.py make DIR      writes the three files into DIR
    /usr/bin/python3 tools/xlsx_table_names_fixture.py read PATH...  prints a JSON array, one object a
        file: its tables (sheet, name), its defined names (name, sheet or null, formula) and its
        formulas (sheet!cell, formula), each sorted

EXPECTED holds, for each file, the value every formula cell has when the tables are read as the
formulas mean them: the sums of the column Cant written here.
"""
import json
import pathlib
import sys

import openpyxl
from openpyxl.workbook.defined_name import DefinedName
from openpyxl.worksheet.table import Table

# What each formula computes: the tables' columns summed by hand.
EXPECTED = {
    "nombre.xlsx": {"Datos!E1": 6, "Datos!E2": 14, "Datos!E3": 13, "Otra!A1": 101},
    "espanol.xlsx": {"Datos!E1": 10, "Datos!E2": 20, "Datos!E3": 10},
    "ingles.xlsx": {"Datos!E1": 10, "Datos!E2": 20, "Datos!E3": 10},
}


def add_table(sheet, name, column, values):
    letter = openpyxl.utils.get_column_letter(column)
    sheet.cell(row=1, column=column, value="Cant")
    for row, value in enumerate(values, start=2):
        sheet.cell(row=row, column=column, value=value)
    table = Table(displayName=name, name=name, ref="%s1:%s%d" % (letter, letter, len(values) + 1))
    table._initialise_columns()
    table.tableColumns[0].name = "Cant"
    # Set directly: openpyxl's add_table refuses some of these names, which other programs write.
    sheet.tables[name] = table


def book_with(tables, formulas):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Datos"
    for i, (name, values) in enumerate(tables):
        add_table(sheet, name, 1 + 2 * i, values)
    for cell, formula in formulas.items():
        sheet[cell] = formula
    return book


def make(folder):
    folder = pathlib.Path(folder)
    book = book_with([("T1", [1, 2, 3])], {"E1": "=SUM(T1[Cant])", "E2": "=_T1*2", "E3": "=SUM(T1[Cant])+_T1"})
    book["Datos"]["C1"] = 7
    book["Datos"]["C2"] = 100
    other = book.create_sheet("Otra")
    other["A1"] = "=_T1_2+1"
    book.defined_names.append(DefinedName("_T1", attr_text="Datos!$C$1"))
    book.defined_names.append(DefinedName("_T1_2", localSheetId=1, attr_text="Datos!$C$2"))
    book.save(folder / "nombre.xlsx")

    book_with([("Verdadero", [4, 6]), ("FALSO", [5, 15])],
              {"E1": "=SUM(Verdadero[Cant])", "E2": "=SUM(FALSO[Cant])",
               "E3": "=IF(TRUE,SUM(verdadero[Cant]),0)+FALSE"}).save(folder / "espanol.xlsx")

    book_with([("TRUE", [4, 6]), ("VERDADERO", [5, 15])],
              {"E1": "=SUM(TRUE[Cant])", "E2": "=SUM(VERDADERO[Cant])",
               "E3": "=SUM(true[Cant])*TRUE"}).save(folder / "ingles.xlsx")


def read(path):
    book = openpyxl.load_workbook(path)
    sheets = book.sheetnames
    tables = sorted([sheet.title, name] for sheet in book.worksheets for name in sheet.tables.keys())
    names = sorted([d.name, None if d.localSheetId is None else sheets[int(d.localSheetId)], d.attr_text]
                   for d in book.defined_names.definedName)
    formulas = sorted(["%s!%s" % (sheet.title, cell.coordinate), cell.value] for sheet in book.worksheets
                      for row in sheet.iter_rows() for cell in row
                      if isinstance(cell.value, str) and cell.value.startswith("="))
    return {"tables": tables, "names": names, "formulas": formulas}


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        print(json.dumps([read(path) for path in sys.argv[2:]], ensure_ascii=False))
