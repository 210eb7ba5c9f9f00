#!/usr/bin/env python3
"""Writes tests/data/formula/range_extent_oracle.tsv: formulas over huge rectangles, whole columns and
whole rows of nearly empty sheets, and LOOKUP over a table without a result vector, with the results
LibreOffice gives for them.

Run by hand (needs LibreOffice; gnumeric's ssconvert is used as a second opinion when installed):
    python3 tools/range_extent_oracle.py
Three data sheets hold a few cells each: Uno (A1=5, A2=7), Dos (A1:A3 = 1, 2, 3 and B1 = "x") and Tres
(cells in the far corners of A1:XFD1048576). The formulas sit on a fourth sheet, Calculo, one per row
of column A, so no formula lies inside a rectangle it reads. The workbook is written as a minimal .xlsx
without cached results, recalculated by `soffice --convert-to csv` (with its own profile) and read
back. A case where gnumeric answers differently is reported and left out.
Lines: "cell<TAB>Sheet!A1<TAB>number|text<TAB>value" and
"case<TAB>formula<TAB>number|text|boolean|error<TAB>value".
"""
import csv
import pathlib
import re
import shutil
import subprocess
import tempfile
import zipfile

from libreoffice import soffice
from spanish_form import to_spanish

OUT = pathlib.Path(__file__).resolve().parent.parent / "tests" / "data" / "formula" / "range_extent_oracle.tsv"

NAMES = {"COUNT": "CONTAR", "COUNTA": "CONTARA", "COUNTBLANK": "CONTAR.BLANCO", "COUNTIF": "CONTAR.SI",
         "COUNTIFS": "CONTAR.SI.CONJUNTO", "SUMIF": "SUMAR.SI", "SUMIFS": "SUMAR.SI.CONJUNTO", "SUM": "SUMA",
         "AVERAGE": "PROMEDIO", "AVERAGEIF": "PROMEDIO.SI", "MAX": "MAX", "MIN": "MIN", "SUBTOTAL": "SUBTOTALES",
         "SUMPRODUCT": "SUMAPRODUCTO", "MATCH": "COINCIDIR", "VLOOKUP": "BUSCARV", "HLOOKUP": "BUSCARH",
         "LOOKUP": "BUSCAR", "INDEX": "INDICE", "ROWS": "FILAS", "COLUMNS": "COLUMNAS", "ROW": "FILA",
         "COLUMN": "COLUMNA", "OFFSET": "DESREF", "MEDIAN": "MEDIANA", "LARGE": "K.ESIMO.MAYOR", "AND": "Y",
         "OR": "O", "TRUE": "VERDADERO", "FALSE": "FALSO"}

CELLS = [
    ("Uno", "A1", 5), ("Uno", "A2", 7),
    ("Dos", "A1", 1), ("Dos", "A2", 2), ("Dos", "A3", 3), ("Dos", "B1", "x"),
    ("Tres", "A1", 1), ("Tres", "E1048575", 2), ("Tres", "XFD1", 3), ("Tres", "A1048576", 4),
]

