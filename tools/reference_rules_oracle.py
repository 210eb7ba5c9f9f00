#!/usr/bin/python3
"""Writes tests/data/formula/reference_rules_oracle.tsv: lookups and aggregates over single-cell
references, and comparisons of numbers that differ past the 15th significant digit, with the results
that gnumeric and LibreOffice agree on. Run by hand (needs Debian's gnumeric, LibreOffice and openpyxl):
/usr/bin/python3 tools/reference_rules_oracle.py

A small sheet holding texts that read as numbers, a boolean and the sum 0.1 + 0.2 as stored by a
program that does not round it (0.30000000000000004) is written as XLSX with one formula per row of
column H, recalculated by `ssconvert --recalc` and by LibreOffice, and read back. A formula is a case
only where both give the same answer, or where the list below names the peer to follow and says why;
other differences are listed in comments, and the rule chosen there is tested on its own. Each formula
is written in English for the peers and translated to the Spanish form for the test.
Lines: "cell<TAB>A1<TAB>number|text|boolean<TAB>value" and
"case<TAB>formula<TAB>number|boolean|text|error<TAB>value".
"""
import csv
import math
import pathlib
import subprocess
import tempfile

import openpyxl

from function_oracle_gnumeric import kind_of
from libreoffice import soffice
from spanish_form import to_spanish

OUT = pathlib.Path(__file__).resolve().parent.parent / "tests" / "data" / "formula" / "reference_rules_oracle.tsv"

NAMES = {"VLOOKUP": "BUSCARV", "HLOOKUP": "BUSCARH", "MATCH": "COINCIDIR", "LOOKUP": "BUSCAR", "INDEX": "INDICE",
         "INDIRECT": "INDIRECTO", "SUM": "SUMA", "AVERAGE": "PROMEDIO", "COUNT": "CONTAR", "COUNTA": "CONTARA",
         "MEDIAN": "MEDIANA", "MODE": "MODA", "STDEV": "DESVEST", "NPV": "VNA", "PRODUCT": "PRODUCTO",
         "SUMPRODUCT": "SUMAPRODUCTO", "LARGE": "K.ESIMO.MAYOR", "COUNTIF": "CONTAR.SI",
         "COUNTIFS": "CONTAR.SI.CONJUNTO", "AVERAGEIF": "PROMEDIO.SI", "AVERAGEIFS": "PROMEDIO.SI.CONJUNTO",
         "SUMIF": "SUMAR.SI", "SUMIFS": "SUMAR.SI.CONJUNTO", "IF": "SI", "SWITCH": "CAMBIAR",
         "TRUE": "VERDADERO", "FALSE": "FALSO"}

# (reference, value): numbers, texts that read as numbers, a boolean, a word, and the unrounded sum.
CELLS = [("A1", 10), ("A2", "x"), ("B1", "5"), ("B2", True), ("B3", 5), ("B4", 7), ("B5", "7"), ("C1", "abc"),
         ("D1", 0.1 + 0.2), ("D2", 0.3), ("E1", 1234567890123456)]

