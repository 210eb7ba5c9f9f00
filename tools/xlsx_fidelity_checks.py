#!/usr/bin/python3
"""Hand-run checks that .xlsx files made by other programs come back from brivane-cli as they went:
1904 times, array formulas, references to other workbooks, the import's kept or named drops, TEXTO's
format texts, and print settings. Run from the repository root after building the test tree:

    /usr/bin/python3 tools/xlsx_fidelity_checks.py [WORKDIR [CHECK...]]    (default: a fresh temporary folder,
                                                                    every check; a CHECK is a function name)

Each fixture is written here by openpyxl (or, where openpyxl cannot, as hand-written XML), converted
by brivane-cli to .xlsx, and the result must load in openpyxl, exceljs and SheetJS, convert in
gnumeric (nothing on its standard error) and LibreOffice, and hold, cell by cell through openpyxl,
what the original held. The values are checked against LibreOffice and gnumeric recalculating our
file. Needs /usr/bin/python3 with openpyxl, ssconvert, soffice, pdfinfo and pdftotext, and node with
exceljs and xlsx (SheetJS) found through NODE_PATH (npm install exceljs xlsx in a scratch folder).
    BRIVANE_CLI=PATH   the program to check (default build/test/brivane-cli)
Prints one line per check; exits 1 when any fails.
"""
import csv
import datetime
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import zipfile

import openpyxl
from openpyxl.formatting.rule import ColorScaleRule, Rule
from openpyxl.styles import Font, PatternFill
from openpyxl.styles.differential import DifferentialStyle
from openpyxl.styles.numbers import NumberFormat
from openpyxl.utils.datetime import CALENDAR_MAC_1904
from openpyxl.worksheet.datavalidation import DataValidation
from openpyxl.worksheet.pagebreak import Break
from openpyxl.worksheet.table import Table

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from libreoffice import soffice  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parent.parent
CLI = os.environ.get("BRIVANE_CLI", str(ROOT / "build/test/brivane-cli"))
failures = []


def check(name, ok, detail=""):
    print(("ok    " if ok else "FAIL  ") + name + ("" if ok else "  " + str(detail)))
    if not ok:
        failures.append(name)


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, timeout=600, **kw)


def peer_workdir(tools):
    """The folder named by the first argument (default: a fresh temporary one), made; None, with a line
    naming it, when one of the tools is missing."""
    work = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(tempfile.mkdtemp())
    work.mkdir(parents=True, exist_ok=True)
    for tool in tools:
        if shutil.which(tool) is None:
            print("missing: " + tool)
            return None
    return work


# ---------------------------------------------------------------- fixtures

def times_1904(path):
    wb = openpyxl.Workbook()
    wb.epoch = CALENDAR_MAC_1904
    ws = wb.active
    ws.title = "Horas"
    ws["A1"], ws["A1"].number_format = 1.25, "[h]:mm"               # 30 hours
    ws["A2"], ws["A2"].number_format = 0.7708333333333334, "h:mm"   # 18:30
    ws["A3"], ws["A3"].number_format = datetime.date(2024, 3, 1), "dd/mm/yyyy"
    ws["A4"] = "=A2*24"
    wb.save(path)


