#!/usr/bin/python3
"""The table fixture that tests/cli/xlsx_tables_test.cpp and tools/xlsx_table_checks.py share: a sheet
whose table has a totals row (a label, functions, a custom formula), calculated columns, its column
options, a comment and a filter, written by openpyxl; and what openpyxl reads of that table in a file.

    /usr/bin/python3 tools/xlsx_table_fixture.py make PATH        writes the fixture
    /usr/bin/python3 tools/xlsx_table_fixture.py read PATH...     prints a JSON array, one table a file

Reading turns openpyxl's warnings into errors: a file it has to mend is refused.
"""
import json
import sys
import warnings

import openpyxl
from openpyxl.worksheet.filters import AutoFilter, FilterColumn, Filters
from openpyxl.worksheet.table import Table, TableColumn, TableFormula, TableStyleInfo


def table_book(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Ventas"
    ws.append(["Producto", "Cantidad", "Precio", "Importe"])
    for row, (name, quantity, price) in enumerate([("a", 2, 1.5), ("b", 3, 2.0), ("c", 1, 4.25)], start=2):
        ws.append([name, quantity, price, f"=B{row}*C{row}"])
    ws.append(["Total", "=SUBTOTAL(109,B2:B4)", "=SUBTOTAL(101,C2:C4)", "=SUBTOTAL(109,D2:D4)/2"])
    columns = [TableColumn(id=i + 1, name=ws.cell(1, i + 1).value) for i in range(4)]
    columns[0].totalsRowLabel = "Total"
    columns[1].totalsRowFunction = "sum"
    columns[2].totalsRowFunction = "average"
    columns[2].calculatedColumnFormula = TableFormula(attr_text="Ventas[[#This Row],[Cantidad]]>1", array=True)
    columns[3].totalsRowFunction = "custom"
    columns[3].totalsRowFormula = TableFormula(attr_text="SUBTOTAL(109,Ventas[Importe])/2")
    columns[3].calculatedColumnFormula = TableFormula(
        attr_text="Ventas[[#This Row],[Cantidad]]*Ventas[[#This Row],[Precio]]")
    table = Table(displayName="Ventas", ref="A1:D5", totalsRowCount=1, comment="del año", tableColumns=columns)
    table.tableStyleInfo = TableStyleInfo(name="TableStyleMedium7", showFirstColumn=True, showLastColumn=True,
                                          showRowStripes=False, showColumnStripes=True)
    table.autoFilter = AutoFilter(ref="A1:D4", filterColumn=[FilterColumn(colId=1, filters=Filters(filter=["3"]))])
    ws.add_table(table)
    wb.save(path)


def formula(f):
    return None if f is None else [f.attr_text, bool(f.array)]


def table_read(path):
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        t = openpyxl.load_workbook(path)["Ventas"].tables["Ventas"]
    s = t.tableStyleInfo
    return {"ref": t.ref, "totalsRowCount": t.totalsRowCount, "comment": t.comment,
            "style": [s.name, s.showFirstColumn, s.showLastColumn, s.showRowStripes, s.showColumnStripes],
            "columns": [[c.name, c.totalsRowLabel, c.totalsRowFunction, formula(c.totalsRowFormula),
                         formula(c.calculatedColumnFormula)] for c in t.tableColumns],
            "filter": [[c.colId, list(c.filters.filter)] for c in t.autoFilter.filterColumn]}


if __name__ == "__main__":
    if sys.argv[1] == "make":
        table_book(sys.argv[2])
    else:
        print(json.dumps([table_read(path) for path in sys.argv[2:]]))
