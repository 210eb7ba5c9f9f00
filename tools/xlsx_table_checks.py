#!/usr/bin/python3
"""Hand-run check that a table with a totals row (a label, functions, a custom formula), calculated
columns, its column options, a comment and a filter comes back from brivane-cli whole, and that the
file written opens in the peers. Run from the repository root after building the test tree:

    /usr/bin/python3 tools/xlsx_table_checks.py [WORKDIR]    (default: a fresh temporary folder)

The fixture is written by openpyxl and converted by brivane-cli to .xlsx, straight and through a
workbook JSON document. Each result must load in openpyxl with no warning and read the table as
openpyxl reads it in the original, convert in gnumeric with nothing on standard error that the
original does not give, and convert in LibreOffice to the CSV that LibreOffice makes of the original.
Needs /usr/bin/python3 with openpyxl, ssconvert and soffice.
    BRIVANE_CLI=PATH   the program to check (default build/test/brivane-cli)
Prints one line per check; exits 1 when any fails.
"""
import pathlib
import shutil
import sys
import tempfile
import warnings

import openpyxl
from openpyxl.worksheet.filters import AutoFilter, FilterColumn, Filters
from openpyxl.worksheet.table import Table, TableColumn, TableFormula, TableStyleInfo

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from xlsx_fidelity_checks import CLI, LO_CSV, check, csv_rows, failures, gnumeric_notes, libreoffice, run  # noqa: E402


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


def main():
    work = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(tempfile.mkdtemp())
    work.mkdir(parents=True, exist_ok=True)
    for tool in ("ssconvert", "soffice"):
        if shutil.which(tool) is None:
            print("missing: " + tool)
            return 1
    original = work / "tabla.xlsx"
    table_book(original)
    expected = table_read(original)
    document = work / "tabla.json"
    results = {"straight": work / "tabla.ours.xlsx", "through JSON": work / "tabla.json.ours.xlsx"}
    for source, target in ((original, results["straight"]), (original, document), (document, results["through JSON"])):
        converted = run([CLI, "convert", str(source), str(target)])
        check(source.name + " -> " + target.name + ": converts", converted.returncode == 0, converted.stderr)
    peer_csv = csv_rows(libreoffice(original, work, LO_CSV))
    original_notes = gnumeric_notes(original, work)[1]
    for label, ours in results.items():
        try:
            read = table_read(ours)
            check(label + ": openpyxl reads the table as in the original", read == expected, (read, expected))
        except Exception as error:  # noqa: BLE001 - any refusal is the finding
            check(label + ": openpyxl loads it", False, error)
        code, notes = gnumeric_notes(ours, work)
        check(label + ": gnumeric converts it without a word of its own", code == 0 and not notes - original_notes, notes)
        lo = libreoffice(ours, work, LO_CSV)
        check(label + ": LibreOffice opens it and shows what it shows of the original",
              lo is not None and csv_rows(lo) == peer_csv, lo and csv_rows(lo))
    print("%d failed" % len(failures) if failures else "all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
