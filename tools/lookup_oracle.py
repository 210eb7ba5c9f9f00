#!/usr/bin/env python3
"""Writes tests/data/formula/lookup_oracle.tsv: lookup and reference formulas with the results gnumeric gives.

Run by hand (needs ssconvert from Debian's gnumeric): python3 tools/lookup_oracle.py
A small sheet of sorted data and one formula per row of column L are written as CSV, recalculated by
`ssconvert --recalc` and read back. Approximate searches use sorted vectors only: on unsorted data
spreadsheet programs disagree (ours reads the whole vector and keeps the last of the best keys).
Left out where gnumeric has rules of its own: its smaller sheet (columns past IV, rows past 65536),
INDEX of a one-row range with one number (a column number here), ADDRESS with type 5 (#VALUE! here)
and descending MATCH over ascending data. Each formula is written in English for gnumeric and
translated to the Spanish form for the test.
Lines: "cell<TAB>A1<TAB>number|text<TAB>value" and "case<TAB>formula<TAB>number|text|error<TAB>value".
"""
import csv
import pathlib
import re
import subprocess
import tempfile

from spanish_form import to_spanish

OUT = pathlib.Path(__file__).resolve().parent.parent / "tests" / "data" / "formula" / "lookup_oracle.tsv"

NAMES = {"VLOOKUP": "BUSCARV", "HLOOKUP": "BUSCARH", "MATCH": "COINCIDIR", "LOOKUP": "BUSCAR", "INDEX": "INDICE",
         "CHOOSE": "ELEGIR", "ADDRESS": "DIRECCION", "ROWS": "FILAS", "COLUMNS": "COLUMNAS", "ROW": "FILA",
         "COLUMN": "COLUMNA", "OFFSET": "DESREF", "INDIRECT": "INDIRECTO", "HYPERLINK": "HIPERVINCULO",
         "TRUE": "VERDADERO", "FALSE": "FALSO"}

NUMBERS = [10, 20, 30, 40, 50, 60]
WORDS = ["diez", "veinte", "treinta", "cuarenta", "cincuenta", "sesenta"]
PEOPLE = ["ana", "beto", "carla", "dani", "eva", "flor"]
ACROSS = [2, 4, 6, 8, 10, 12]

