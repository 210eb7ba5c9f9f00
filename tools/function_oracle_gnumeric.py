#!/usr/bin/env python3
"""Writes tests/data/formula/function_oracle.tsv: a sample of math, logical, conditional-aggregate and
information formulas with the results Gnumeric gives (ssconvert --recalc), which a test compares with
ours. Run by hand (needs Debian's gnumeric): python3 tools/function_oracle_gnumeric.py

The formulas (English form) go into a CSV beside a small data block; the table holds the data block,
then each formula in the Spanish form with Gnumeric's answer. Cases with a note differ from Gnumeric
on purpose (the engine rounds to 15 significant digits and keeps its own rules for some corner cases,
tested in the function tests instead): they are listed in the table's comments, not compared.
Lines: "cell<TAB>A1<TAB>number|text<TAB>value" and "case<TAB>formula<TAB>number|boolean|text|error<TAB>value".
"""

import csv
import pathlib
import re
import subprocess
import tempfile

from spanish_form import to_spanish

OUT = pathlib.Path(__file__).resolve().parent.parent / "tests" / "data" / "formula" / "function_oracle.tsv"

# Data block: A1:A4 = 1..4, B1:B3 = 10, 20, 30, D1:D3 = abc, x, a; C7 stays empty.
DATA = {
    (1, 1): "1", (2, 1): "2", (3, 1): "3", (4, 1): "4",
    (1, 2): "10", (2, 2): "20", (3, 2): "30",
    (1, 4): "abc", (2, 4): "x", (3, 4): "a",
}

# Spanish names of the functions used below, and of the two boolean words.
NAMES = {
    "SUM": "SUMA", "PRODUCT": "PRODUCTO", "SUMSQ": "SUMA.CUADRADOS", "SUMPRODUCT": "SUMAPRODUCTO",
    "ROUND": "REDONDEAR", "ROUNDUP": "REDONDEAR.MAS", "ROUNDDOWN": "REDONDEAR.MENOS", "TRUNC": "TRUNCAR",
    "INT": "ENTERO", "MROUND": "REDOND.MULT", "MOD": "RESIDUO", "QUOTIENT": "COCIENTE", "POWER": "POTENCIA",
    "SQRT": "RAIZ", "GCD": "M.C.D", "LCM": "M.C.M", "LOG": "LOG", "LOG10": "LOG10", "LN": "LN", "EXP": "EXP",
    "ATAN2": "ATAN2", "ASIN": "ASENO", "SIN": "SENO", "TAN": "TAN", "IF": "SI", "AND": "Y", "OR": "O",
    "XOR": "XO", "NOT": "NO", "IFERROR": "SI.ERROR", "IFNA": "SI.ND", "IFS": "SI.CONJUNTO", "SWITCH": "CAMBIAR",
    "NA": "NOD", "SUMIF": "SUMAR.SI", "SUMIFS": "SUMAR.SI.CONJUNTO", "COUNTIF": "CONTAR.SI",
    "COUNTIFS": "CONTAR.SI.CONJUNTO", "AVERAGEIF": "PROMEDIO.SI", "AVERAGEIFS": "PROMEDIO.SI.CONJUNTO",
    "SUBTOTAL": "SUBTOTALES", "ISERR": "ESERR", "ISERROR": "ESERROR", "ISEVEN": "ES.PAR", "ISODD": "ES.IMPAR",
    "TYPE": "TIPO", "N": "N", "ERROR.TYPE": "TIPO.DE.ERROR", "ISBLANK": "ESBLANCO", "CELL": "CELDA",
    "SHEETS": "HOJAS", "TRUE": "VERDADERO", "FALSE": "FALSO",
}