FORMULAS = [
    # A rectangle far larger than what the sheet holds, stopping short of the last row.
    "COUNT(Uno!A1:E1048575)", "COUNTA(Uno!A1:E1048575)", "COUNTBLANK(Uno!A1:E1048575)",
    "COUNTIF(Uno!A1:E1048575,\">5\")", "COUNTIF(Uno!A1:E1048575,\"<>5\")", "SUMIF(Uno!A1:E1048575,\">5\")",
    "SUM(Uno!A1:E1048575)", "AVERAGE(Uno!A1:E1048575)", "MAX(Uno!A1:E1048575)", "MIN(Uno!A1:E1048575)",
    "SUM(Uno!A1:E1048575,1)", "MEDIAN(Uno!A1:E1048575)", "LARGE(Uno!A1:E1048575,2)",
    "AND(Uno!A1:E1048575)", "SUBTOTAL(9,Uno!A1:E1048575)", "SUBTOTAL(2,Uno!A1:E1048575)",
    "SUBTOTAL(3,Uno!A1:E1048575)", "SUMPRODUCT(Uno!A1:A1048575,Uno!A1:A1048575)",
    "SUMPRODUCT(Uno!A1:B1048575,Uno!B1:C1048575)", "AVERAGEIF(Uno!A1:E1048575,\">0\")",
    "COUNTIFS(Uno!A1:A1048575,\">0\",Uno!B1:B1048575,\"\")", "SUMIFS(Uno!A1:A1048575,Uno!B1:B1048575,\"\")",
    "MATCH(7,Uno!A1:A1048575,0)", "VLOOKUP(7,Uno!A1:B1048575,1,FALSE)", "VLOOKUP(7,Uno!A1:B1048575,2,FALSE)",
    "LOOKUP(6,Uno!A1:A1048575)", "INDEX(Uno!A1:E1048575,2,1)", "ROWS(Uno!A1:E1048575)",
    # Whole columns and rows keep their full size.
    "ROWS(Dos!A:A)", "COLUMNS(Dos!1:1)", "COUNTBLANK(Dos!A:A)", "INDEX(Dos!A:A,10)", "COUNTA(Dos!A:A)",
    "ROWS(Dos!A2:A1048576)", "COLUMNS(Dos!A:C)", "ROWS(Dos!1:3)", "COUNTBLANK(Dos!1:1)", "MATCH(3,Dos!A:A,0)",
    "COUNTIF(Dos!A:A,\"<>2\")", "COUNTIF(Dos!A:B,\"x\")", "ROWS(INDEX(Dos!A:B,0,2))", "COLUMNS(INDEX(Dos!1:2,1,0))",
    "ROWS(OFFSET(Dos!A:A,0,1))", "SUMPRODUCT(Dos!A:A,Dos!A:A)",
    "HLOOKUP(\"x\",Dos!1:1,1,FALSE)", "VLOOKUP(3,Dos!A:B,1,FALSE)", "SUMIF(Dos!A:A,\">1\")",
    "SUMIF(Dos!B:B,\"\",Dos!A:A)", "COUNTIFS(Dos!A:A,\"\",Dos!B:B,\"\")",
    # Cells in the far corners of the sheet.
    "COUNT(Tres!A1:XFD1048576)", "SUM(Tres!A1:XFD1048576)", "COUNTBLANK(Tres!A:E)", "MATCH(2,Tres!E:E,0)",
    "MATCH(4,Tres!A:A,0)", "COUNTIF(Tres!1:1,\">1\")", "SUMIF(Tres!A:A,\"\",Tres!E:E)",
    "COUNTIFS(Tres!A:A,\"\",Tres!E:E,\"\")", "SUMPRODUCT(Tres!A:A,Tres!E:E)", "MAX(Tres!A:XFD)",
    "INDEX(Tres!A:XFD,1048575,5)", "SUBTOTAL(9,Tres!A:XFD)", "MATCH(3,Tres!1:1,0)", "COUNTIF(Tres!A:A,\"\")",
    "HLOOKUP(3,Tres!1:2,2,FALSE)",
    # LOOKUP over a table without a result vector.
    "LOOKUP(3,{1,2,3;\"a\",\"b\",\"c\"})", "LOOKUP(2,{1,10;2,20;3,30})", "LOOKUP(2.5,{1,2,3,4;5,6,7,8;9,10,11,12})",
    "LOOKUP(7,{1,2;3,4;5,6;7,8})",
]


def column_number(letters):
    n = 0
    for ch in letters:
        n = n * 26 + ord(ch) - 64
    return n