# A formula, or (formula, peer to follow where the peers differ, why).
FORMULAS = [
    # A single-cell reference as a lookup table or array.
    "VLOOKUP(10,A1,1,FALSE)", "VLOOKUP(10,A1:A1,1,FALSE)", "VLOOKUP(15,A1,1)",
    ("VLOOKUP(10,A1,2,FALSE)", "gnumeric", "a column past the table is #REF! as for any table"),
    "HLOOKUP(10,A1,1,FALSE)", "MATCH(10,A1,0)", "MATCH(15,A1)", "MATCH(5,A1)", "MATCH(\"abc\",C1,0)",
    "MATCH(\"a*\",C1,0)", "LOOKUP(10,A1)", "LOOKUP(10,A1,B3)",
    ("INDEX(A1,1,1)", "LibreOffice", "gnumeric refuses INDEX over any single cell"),
    ("INDEX(A1,0,0)+1", "LibreOffice", "gnumeric refuses INDEX over any single cell"),
    ("INDEX(A1:A1,0,0)+1", "LibreOffice", "gnumeric refuses INDEX over any single cell"),
    "MATCH(10,INDIRECT(\"A1\"),0)", "VLOOKUP(10,INDIRECT(\"A1\"),1,FALSE)",
    "AVERAGEIF(B3,5)", "AVERAGEIF(B3,5,A1)", "COUNTIFS(B3,5)", "AVERAGEIFS(B3,B3,5)", "SUMIFS(B3,B3,5)",
    "COUNTIF(B1,\"5\")",
    # Comparisons of numbers equal to 15 significant digits, by the operators and by criteria.
    "0.1+0.2=0.3", "0.1+0.2<>0.3", "0.1+0.2<0.3", "0.1+0.2<=0.3", "0.1+0.2>0.3", "0.1+0.2>=0.3",
    "0.3=0.1+0.2", "0.3<0.1+0.2", "SUM(0.1,0.2)=0.3", "D1=0.3", "D1=D2", "1/3*3=1", "1+1E-14=1", "1+1E-14>1",
    "E1=1234567890123457", "E1<1234567890123457",
    ("E1+0.5>E1", "LibreOffice", "a number with a fraction is compared at 15 digits, as SUM rounds it"),
    "IF(0.1+0.2=0.3,1,0)", "_xlfn.SWITCH(0.1+0.2,0.3,\"y\",\"n\")",
    "COUNTIF(D1,\"=0.3\")", "COUNTIF(D1,0.3)", "COUNTIF(D1:D2,0.3)", "COUNTIF(D1,\"<>0.3\")",
    "COUNTIF(D1,\">0.3\")", "COUNTIF(D1,\">=0.3\")", "COUNTIF(D1,\"<=0.3\")", "COUNTIF(D1,\"<0.3\")",
    "COUNTIF(D2,D1)", "SUMIF(D1:D2,0.3)", "MATCH(0.3,D1,0)", "MATCH(0.3,D1)", "VLOOKUP(0.3,D1:D2,1,FALSE)",
    "MATCH(D1,D2,0)",
    # Aggregates over single-cell references to texts that read as numbers, to a word and to a boolean.
    "SUM(B1)", "AVERAGE(B1)", "MAX(B1)", "MIN(B1)", "COUNT(B1)", "COUNTA(B1)",
    ("MEDIAN(B1)", "gnumeric", "no number in a reference is #NUM! as for any range"),
    ("MODE(B1,B1)", "gnumeric", "no number in a reference is #N/A as for any range"),
    "STDEV(B1,B4)", "STDEV(B1,B5)", "PRODUCT(B1)", "SUMPRODUCT(B1)",
    ("LARGE(B1,1)", "gnumeric", "no number in a reference is #NUM! as for any range"),
    "NPV(0.1,B1)", "NPV(0.1,B1,B4)", "NPV(0.1,B4,B1)", "AVERAGE(B1,B4)", "MAX(B3,B1)", "AVERAGE(C1)", "MAX(C1)",
    "MIN(C1)", "STDEV(C1,B4)", "MAX(A2)", "AVERAGE(A2)", "AVERAGE(B1:B1)", "MAX(B1:B1)",
    ("AVERAGE(B2)", "gnumeric", "a boolean in a reference is passed over as in any range"),
    ("MAX(B2)", "gnumeric", "a boolean in a reference is passed over as in any range"),
    ("COUNT(B2)", "gnumeric", "a boolean in a reference is passed over as in any range"),
    # Texts written as arguments: the peers differ with each other (and with the rule kept here).
    "MAX(\"5\")", "AVERAGE(\"5\")", "COUNT(\"5\")",
]

COLUMN = 8  # H


def same(a, b):
    if kind_of(a) == "number" and kind_of(b) == "number":
        x, y = float(a), float(b)
        return math.isclose(x, y, rel_tol=1e-12, abs_tol=1e-300)
    return a == b


def recalculated(source, work):
    gnumeric = work / "gnumeric.csv"
    subprocess.run(["ssconvert", "--recalc", str(source), str(gnumeric)], check=True, capture_output=True)
    soffice(["--convert-to", "csv", "--outdir", work / "lo", source], capture_output=True)
    columns = []
    for path in (gnumeric, work / "lo" / (source.stem + ".csv")):
        with path.open(newline="") as f:
            rows = list(csv.reader(f))
        columns.append([row[COLUMN - 1].strip() if len(row) >= COLUMN else "" for row in rows])
    return columns


def main():
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Hoja1"
    for ref, value in CELLS:
        sheet[ref] = value
    formulas = [entry if isinstance(entry, tuple) else (entry, None, None) for entry in FORMULAS]
    for i, (formula, _, _) in enumerate(formulas):
        sheet.cell(row=i + 1, column=COLUMN, value="=" + formula)
    with tempfile.TemporaryDirectory() as tmp:
        work = pathlib.Path(tmp)
        source = work / "rules.xlsx"
        book.save(source)
        gnumeric, libreoffice = recalculated(source, work)
    lines = ["# Made by tools/reference_rules_oracle.py from the answers gnumeric and LibreOffice agree on;",
             "# not edited by hand."]
    for ref, value in CELLS:
        kind = "boolean" if isinstance(value, bool) else "number" if isinstance(value, (int, float)) else "text"
        text = ("TRUE" if value else "FALSE") if kind == "boolean" else repr(value) if kind == "number" else value
        lines.append(f"cell\t{ref}\t{kind}\t{text}")
    for i, (formula, follow, reason) in enumerate(formulas):
        g = gnumeric[i] if i < len(gnumeric) else ""
        lo = libreoffice[i] if i < len(libreoffice) else ""
        spanish = to_spanish(formula.replace("_xlfn.", ""), NAMES)
        answer = g
        if not same(g, lo):
            lines.append(f"# peers differ: {spanish} gives {g} in gnumeric, {lo} in LibreOffice" +
                         (f"; following {follow}: {reason}" if follow else ""))
            if not follow:
                continue
            answer = lo if follow == "LibreOffice" else g
        lines.append(f"case\t{spanish}\t{kind_of(answer)}\t{answer}")
    OUT.parent.mkdir(parents=True, exist_ok=True)
    OUT.write_text("\n".join(lines) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