FORMULAS = [
    "VLOOKUP(35,A1:B6,2,TRUE)", "VLOOKUP(35,A1:B6,2)", "VLOOKUP(5,A1:B6,2)", "VLOOKUP(60,A1:B6,2)",
    "VLOOKUP(99,A1:B6,2)", "VLOOKUP(40,A1:B6,2,FALSE)", "VLOOKUP(41,A1:B6,2,FALSE)", "VLOOKUP(\"c*\",C1:D6,2,FALSE)",
    "VLOOKUP(\"CARLA\",C1:D6,2,FALSE)", "VLOOKUP(\"cz\",C1:D6,2,TRUE)", "VLOOKUP(\"a\",C1:D6,2,TRUE)",
    "VLOOKUP(\"?va\",C1:D6,2,FALSE)", "VLOOKUP(\"*o\",C1:D6,2,FALSE)", "VLOOKUP(40,A1:B6,3,FALSE)",
    "VLOOKUP(40,A1:B6,0,FALSE)",
    "HLOOKUP(7,A8:F9,2,TRUE)", "HLOOKUP(1,A8:F9,2)", "HLOOKUP(12,A8:F9,2,FALSE)", "HLOOKUP(12,A8:F9,1,FALSE)",
    "HLOOKUP(12,A8:F9,3,FALSE)",
    "MATCH(45,A1:A6)", "MATCH(45,A1:A6,1)", "MATCH(40,A1:A6,0)", "MATCH(\"d*\",C1:C6,0)", "MATCH(45,{60;50;40;30},-1)",
    "MATCH(5,A1:A6)", "MATCH(\"EVA\",C1:C6,0)", "MATCH(7,A8:F8)", "MATCH(100,A1:A6,1)", "LOOKUP(45,A1:A6,B1:B6)", "LOOKUP(45,A1:A6,D1:D6)", "LOOKUP(\"dz\",C1:C6,D1:D6)", "LOOKUP(1,A1:A6)",
    "LOOKUP(45,{10,20,30,40,50},{\"a\",\"b\",\"c\",\"d\",\"e\"})", "LOOKUP(9,A8:F8,A9:F9)",
    "INDEX(A1:B6,3,2)", "INDEX(A1:A6,4)", "INDEX(A1:B6,7,1)", "INDEX({1,2;3,4},2,2)",
    "INDEX(A1:B6,2,3)",
    "CHOOSE(3,\"a\",\"b\",\"c\")", "CHOOSE(1,A2,A3)", "CHOOSE(4,\"a\",\"b\",\"c\")",
    "ADDRESS(2,3)", "ADDRESS(2,3,2)", "ADDRESS(2,3,3)", "ADDRESS(2,3,4)", "ADDRESS(2,3,1,FALSE)",
    "ADDRESS(2,3,4,FALSE)", "ADDRESS(27,28)", "ADDRESS(2,3,1,TRUE,\"Hoja X\")", "ADDRESS(2,3,1,TRUE,\"Datos\")", "ADDRESS(0,3)", "ROWS(A1:B6)", "COLUMNS(A1:B6)", "ROW(C5)", "COLUMN(C5)", "ROW(A3:B6)", "COLUMN(B3:D4)",
    "OFFSET(A1,2,0)", "OFFSET(A1,1,1)", "ROWS(OFFSET(A1,0,0,3,2))", "COLUMNS(OFFSET(A1,0,0,3,2))", "ROW(OFFSET(C3,2,1))",
    "OFFSET(B2,-2,0)",
    "INDIRECT(\"A3\")", "INDIRECT(\"R4C1\",FALSE)", "ROW(INDIRECT(\"C5\"))", "ROWS(INDIRECT(\"A2:B4\"))",
    "HYPERLINK(\"http://a.es\",\"b\")", "HYPERLINK(\"http://a.es\")",
]


def main() -> None:
    rows = [[""] * 12 for _ in range(max(len(FORMULAS), 9))]
    cells = []
    for i in range(6):
        for col, value in ((0, NUMBERS[i]), (1, WORDS[i]), (2, PEOPLE[i]), (3, i + 1)):
            rows[i][col] = str(value)
            cells.append((f"{'ABCD'[col]}{i + 1}", "number" if isinstance(value, int) else "text", str(value)))
        rows[7][i] = str(ACROSS[i])
        rows[8][i] = "abcdef"[i]
        cells.append((f"{'ABCDEF'[i]}8", "number", str(ACROSS[i])))
        cells.append((f"{'ABCDEF'[i]}9", "text", "abcdef"[i]))
    for i, formula in enumerate(FORMULAS):
        rows[i][11] = "=" + formula
    with tempfile.TemporaryDirectory() as tmp:
        source = pathlib.Path(tmp) / "in.csv"
        target = pathlib.Path(tmp) / "out.csv"
        with source.open("w", newline="") as f:
            csv.writer(f, quoting=csv.QUOTE_ALL).writerows(rows)
        subprocess.run(["ssconvert", "--recalc", str(source), str(target)], check=True, capture_output=True)
        with target.open(newline="") as f:
            results = [row[11] if len(row) > 11 else "" for row in csv.reader(f)]
    lines = ["# Made by tools/lookup_oracle.py from gnumeric's results; not edited by hand."]
    lines += [f"cell\t{ref}\t{kind}\t{value}" for ref, kind, value in cells]
    for formula, result in zip(FORMULAS, results):
        if result.startswith("#"):
            kind = "error"
        elif re.fullmatch(r"-?\d+(\.\d+)?", result):
            kind = "number"
        else:
            kind = "text"
        lines.append(f"case\t{to_spanish(formula, NAMES)}\t{kind}\t{result}")
    OUT.parent.mkdir(parents=True, exist_ok=True)
    OUT.write_text("\n".join(lines) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
