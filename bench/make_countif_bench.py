#!/usr/bin/env python3
"""Writes the criteria benchmark workbooks: ROWS rows (20,000 by default) of a text in A and a COUNTIF
over the whole column in B, every row testing the whole column, so ROWS x ROWS comparisons of texts.
countif_same.xlsx counts each row's own text (=COUNTIF($A$1:$A$N,A1)), countif_wild.xlsx counts the
pattern "*123*", countif_accents.xlsx does the first over texts with letters beyond ASCII;
countif_numbers.xlsx does it over numbers, and vlookup_sorted.xlsx looks up (sorted mode) a number in each
of 2 x ROWS rows. Nothing is committed; run by hand or by bench/countif_rows.sh. Usage: bench/make_countif_bench.py OUTDIR [ROWS]
"""
import os
import sys

from make_xlsx_bench import HEAD, MAIN, write_workbook

STYLES = HEAD + ('<styleSheet xmlns="%s"><fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
                 '<fills count="1"><fill><patternFill patternType="none"/></fill></fills>'
                 '<borders count="1"><border/></borders><cellXfs count="1"><xf numFmtId="0"/></cellXfs>'
                 '</styleSheet>' % MAIN)


def workbook(path, rows, word, criterion):
    words = sorted({word(r) for r in range(1, rows + 1)})
    index = {w: i for i, w in enumerate(words)}
    data = []
    for r in range(1, rows + 1):
        data.append('<row r="%d"><c r="A%d" t="s"><v>%d</v></c><c r="B%d"><f>COUNTIF($A$1:$A$%d,%s)</f></c></row>'
                    % (r, r, index[word(r)], r, rows, criterion(r)))
    sheet = HEAD + '<worksheet xmlns="%s"><sheetData>%s</sheetData></worksheet>' % (MAIN, "".join(data))
    strings = HEAD + '<sst xmlns="%s" count="%d" uniqueCount="%d">%s</sst>' % (
        MAIN, rows, len(words), "".join("<si><t>%s</t></si>" % w for w in words))
    write_workbook(path, "Datos", sheet, STYLES, strings)


def numbers(path, rows, cell):
    """ROWS rows of a number in A (and B) and a formula in the last column, made by cell(r)."""
    data = ['<row r="%d">%s</row>' % (r, cell(r)) for r in range(1, rows + 1)]
    sheet = HEAD + '<worksheet xmlns="%s"><sheetData>%s</sheetData></worksheet>' % (MAIN, "".join(data))
    write_workbook(path, "Datos", sheet, STYLES)


def main():
    out = sys.argv[1]
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 20_000
    os.makedirs(out, exist_ok=True)
    own = lambda r: "A%d" % r
    workbook(os.path.join(out, "countif_same.xlsx"), rows, lambda r: "Cliente %d" % (r * 7919 % 5000), own)
    workbook(os.path.join(out, "countif_wild.xlsx"), rows, lambda r: "Cliente %d" % (r * 7919 % 5000),
             lambda r: "&quot;*123*&quot;")
    workbook(os.path.join(out, "countif_accents.xlsx"), rows, lambda r: "Año %d señal" % (r * 7919 % 5000), own)
    # Numbers: the row's own number counted over the column; a sorted look-up over twice the rows.
    numbers(os.path.join(out, "countif_numbers.xlsx"), rows,
            lambda r: '<c r="A%d"><v>%s</v></c><c r="B%d"><f>COUNTIF($A$1:$A$%d,A%d)</f></c>'
            % (r, (r * 7919 % 5000) / 4, r, rows, r))
    lookups = 2 * rows
    numbers(os.path.join(out, "vlookup_sorted.xlsx"), lookups,
            lambda r: '<c r="A%d"><v>%s</v></c><c r="B%d"><v>%d</v></c><c r="C%d"><f>VLOOKUP(%s,$A$1:$B$%d,2,TRUE)</f></c>'
            % (r, r * 2.5, r, r * 7919 % 1000, r, (r * 7919 % lookups) * 2.5 + 1, lookups))


if __name__ == "__main__":
    main()
