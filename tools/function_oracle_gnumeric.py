#!/usr/bin/env python3
"""Cross-checks a sample of the math, logical, conditional-aggregate and information results that the
function tests expect against Gnumeric (ssconvert --recalc), run by hand:

    python3 tools/function_oracle_gnumeric.py

It writes the formulas (English form) into a CSV beside a small data block, lets ssconvert recalculate
it, and prints every case with Gnumeric's answer and ours. Cases marked "differs" are deliberate: the
engine rounds to 15 significant digits, keeps its own rules for some corner cases, and those are the
answers the tests hold. Exit status 1 when an unmarked case disagrees.
"""

import csv
import math
import os
import subprocess
import sys
import tempfile

# Data block: A1:A4 = 1..4, B1:B3 = 10, 20, 30, D1:D3 = abc, x, a; C7 stays empty.
DATA = {
    (1, 1): "1", (2, 1): "2", (3, 1): "3", (4, 1): "4",
    (1, 2): "10", (2, 2): "20", (3, 2): "30",
    (1, 4): "abc", (2, 4): "x", (3, 4): "a",
}

# (English formula, the value our tests expect, note). Numbers as floats, booleans as "TRUE"/"FALSE",
# errors and texts as strings. A note makes a disagreement expected and explains it.
CASES = [
    ("SUM(0.1,0.2)", 0.3, ""),
    ("PRODUCT(2,3)", 6, ""),
    ("SUMSQ(3,4)", 25, ""),
    ("SUMPRODUCT({1,2,3},{4,5,6})", 32, ""),
    ("ROUND(2.675,2)", 2.68, ""),
    ("ROUND(-2.5,0)", -3, ""),
    ("ROUND(1.005,2)", 1.01, ""),
    ("ROUND(1234.5678,-2)", 1200, ""),
    ("ROUNDUP(-1.21,1)", -1.3, ""),
    ("ROUNDDOWN(-1.29,1)", -1.2, ""),
    ("ROUNDUP(0.1*3,1)", 0.3, ""),
    ("TRUNC(-4.7)", -4, ""),
    ("INT(-4.2)", -5, ""),
    ("MROUND(10,3)", 9, ""),
    ("MROUND(-10,-3)", -9, ""),
    ("MROUND(10,-3)", "#NUM!", ""),
    ("MOD(-3,2)", 1, ""),
    ("MOD(3,-2)", -1, ""),
    ("QUOTIENT(-7,2)", -3, ""),
    ("POWER(0,0)", "#NUM!", ""),
    ("POWER(0,-1)", "#DIV/0!", ""),
    ("SQRT(-1)", "#NUM!", ""),
    ("GCD(12,18,4.9)", 2, ""),
    ("GCD(0,0)", 0, "GCD of zeros is 0 here"),
    ("LCM(4,6)", 12, ""),
    ("LCM(4,0)", 0, "a zero makes LCM 0 here"),
    ("LOG(8,2)", 3, ""),
    ("LOG(100)", 2, ""),
    ("LOG(5,1)", "#DIV/0!", "base 1 divides by ln 1 = 0"),
    ("LOG10(1000)", 3, ""),
    ("LN(0)", "#NUM!", ""),
    ("EXP(1000)", "#NUM!", "beyond the double range"),
    ("ATAN2(1,1)", math.atan2(1, 1), ""),
    ("ATAN2(0,1)", math.atan2(1, 0), ""),
    ("ATAN2(0,0)", "#DIV/0!", ""),
    ("ASIN(2)", "#NUM!", ""),
    ("SIN(1)", math.sin(1), ""),
    ("TAN(1)", math.tan(1), ""),
    ("IF(FALSE,1)", "FALSE", ""),
    ("IF(TRUE,,2)", 0, ""),
    ("AND(TRUE,1)", "TRUE", ""),
    ("AND(FALSE,NA())", "#N/A", ""),
    ("OR(FALSE,0)", "FALSE", ""),
    ("XOR(TRUE,TRUE,TRUE)", "TRUE", ""),
    ("NOT(0)", "TRUE", ""),
    ("IFERROR(1/0,\"e\")", "e", ""),
    ("IFNA(NA(),\"x\")", "x", ""),
    ("IFNA(1/0,\"x\")", "#DIV/0!", ""),
    ("IFS(FALSE,1,TRUE,2)", 2, ""),
    ("IFS(FALSE,1)", "#N/A", "no true condition is #N/A here"),
    ("SWITCH(2,1,\"a\",2,\"b\")", "b", ""),
    ("SWITCH(3,1,\"a\",\"z\")", "z", ""),
    ("SWITCH(1,\"1\",\"t\")", "#N/A", ""),
    ("SUMIF(A1:A3,\">1\",B1:B3)", 50, ""),
    ("SUMIF(A1:A3,\">1\",B1)", 50, "a smaller sum range is stretched"),
    ("SUMIF(D1:D3,\"a*\",B1:B3)", 40, ""),
    ("SUMIFS(B1:B3,A1:A3,\">1\",D1:D3,\"a\")", 30, ""),
    ("COUNTIF(A1:A4,\">=2\")", 3, ""),
    ("COUNTIF(D1:D3,\"A\")", 1, ""),
    ("COUNTIFS(A1:A3,\">1\",B1:B3,\">20\")", 1, ""),
    ("AVERAGEIF(A1:A3,\">1\")", 2.5, ""),
    ("AVERAGEIFS(B1:B3,A1:A3,\">1\",A1:A3,\"<3\")", 20, ""),
    ("SUBTOTAL(9,A1:A4)", 10, ""),
    ("SUBTOTAL(1,A1:A4)", 2.5, ""),
    ("SUBTOTAL(7,A1:A4)", 1.29099444873581, "rounded to 15 significant digits"),
    ("SUBTOTAL(8,A1:A4)", 1.11803398874989, "rounded to 15 significant digits"),
    ("SUBTOTAL(10,A1:A4)", 1.66666666666667, "rounded to 15 significant digits"),
    ("SUBTOTAL(6,A1:A4)", 24, ""),
    ("SUBTOTAL(100,A1:A4)", "#VALUE!", "unknown codes are #VALUE! here"),
    ("ISERR(NA())", "FALSE", ""),
    ("ISERROR(NA())", "TRUE", ""),
    ("ISEVEN(2.9)", "TRUE", ""),
    ("ISODD(-3)", "TRUE", ""),
    ("TYPE(\"a\")", 2, ""),
    ("TYPE(A1:B2)", 64, "a multi-cell range is type 64 here"),
    ("N(TRUE)", 1, ""),
    ("ERROR.TYPE(1/0)", 2, ""),
    ("ERROR.TYPE(5)", "#N/A", ""),
    ("ISBLANK(C7)", "TRUE", ""),
    ("CELL(\"address\",C7)", "$C$7", ""),
    ("CELL(\"row\",C7)", 7, ""),
    ("CELL(\"col\",C7)", 3, ""),
    ("SHEETS()", 1, ""),
]

