#!/usr/bin/env python3
"""Writes the criteria benchmark workbooks: ROWS rows (20,000 by default) of a text in A and a COUNTIF
over the whole column in B, every row testing the whole column, so ROWS x ROWS comparisons of texts.
countif_same.xlsx counts each row's own text (=COUNTIF($A$1:$A$N,A1)), countif_wild.xlsx counts the
pattern "*123*", countif_accents.xlsx does the first over texts with letters beyond ASCII. Nothing is
committed; run by hand or by bench/countif_rows.sh. Usage: bench/make_countif_bench.py OUTDIR [ROWS]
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


def main():
    out = sys.argv[1]
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 20_000
    os.makedirs(out, exist_ok=True)
    own = lambda r: "A%d" % r
    workbook(os.path.join(out, "countif_same.xlsx"), rows, lambda r: "Cliente %d" % (r * 7919 % 5000), own)
    workbook(os.path.join(out, "countif_wild.xlsx"), rows, lambda r: "Cliente %d" % (r * 7919 % 5000),
             lambda r: "&quot;*123*&quot;")
    workbook(os.path.join(out, "countif_accents.xlsx"), rows, lambda r: "Año %d señal" % (r * 7919 % 5000), own)


if __name__ == "__main__":
    main()