def arrays(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    for row, (a, b) in enumerate([(10, 100), (20, 50), (30, 60), (40, 40)], start=2):
        ws.cell(row, 1, a)
        ws.cell(row, 2, b)
    # openpyxl 3.0 keeps an array formula's range beside the cell.
    ws["D2"] = "=SUM(A2:A5*B2:B5)"
    ws.formula_attributes["D2"] = {"t": "array", "ref": "D2"}
    ws["E2"] = "=A2:A5*2"
    ws.formula_attributes["E2"] = {"t": "array", "ref": "E2:E5"}
    wb.save(path)


def other_workbooks(path):
    # openpyxl keeps no external links of its own: the package is written by hand, as Excel writes it.
    main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    pkg = "http://schemas.openxmlformats.org/package/2006/relationships"
    parts = {
        "[Content_Types].xml": '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/'
        'package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.'
        'relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" '
        'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override '
        'PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.'
        'worksheet+xml"/><Override PartName="/xl/externalLinks/externalLink1.xml" ContentType="application/vnd.'
        'openxmlformats-officedocument.spreadsheetml.externalLink+xml"/></Types>',
        "_rels/.rels": f'<Relationships xmlns="{pkg}"><Relationship Id="rId1" Type="{rel}/officeDocument" '
        'Target="xl/workbook.xml"/></Relationships>',
        "xl/workbook.xml": f'<workbook xmlns="{main}" xmlns:r="{rel}"><sheets><sheet name="Hoja1" sheetId="1" '
        'r:id="rId1"/></sheets><externalReferences><externalReference r:id="rId2"/></externalReferences>'
        '<definedNames><definedName name="Fuera">[1]Hoja1!$A$1</definedName></definedNames></workbook>',
        "xl/_rels/workbook.xml.rels": f'<Relationships xmlns="{pkg}"><Relationship Id="rId1" Type="{rel}/worksheet" '
        f'Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="{rel}/externalLink" '
        'Target="externalLinks/externalLink1.xml"/></Relationships>',
        "xl/worksheets/sheet1.xml": f'<worksheet xmlns="{main}"><sheetData><row r="1"><c r="A1"><f>[1]Hoja1!A1*2</f>'
        '<v>10</v></c><c r="B1"><f>SUM([1]Hoja1!A1:A3)</f><v>6</v></c><c r="C1"><f>A1+B1</f><v>16</v></c></row>'
        '</sheetData></worksheet>',
        "xl/externalLinks/externalLink1.xml": f'<externalLink xmlns="{main}" xmlns:r="{rel}"><externalBook r:id="rId1">'
        '<sheetNames><sheetName val="Hoja1"/></sheetNames><sheetDataSet><sheetData sheetId="0"><row r="1"><cell r="A1">'
        '<v>5</v></cell></row></sheetData></sheetDataSet></externalBook></externalLink>',
        "xl/externalLinks/_rels/externalLink1.xml.rels": f'<Relationships xmlns="{pkg}"><Relationship Id="rId1" '
        f'Type="{rel}/externalLinkPath" Target="otro.xlsx" TargetMode="External"/></Relationships>',
    }
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts.items():
            z.writestr(name, text)


def rewrite_part(path, name, change):
    with zipfile.ZipFile(path) as z:
        parts = {info.filename: z.read(info.filename) for info in z.infolist()}
    parts[name] = change(parts[name].decode("utf-8")).encode("utf-8")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for part, data in parts.items():
            z.writestr(part, data)


def drops(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Datos"
    ws["A1"] = "Hola mundo"  # made a text of two formats below: this openpyxl writes no runs
    ws["A2"] = "trama"
    ws["A2"].fill = PatternFill("gray125", fgColor="FFFF0000", bgColor="FFFFFF00")
    ws["A3"] = "rejilla"
    ws["A3"].fill = PatternFill("lightGrid", fgColor="FF0000FF")
    ws["A4"] = "doble"
    ws["A4"].font = Font(underline="double")
    ws["A5"] = "contable"
    ws["A5"].font = Font(underline="singleAccounting")
    for row in range(6, 12):
        ws.cell(row, 1, row)
    ws.row_dimensions[7].hidden = True
    ws.row_dimensions[8].hidden = True
    validation = DataValidation(showInputMessage=True, promptTitle="Aviso", prompt="Solo enteros")
    validation.add("B1")
    ws.add_data_validation(validation)
    ws["D1"], ws["E1"], ws["D2"], ws["E2"] = "Nombre", "Importe", "a", 1
    ws.add_table(Table(displayName="SinEstilo", ref="D1:E2"))
    ws.conditional_formatting.add("A6:A11", ColorScaleRule(start_type="min", start_color="FFF8696B", mid_type="percentile",
                                                           mid_value=50, mid_color="FFFFEB84", end_type="max",
                                                           end_color="FF63BE7B"))
    percent = DifferentialStyle(numFmt=NumberFormat(numFmtId=164, formatCode="0.0%"))
    ws.conditional_formatting.add("A6:A11", Rule(type="cellIs", operator="greaterThan", formula=["8"], dxf=percent))
    wb.save(path)
    rewrite_part(path, "xl/worksheets/sheet1.xml", lambda text: text.replace(
        "<is><t>Hola mundo</t></is>", '<is><r><rPr><b/></rPr><t>Hola</t></r><r><t xml:space="preserve"> mundo</t></r></is>'))


def print_settings(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Datos"
    ws.append(["Informe de ventas", "", ""])
    ws.append(["Código", "Producto", "Importe"])
    for n in range(1, 249):
        ws.append(["C%03d" % n, "fila %d" % (n + 2), n * 10])
    ws.print_title_rows = "1:2"
    ws.print_title_cols = "A:A"
    ws.page_setup.paperSize = ws.PAPERSIZE_A3
    ws.row_breaks.append(Break(id=30))
    other = wb.create_sheet("Ajuste")
    for row in range(1, 200):
        other.append(["a%d" % row, row])
    other.sheet_properties.pageSetUpPr.fitToPage = True
    other.page_setup.fitToWidth = 1
    other.page_setup.fitToHeight = 1
    other.print_options.horizontalCentered = True
    other.print_options.headings = True
    wb.save(path)
    # Excel and XlsxWriter write the title columns first; this openpyxl writes the rows first.
    rewrite_part(path, "xl/workbook.xml",
                 lambda text: text.replace("'Datos'!1:2,'Datos'!A:A", "'Datos'!$A:$A,'Datos'!$1:$2"))


def array_values(path):
    # An array formula with the value its writer computed, as Excel writes it; openpyxl writes none.
    wb = openpyxl.Workbook()
    ws = wb.active
    for row in range(2, 6):
        ws.cell(row, 1, row - 1)
        ws.cell(row, 2, 11)
    ws["D2"] = "=SUM(A2:A5*B2:B5)"
    ws.formula_attributes["D2"] = {"t": "array", "ref": "D2"}
    ws["E2"] = "=D2*2"
    wb.save(path)
    rewrite_part(path, "xl/worksheets/sheet1.xml", lambda text: text.replace(
        "SUM(A2:A5*B2:B5)</f><v></v>", "SUM(A2:A5*B2:B5)</f><v>110</v>").replace(
        "SUM(A2:A5*B2:B5)</f><v/>", "SUM(A2:A5*B2:B5)</f><v>110</v>").replace(
        "D2*2</f><v></v>", "D2*2</f><v>220</v>").replace("D2*2</f><v/>", "D2*2</f><v>220</v>"))


def renamed_sheets_document(path):
    # "A/B" cannot be a sheet's name in the file; "A_B" can, and INDIRECTO texts and names reach both.
    summary = {"A1": {"t": "s", "f": "=INDIRECTO(\"'A_B'!A2\")"}, "A2": {"t": "n", "f": "='A/B'!A2"},
               "A3": {"t": "n", "f": "=A_B!A2"}, "A4": {"t": "n", "f": "=Total"}, "A5": {"t": "n", "f": "=Otro"},
               "A6": {"t": "n", "f": "=INDIRECTO(\"A_B!A2\")+'A/B'!A2"}}
    doc = {"version": 1, "name": "hojas", "definedNames": {"Total": "='A/B'!$A$2", "Otro": "='A_B'!$A$2*2"},
           "sheets": [{"id": "s3", "name": "Resumen", "cells": summary},
                      {"id": "s1", "name": "A/B", "cells": {"A2": {"t": "n", "v": 602}}},
                      {"id": "s2", "name": "A_B", "cells": {"A2": {"t": "n", "v": 702}}}]}
    path.write_text(json.dumps(doc), encoding="utf-8")


def empty_text_document(path):
    cells = {"A1": {"t": "s", "v": ""}, "B1": {"t": "b", "f": "=ESBLANCO(A1)"}, "C1": {"t": "n", "f": "=CONTARA(A1:A2)"},
             "D1": {"t": "b", "f": "=ESTEXTO(A1)"}}
    doc = {"version": 1, "name": "vacio", "sheets": [{"id": "s1", "name": "Hoja1", "cells": cells}]}
    path.write_text(json.dumps(doc), encoding="utf-8")


def letter_formats(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws["A1"], ws["A1"].number_format = 0.75, "hh:mm:ss a"
    ws["B2"] = 5
    ws["C1"] = '=TEXT(B2,"0 a")'
    wb.save(path)


def lacking_functions(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    for row, value in enumerate((3, 1, 3), start=1):
        ws.cell(row, 1, value)
    ws["B1"] = "=_xlfn._xlws.SORT(A1:A3)"
    ws["C1"] = "=_xlfn.UNIQUE(A1:A3)"
    ws["D1"] = "=ROWS(_xlfn.UNIQUE(A1:A3))+_xlfn._xlws.SORT(A1)"
    wb.save(path)


def texto_document(path):
    codes = ["Estándar", "#.##0,", "[Rojo]0,00", "0,0 kg", "0,0 \\k\\g", "dd \\de mm \\de aaaa", "#.##0,00"]
    cells = {"A1": {"t": "n", "v": 1234567.891}, "A2": {"t": "d", "v": 45352}}
    for i, code in enumerate(codes, start=1):
        quoted = code.replace('"', '""')
        cells["B%d" % i] = {"t": "s", "f": '=TEXTO(A1;"%s")' % quoted}
        cells["C%d" % i] = {"t": "s", "f": '=TEXTO(A2;"%s")' % quoted}
    doc = {"version": 1, "name": "texto", "sheets": [{"id": "s1", "name": "Hoja1", "cells": cells}]}
    path.write_text(json.dumps(doc), encoding="utf-8")


# ---------------------------------------------------------------- readers of our files

def gnumeric_notes(path, work):
    result = run(["ssconvert", str(path), str(work / (path.stem + ".gnumeric.csv"))])
    return result.returncode, {line.strip() for line in result.stderr.splitlines() if line.strip()}


def loads_everywhere(name, ours, work, original=None):
    try:
        openpyxl.load_workbook(ours)
        check(name + ": openpyxl loads it", True)
    except Exception as error:  # noqa: BLE001 - any refusal is the finding
        check(name + ": openpyxl loads it", False, error)
    script = ("const ExcelJS=require('exceljs');const XLSX=require('xlsx');"
              "(async()=>{const w=new ExcelJS.Workbook();await w.xlsx.readFile(process.argv[1]);"
              "XLSX.readFile(process.argv[1]);console.log('ok')})().catch(e=>{console.log(String(e));process.exit(1)})")
    node = run(["node", "-e", script, str(ours)])
    check(name + ": exceljs and SheetJS load it", node.returncode == 0, node.stdout + node.stderr)
    # What gnumeric says of the original too (features it lacks, such as colour scales) is not ours.
    code, notes = gnumeric_notes(ours, work)
    if original is not None:
        notes -= gnumeric_notes(original, work)[1]
    check(name + ": gnumeric converts it without a word of its own", code == 0 and not notes, notes)


# CSV of the cells as LibreOffice shows them (its own formats otherwise), ";"-free: comma, quote, UTF-8.
LO_CSV = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true"


def libreoffice(ours, work, fmt, recalc=False):
    out = work / ("lo-" + ours.stem + "-" + fmt.split(":")[0])
    # Recalculating on loading, LibreOffice's values of our files are its own rather than those we stored.
    soffice(["--convert-to", fmt, "--outdir", out, ours], recalc=recalc, capture_output=True, text=True, timeout=600,
            check=False)
    found = list(out.glob("*"))
    return found[0] if found else None


def csv_rows(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.reader(f))


def ours_of(original, work, warnings_too=True):
    ours = work / (original.stem + ".ours.xlsx")
    converted = run([CLI, "convert", str(original), str(ours)])
    check(original.name + ": converts", converted.returncode == 0, converted.stderr)
    info = json.loads(run([CLI, "info", "--json", str(original)]).stdout or "{}") if warnings_too else {}
    return ours, info.get("warnings", [])


def eval_cells(path, *items):
    result = run([CLI, "eval", str(path), *items])
    return [line.strip() for line in result.stdout.splitlines()]  # one shown value a line


# ---------------------------------------------------------------- checks

def check_1904(work):
    original = work / "times1904.xlsx"
    times_1904(original)
    ours, warnings = ours_of(original, work)
    loads_everywhere("1904", ours, work, original)
    check("1904: the import says the workbook used the 1904 system", any("1904" in w for w in warnings), warnings)
    shown = run([CLI, "eval", str(original), "A1", "A2", "A3", "A4"]).stdout
    check("1904: 30 hours read 30:00, 18:30 times 24 is 18,5, the date stays",
          all(text in shown for text in ("30:00", "18:30", "01/03/2024", "18,5")), shown)
    rows = csv_rows(libreoffice(ours, work, LO_CSV, recalc=True))
    check("1904: LibreOffice reads our file as 30:00, 18:30, 01/03/2024, 18.5",
          [r[0] for r in rows[:4]] == ["30:00", "18:30", "01/03/2024", "18.5"], rows[:4])


def check_arrays(work):
    original = work / "arrays.xlsx"
    arrays(original)
    ours, _ = ours_of(original, work)
    loads_everywhere("arrays", ours, work, original)
    attributes = openpyxl.load_workbook(ours).active.formula_attributes
    check("arrays: the array ranges come back",
          attributes.get("D2") == {"t": "array", "ref": "D2"} and attributes.get("E2") == {"t": "array", "ref": "E2:E5"},
          attributes)
    rows = csv_rows(libreoffice(ours, work, LO_CSV, recalc=True))
    check("arrays: LibreOffice computes 5400 and 20..80 from our file",
          rows[1][3] == "5400" and [r[4] for r in rows[1:5]] == ["20", "40", "60", "80"], rows[:5])
    recalc = work / "arrays.gnumeric.recalc.csv"
    run(["ssconvert", "--recalc", str(ours), str(recalc)])
    rows = [row for row in csv_rows(recalc) if any(row)]  # gnumeric leaves out the empty first row
    check("arrays: gnumeric computes 5400 and 20..80 from our file",
          rows[0][3] == "5400" and [r[4] for r in rows[:4]] == ["20", "40", "60", "80"], rows[:5])


def check_other_workbooks(work):
    original = work / "otros_libros.xlsx"
    other_workbooks(original)
    ours, warnings = ours_of(original, work)
    loads_everywhere("other workbooks", ours, work, original)
    sheet = zipfile.ZipFile(ours).read("xl/worksheets/sheet1.xml").decode()
    names = zipfile.ZipFile(ours).read("xl/workbook.xml").decode()
    check("other workbooks: no reference to them is written", "[1]" not in sheet and "[1]" not in names)
    rows = csv_rows(libreoffice(ours, work, LO_CSV, recalc=True))
    check("other workbooks: the cached values stand and recalculate", rows[0] == ["10", "6", "16"], rows)
    check("other workbooks: the warning says the cells keep their values",
          any("conservan el último valor" in w for w in warnings), warnings)


def check_drops(work):
    original = work / "drops.xlsx"
    drops(original)
    ours, warnings = ours_of(original, work)
    loads_everywhere("drops", ours, work, original)
    a = openpyxl.load_workbook(original)["Datos"]
    b = openpyxl.load_workbook(ours)["Datos"]
    def colour(c):  # an automatic colour however it is written
        return c.rgb if c is not None and c.type == "rgb" and c.rgb != "00000000" else "auto"

    for ref in ("A2", "A3"):
        fa, fb = a[ref].fill, b[ref].fill
        pa = (fa.patternType, colour(fa.fgColor), colour(fa.bgColor))
        pb = (fb.patternType, colour(fb.fgColor), colour(fb.bgColor))
        check("drops: the pattern fill of %s comes back" % ref, pa == pb, (pa, pb))
    check("drops: double and accounting underlines come back",
          (b["A4"].font.underline, b["A5"].font.underline) == ("double", "singleAccounting"),
          (b["A4"].font.underline, b["A5"].font.underline))
    check("drops: hidden rows come back", [r for r in range(1, 12) if b.row_dimensions[r].hidden] == [7, 8])
    check("drops: the values come back", [c.value for c in b["A"]][:6] == ["Hola mundo", "trama", "rejilla", "doble",
                                                                           "contable", 6])
    table = b.tables["SinEstilo"]
    check("drops: a table without a style stays without one",
          table.tableStyleInfo is None or table.tableStyleInfo.name is None, table.tableStyleInfo)
    check("drops: the table's cells take no style", b["D2"].fill.patternType is None, b["D2"].fill)
    scale = [r for rules in b.conditional_formatting for r in rules.rules if r.type == "colorScale"]
    check("drops: a colour scale's percentile comes back",
          scale and [v.type for v in scale[0].colorScale.cfvo] == ["min", "percentile", "max"], scale)
    for text in ("texto enriquecido", "fuente predeterminada", "Formatos de número de reglas",
                 "solo muestran un mensaje de entrada"):
        check("drops: named: " + text, any(text in w for w in warnings), warnings)


def document_converted(stem, make, label, work):
    """A workbook document made by `make`, and our .xlsx of it, checked as every reader takes it."""
    document = work / (stem + ".json")
    make(document)
    ours = work / (stem + ".xlsx")
    check(label + ": converts", run([CLI, "convert", str(document), str(ours)]).returncode == 0)
    loads_everywhere(label, ours, work)
    return document, ours


def check_texto(work):
    document, ours = document_converted("texto", texto_document, "TEXTO", work)
    mine = json.loads(run([CLI, "recalc", str(document), "--out", str(work / "texto.values.json")]).returncode == 0
                      and (work / "texto.values.json").read_text(encoding="utf-8"))
    cells = mine["sheets"][0]["cells"]

    def swapped(text):  # the peers' en-US separators as ours
        return text.replace(",", "\0").replace(".", ",").replace("\0", ".")

    recalc = work / "texto.gnumeric.csv"
    run(["ssconvert", "--recalc", str(ours), str(recalc)])
    peers = {"LibreOffice": csv_rows(libreoffice(ours, work, LO_CSV, recalc=True)), "gnumeric": csv_rows(recalc)}
    for peer, rows in peers.items():
        for i, row in enumerate(rows[:7], start=1):
            for col, letter in ((1, "B"), (2, "C")):
                ours_text = cells["%s%d" % (letter, i)]["v"]
                check("TEXTO: %s shows %s%d as we do" % (peer, letter, i), swapped(row[col]) == ours_text,
                      (row[col], ours_text))


def check_print(work):
    original = work / "impresion.xlsx"
    print_settings(original)
    names = zipfile.ZipFile(original).read("xl/workbook.xml").decode()
    check("print: the title columns come first", "'Datos'!$A:$A,'Datos'!$1:$2" in names, names)
    ours, warnings = ours_of(original, work)
    loads_everywhere("print", ours, work, original)
    pdf = work / "impresion.pdf"
    rendered = run([CLI, "render", str(original), str(pdf), "--sheet", "Datos"])
    check("print: renders", rendered.returncode == 0, rendered.stderr)
    info = run(["pdfinfo", str(pdf)]).stdout
    check("print: the A3 sheet prints on A3", "841.89 x 1190.55 pts" in info, info)
    pages = int(next(line.split()[-1] for line in info.splitlines() if line.startswith("Pages:")))
    first = run(["pdftotext", "-f", "1", "-l", "1", "-layout", str(pdf), "-"]).stdout
    check("print: the manual break ends page 1 after row 30", "fila 30" in first and "fila 31" not in first)
    for page in range(2, min(pages, 4) + 1):
        text = run(["pdftotext", "-f", str(page), "-l", str(page), str(pdf), "-"]).stdout
        check("print: title rows repeat on page %d" % page, "Informe de ventas" in text and "Producto" in text)
    check("print: at least four pages", pages >= 4, pages)
    lo_pdf = libreoffice(ours, work, "pdf")
    lo_info = run(["pdfinfo", str(lo_pdf)]).stdout
    check("print: LibreOffice prints our file on A3", "841.89 x 1190.55 pts" in lo_info or "841.9 x 1190.6" in lo_info,
          lo_info)
    text = run(["pdftotext", "-f", "2", "-l", "2", str(lo_pdf), "-"]).stdout
    check("print: LibreOffice repeats our title rows", "Informe de ventas" in text and "Producto" in text)
    named = [w for w in warnings if "ajustes de impresión" in w]
    check("print: info --json names what is left out of each sheet",
          any("columnas repetidas A:A" in w for w in named)
          and any("ajuste a 1 página de alto" in w and "centrado horizontal" in w and "encabezados" in w for w in named),
          named)


def recalculated_by_peers(ours, work):
    """The first sheet's rows as LibreOffice and gnumeric compute them from our file."""
    recalc = work / (ours.stem + ".gnumeric.recalc.csv")
    run(["ssconvert", "--recalc", str(ours), str(recalc)])
    return {"LibreOffice": csv_rows(libreoffice(ours, work, LO_CSV, recalc=True)), "gnumeric": csv_rows(recalc)}


def check_array_values(work):
    original = work / "array_values.xlsx"
    array_values(original)
    check("array values: the fixture holds 110", "<v>110</v>" in zipfile.ZipFile(original).read(
        "xl/worksheets/sheet1.xml").decode())
    ours, warnings = ours_of(original, work)
    recalculated = work / "array_values.recalc.xlsx"
    done = run([CLI, "recalc", str(original), "--out", str(recalculated)])
    check("array values: recalc saves", done.returncode == 0, done.stderr)
    for name, path in (("convert", ours), ("recalc", recalculated)):
        loads_everywhere("array values " + name, path, work, original)
        sheet = openpyxl.load_workbook(path, data_only=True).active
        check("array values: openpyxl data_only reads 110 and 220 after " + name,
              (sheet["D2"].value, sheet["E2"].value) == (110, 220), (sheet["D2"].value, sheet["E2"].value))
    shown = eval_cells(original, "D2", "E2")
    check("array values: eval shows 110 and 220", shown == ["110", "220"], shown)
    check("array values: the warning says they are kept, not recalculated",
          any("matriz conservadas" in w and "sin recalcular" in w for w in warnings), warnings)


def check_renamed_sheets(work):
    document = work / "hojas.json"
    renamed_sheets_document(document)
    ours = work / "hojas.xlsx"
    done = run([CLI, "recalc", str(document), "--out", str(ours)])
    check("renamed sheets: recalc saves", done.returncode == 0, done.stderr)
    check("renamed sheets: the warning names A/B and its new name",
          '"A/B" se guarda como "A_B_2"' in done.stderr and "INDIRECTO" in done.stderr, done.stderr)
    loads_everywhere("renamed sheets", ours, work)
    names = openpyxl.load_workbook(ours).sheetnames
    check("renamed sheets: the valid A_B keeps its name", names == ["Resumen", "A_B_2", "A_B"], names)
    expected = ["702", "602", "702", "602", "1404", "1304"]
    mine = eval_cells(document, *["A%d" % row for row in range(1, 7)])
    check("renamed sheets: the original's values", mine == expected, mine)
    back = eval_cells(ours, *["A%d" % row for row in range(1, 7)])
    check("renamed sheets: our file recalculates to the same values", back == expected, back)
    for peer, rows in recalculated_by_peers(ours, work).items():
        found = [row[0] if row else "" for row in rows[:6]]
        check("renamed sheets: %s computes the same values from our file" % peer, found == expected, found)


def check_empty_text(work):
    _, ours = document_converted("vacio", empty_text_document, "empty text", work)
    value = openpyxl.load_workbook(ours).active["A1"].value
    check("empty text: openpyxl reads an empty text, not an empty cell", value == "", repr(value))
    check("empty text: ESBLANCO is FALSO after our own round trip",
          eval_cells(ours, "B1", "C1", "D1") == ["FALSO", "1", "VERDADERO"], eval_cells(ours, "B1", "C1", "D1"))
    # LibreOffice is not asked: it reads an empty text that no formula gives as a blank cell, in every
    # form a file can hold it (a shared string, an inline string or "str"), Excel's own files too.
    recalc = work / "vacio.gnumeric.recalc.csv"
    run(["ssconvert", "--recalc", str(ours), str(recalc)])
    rows = csv_rows(recalc)
    check("empty text: gnumeric computes FALSE, 1, TRUE from our file",
          rows and [c.upper() for c in rows[0][1:4]] == ["FALSE", "1", "TRUE"], rows[:1])


def check_letter_formats(work):
    original = work / "letras.xlsx"
    letter_formats(original)
    ours, _ = ours_of(original, work)
    loads_everywhere("letter formats", ours, work, original)
    sheet = openpyxl.load_workbook(ours).active
    check("letter formats: the letter of hh:mm:ss a stays a letter",
          sheet["A1"].number_format in ("hh:mm:ss a", "hh:mm:ss \\a"), sheet["A1"].number_format)
    check("letter formats: TEXT's 0 a stays a letter",
          sheet["C1"].value in ('=TEXT(B2,"0 a")', '=TEXT(B2,"0 \\a")'), sheet["C1"].value)
    before = recalculated_by_peers(original, work)
    after = recalculated_by_peers(ours, work)
    for peer in before:
        shown = (after[peer][0][0], after[peer][0][2]) if after[peer] else None
        check("letter formats: %s shows 18:00:00 a and 5 a from our file as from the original" % peer,
              before[peer] and shown == (before[peer][0][0], before[peer][0][2]) and shown[1] == "5 a",
              (before[peer][:1], after[peer][:1]))
    shown = eval_cells(original, "A1", "C1")
    check("letter formats: we show 18:00:00 a and 5 a", shown == ["18:00:00 a", "5 a"], shown)


def check_lacking_functions(work):
    original = work / "faltan.xlsx"
    lacking_functions(original)
    info = json.loads(run([CLI, "info", "--json", str(original)]).stdout or "{}")
    unknown = [w for w in info.get("warnings", []) if w.startswith("Función desconocida")]
    check("lacking functions: one warning for SORT and one for UNIQUE",
          unknown == ['Función desconocida "SORT": la fórmula se conserva pero dará #NAME? al recalcular',
                      'Función desconocida "UNIQUE": la fórmula se conserva pero dará #NAME? al recalcular'], unknown)


def main():
    work = peer_workdir(("ssconvert", "soffice", "pdfinfo", "pdftotext", "node"))
    if work is None:
        return 1
    steps = (check_1904, check_arrays, check_other_workbooks, check_drops, check_texto, check_print,
             check_array_values, check_renamed_sheets, check_empty_text, check_letter_formats, check_lacking_functions)
    chosen = sys.argv[2:]  # names of steps, such as check_empty_text: only those
    for step in steps:
        if not chosen or step.__name__ in chosen:
            step(work)
    print("%d failed" % len(failures) if failures else "all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