def xml_text(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def cell_xml(a1, value):
    if isinstance(value, str):
        return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (a1, xml_text(value))
    return '<c r="%s"><v>%r</v></c>' % (a1, value)


def sheet_xml(cells):
    rows = {}
    for a1, xml in cells:
        m = re.match(r"([A-Z]+)(\d+)$", a1)
        rows.setdefault(int(m.group(2)), []).append((column_number(m.group(1)), xml))
    body = "".join('<row r="%d">%s</row>' % (r, "".join(x for _, x in sorted(cs))) for r, cs in sorted(rows.items()))
    return ('<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
            '<sheetData>%s</sheetData></worksheet>' % body)


def write_xlsx(path, sheets):
    ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    overrides = "".join('<Override PartName="/xl/worksheets/sheet%d.xml" ContentType="application/'
                        'vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>' % (i + 1)
                        for i in range(len(sheets)))
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/>'
                   '<Override PartName="/xl/workbook.xml" ContentType="application/'
                   'vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>%s</Types>' % overrides)
        z.writestr("_rels/.rels", '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/'
                   'package/2006/relationships"><Relationship Id="r1" Type="%s/officeDocument" '
                   'Target="xl/workbook.xml"/></Relationships>' % rel)
        z.writestr("xl/workbook.xml", '<?xml version="1.0"?><workbook %s xmlns:r="%s"><sheets>%s</sheets></workbook>' % (
            ns, rel, "".join('<sheet name="%s" sheetId="%d" r:id="r%d"/>' % (name, i + 1, i + 1)
                             for i, (name, _) in enumerate(sheets))))
        z.writestr("xl/_rels/workbook.xml.rels", '<?xml version="1.0"?><Relationships xmlns="http://schemas.'
                   'openxmlformats.org/package/2006/relationships">%s</Relationships>' % "".join(
                       '<Relationship Id="r%d" Type="%s/worksheet" Target="worksheets/sheet%d.xml"/>' % (i + 1, rel, i + 1)
                       for i in range(len(sheets))))
        for i, (_, cells) in enumerate(sheets):
            z.writestr("xl/worksheets/sheet%d.xml" % (i + 1), sheet_xml(cells))


def results_libreoffice(xlsx, work):
    soffice(["--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,false,false,false,false,1",
             "--outdir", work / "office", xlsx], capture_output=True)
    written = sorted((work / "office").glob("*.csv"))
    if not written:
        raise SystemExit("LibreOffice wrote no CSV")
    with open(written[0], newline="") as f:
        return [row[0] if row else "" for row in csv.reader(f)]


def results_gnumeric(xlsx, work):
    if shutil.which("ssconvert") is None:
        return None
    out = work / "gnumeric.csv"
    subprocess.run(["ssconvert", "--recalc", "--export-options=sheet=Calculo", str(xlsx), str(out)],
                   check=True, capture_output=True)
    with open(out, newline="") as f:
        return [row[0] if row else "" for row in csv.reader(f)]


def kind_of(text):
    if text in ("TRUE", "FALSE"):
        return "boolean", text
    if text.startswith("#"):
        return "error", {"#N/A": "#N/A", "Err:502": "#NUM!"}.get(text, text)
    try:
        return "number", repr(float(text))
    except ValueError:
        return "text", text


def main():
    data = {}
    for sheet, a1, value in CELLS:
        data.setdefault(sheet, []).append((a1, cell_xml(a1, value)))
    formulas = [("A%d" % (i + 1), '<c r="A%d"><f>%s</f></c>' % (i + 1, xml_text(f))) for i, f in enumerate(FORMULAS)]
    sheets = [("Calculo", formulas)] + [(name, data[name]) for name in ("Uno", "Dos", "Tres")]
    with tempfile.TemporaryDirectory() as tmp:
        work = pathlib.Path(tmp)
        xlsx = work / "extent.xlsx"
        write_xlsx(xlsx, sheets)
        office = results_libreoffice(xlsx, work)
        gnumeric = results_gnumeric(xlsx, work)
    lines = ["# Made by tools/range_extent_oracle.py from LibreOffice's results; not edited by hand."]
    for sheet, a1, value in CELLS:
        lines.append("cell\t%s!%s\t%s\t%s" % (sheet, a1, "text" if isinstance(value, str) else "number", value))
    for i, formula in enumerate(FORMULAS):
        got = office[i] if i < len(office) else ""
        if gnumeric is not None and i < len(gnumeric) and kind_of(gnumeric[i]) != kind_of(got):
            print("left out, gnumeric differs: %s: LibreOffice %r, gnumeric %r" % (formula, got, gnumeric[i]))
            continue
        kind, value = kind_of(got)
        lines.append("case\t%s\t%s\t%s" % (to_spanish(formula, NAMES), kind, value))
    OUT.write_text("\n".join(lines) + "\n")
    print("wrote", OUT)


if __name__ == "__main__":
    main()