# (English formula, note). A note marks a deliberate difference from Gnumeric and says why.
CASES = [
    ("SUM(0.1,0.2)", ""),
    ("PRODUCT(2,3)", ""),
    ("SUMSQ(3,4)", ""),
    ("SUMPRODUCT({1,2,3},{4,5,6})", ""),
    ("ROUND(2.675,2)", ""),
    ("ROUND(-2.5,0)", ""),
    ("ROUND(1.005,2)", ""),
    ("ROUND(1234.5678,-2)", ""),
    ("ROUNDUP(-1.21,1)", ""),
    ("ROUNDDOWN(-1.29,1)", ""),
    ("ROUNDUP(0.1*3,1)", ""),
    ("TRUNC(-4.7)", ""),
    ("INT(-4.2)", ""),
    ("MROUND(10,3)", ""),
    ("MROUND(-10,-3)", ""),
    ("MROUND(10,-3)", ""),
    ("MOD(-3,2)", ""),
    ("MOD(3,-2)", ""),
    ("QUOTIENT(-7,2)", ""),
    ("POWER(0,0)", ""),
    ("POWER(0,-1)", ""),
    ("SQRT(-1)", ""),
    ("GCD(12,18,4.9)", ""),
    ("GCD(0,0)", "GCD of zeros is 0 here"),
    ("LCM(4,6)", ""),
    ("LCM(4,0)", "a zero makes LCM 0 here"),
    ("LOG(8,2)", ""),
    ("LOG(100)", ""),
    ("LOG(5,1)", "base 1 divides by ln 1 = 0"),
    ("LOG10(1000)", ""),
    ("LN(0)", ""),
    ("EXP(1000)", "beyond the double range"),
    ("ATAN2(1,1)", ""),
    ("ATAN2(0,1)", ""),
    ("ATAN2(0,0)", ""),
    ("ASIN(2)", ""),
    ("SIN(1)", ""),
    ("TAN(1)", ""),
    ("IF(FALSE,1)", ""),
    ("IF(TRUE,,2)", ""),
    ("AND(TRUE,1)", ""),
    ("AND(FALSE,NA())", ""),
    ("OR(FALSE,0)", ""),
    ("XOR(TRUE,TRUE,TRUE)", ""),
    ("NOT(0)", ""),
    ('IFERROR(1/0,"e")', ''),
    ('IFNA(NA(),"x")', ''),
    ('IFNA(1/0,"x")', ''),
    ("IFS(FALSE,1,TRUE,2)", ""),
    ("IFS(FALSE,1)", "no true condition is #N/A here"),
    ('SWITCH(2,1,"a",2,"b")', ''),
    ('SWITCH(3,1,"a","z")', ''),
    ('SWITCH(1,"1","t")', ''),
    ('SUMIF(A1:A3,">1",B1:B3)', ''),
    ('SUMIF(A1:A3,">1",B1)', 'a smaller sum range is stretched'),
    ('SUMIF(D1:D3,"a*",B1:B3)', ''),
    ('SUMIFS(B1:B3,A1:A3,">1",D1:D3,"a")', ''),
    ('COUNTIF(A1:A4,">=2")', ''),
    ('COUNTIF(D1:D3,"A")', ''),
    ('COUNTIFS(A1:A3,">1",B1:B3,">20")', ''),
    ('AVERAGEIF(A1:A3,">1")', ''),
    ('AVERAGEIFS(B1:B3,A1:A3,">1",A1:A3,"<3")', ''),
    ("SUBTOTAL(9,A1:A4)", ""),
    ("SUBTOTAL(1,A1:A4)", ""),
    ("SUBTOTAL(7,A1:A4)", "rounded to 15 significant digits"),
    ("SUBTOTAL(8,A1:A4)", "rounded to 15 significant digits"),
    ("SUBTOTAL(10,A1:A4)", "rounded to 15 significant digits"),
    ("SUBTOTAL(6,A1:A4)", ""),
    ("SUBTOTAL(100,A1:A4)", "unknown codes are #VALUE! here"),
    ("ISERR(NA())", ""),
    ("ISERROR(NA())", ""),
    ("ISEVEN(2.9)", ""),
    ("ISODD(-3)", ""),
    ('TYPE("a")', ''),
    ("TYPE(A1:B2)", "a multi-cell range is type 64 here"),
    ("N(TRUE)", ""),
    ("ERROR.TYPE(1/0)", ""),
    ("ERROR.TYPE(5)", ""),
    ("ISBLANK(C7)", ""),
    ('CELL("address",C7)', ''),
    ('CELL("row",C7)', ''),
    ('CELL("col",C7)', ''),
    ("SHEETS()", "the test workbook has two sheets"),
]

FIRST_FORMULA_ROW = 10
FORMULA_COLUMN = 6  # F


def kind_of(answer):
    if answer.startswith("#") or answer.startswith("Err:"):
        return "error"
    if answer in ("TRUE", "FALSE"):
        return "boolean"
    try:
        float(answer)
        return "number"
    except ValueError:
        return "text"


def main():
    rows = FIRST_FORMULA_ROW + len(CASES)
    grid = [["" for _ in range(FORMULA_COLUMN)] for _ in range(rows)]
    for (row, col), text in DATA.items():
        grid[row - 1][col - 1] = text
    for i, (formula, _) in enumerate(CASES):
        grid[FIRST_FORMULA_ROW - 1 + i][FORMULA_COLUMN - 1] = "=" + formula
    with tempfile.TemporaryDirectory() as work:
        source = pathlib.Path(work) / "in.csv"
        target = pathlib.Path(work) / "out.csv"
        with source.open("w", newline="") as out:
            csv.writer(out).writerows(grid)
        subprocess.run(["ssconvert", "--recalc", str(source), str(target)], check=True, capture_output=True)
        with target.open(newline="") as result:
            answers = list(csv.reader(result))
    lines = ["# Made by tools/function_oracle_gnumeric.py from Gnumeric's results; not edited by hand."]
    for (row, col), text in sorted(DATA.items()):
        ref = "ABCDEF"[col - 1] + str(row)
        lines.append(f"cell\t{ref}\t{'number' if re.fullmatch(r'-?[0-9]+', text) else 'text'}\t{text}")
    for i, (formula, note) in enumerate(CASES):
        row = answers[FIRST_FORMULA_ROW - 1 + i] if FIRST_FORMULA_ROW - 1 + i < len(answers) else []
        answer = row[FORMULA_COLUMN - 1].strip() if len(row) >= FORMULA_COLUMN else ""
        if note:
            lines.append(f"# not compared: {to_spanish(formula, NAMES)} gives {answer} in Gnumeric; {note}")
        else:
            lines.append(f"case\t{to_spanish(formula, NAMES)}\t{kind_of(answer)}\t{answer}")
    OUT.write_text("\n".join(lines) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