FIRST_FORMULA_ROW = 10
FORMULA_COLUMN = 6  # F


def write_input(path):
    rows = FIRST_FORMULA_ROW + len(CASES)
    grid = [["" for _ in range(FORMULA_COLUMN)] for _ in range(rows)]
    for (row, col), text in DATA.items():
        grid[row - 1][col - 1] = text
    for i, (formula, _, _) in enumerate(CASES):
        grid[FIRST_FORMULA_ROW - 1 + i][FORMULA_COLUMN - 1] = "=" + formula
    with open(path, "w", newline="") as out:
        csv.writer(out).writerows(grid)


def same(answer, expected):
    if isinstance(expected, (int, float)):
        try:
            number = float(answer)
        except ValueError:
            return False
        return number == expected or abs(number - expected) <= 1e-12 * max(1.0, abs(expected))
    return answer.strip() == str(expected)


def main():
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "in.csv")
        target = os.path.join(work, "out.csv")
        write_input(source)
        subprocess.run(["ssconvert", "--recalc", source, target], check=True, capture_output=True)
        with open(target, newline="") as result:
            grid = list(csv.reader(result))
    unexpected = 0
    for i, (formula, expected, note) in enumerate(CASES):
        row = grid[FIRST_FORMULA_ROW - 1 + i] if FIRST_FORMULA_ROW - 1 + i < len(grid) else []
        answer = row[FORMULA_COLUMN - 1] if len(row) >= FORMULA_COLUMN else ""
        if same(answer, expected):
            status = "same"
        elif note:
            status = "differs (" + note + ")"
        else:
            status = "DIFFERENT"
            unexpected += 1
        print(f"{formula:45} gnumeric {answer:22} ours {str(expected):22} {status}")
    return 1 if unexpected else 0


if __name__ == "__main__":
    sys.exit(main())
