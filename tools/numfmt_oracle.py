#!/usr/bin/env python3
"""Writes tests/data/numfmt/oracle.tsv: values formatted by gnumeric's ssconvert, for comparison with ours.

Run by hand (needs Debian's gnumeric: apt-get install gnumeric): python3 tools/numfmt_oracle.py
Each case is a value and a format code in our es-ES notation (decimal ",", thousands "."). The code is
translated to en-US notation for gnumeric, every case becomes one cell of a .gnumeric workbook, ssconvert
exports the displayed texts, and the texts are translated back (separators swapped, English month and day
names replaced by the Spanish ones of the same calendar day, U+2212 minus as "-").
Columns: value (shortest repr), es-ES code, gnumeric's text in es-ES notation, and "differs" for the cases
where our rules deliberately give another text (asserted on their own by tests/model/numfmt/format_oracle_test.cpp):
- digits come from the value's 15-significant-digit decimal form, rounded half away from zero, where gnumeric
  rounds the exact binary value: 1.005 and 2.675 (stored just below) show 1,01 and 2,68 with two decimals;
- a "#" integer placeholder shows nothing for a zero integer part, gnumeric shows 0;
- weekdays count serial 60 (the fictitious 1900-02-29), so serials below 61 fall one weekday earlier than
  gnumeric's real calendar;
- General shows up to 11 significant digits (6 in scientific form), gnumeric fits the column width.
"""
import html
import os
import pathlib
import re
import subprocess
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "tests" / "data" / "numfmt" / "oracle.tsv"

FIXED_VALUES = [0, 1, -1, 0.5, 0.25, 1.5, 2.5, -2.5, 7, 42, 1234.5, -1234.5678, 0.001234, 123456789.125, 1e15,
                1.23e-5, 99.995, 0.125, 1000000, 12345.6789, 987654321.987, 3.14159265358979,
                1e-10, 5e9, 0.045, -0.0004]
FIXED_CODES = ["0", "0,0", "0,00", "0,000", "#.##0", "#.##0,00", "#,##", "000", "00000,0", "#.##0,0#",
               "0%", "0,0%", "0,00%", "#.##0%", "0,00;(0,00)", "0;-0;\"cero\"", "#.##0,00 \"EUR\"",
               "0,00E+00", "0E+0", "##0,0E+0", "0,0E-0", "0,000E+000", "00,00E+00"]
DATE_VALUES = [1, 59, 61, 367, 25569.25, 36526.999988, 45000.75, 45658.5, 45000.0000001, 2958465.5, 0.5,
               0.0416666, 1.5, 10.25, 45351.123456]
DATE_CODES = ["dd/mm/aaaa", "d/m/yy", "dd/mm/aaaa hh:mm", "hh:mm:ss", "h:mm AM/PM", "[h]:mm:ss", "[mm]:ss",
              "mmm", "mmmm", "dd-mmm-aa", "hh:mm:ss,000", "mm:ss,0", "d \"de\" mmmm \"de\" aaaa"]

WEEKDAY_VALUES = [61, 367, 25569.25, 45000.75, 45351.123456, 2958465.5]
WEEKDAY_CODES = ["ddd", "dddd"]
# (value, code, is_date) where our rules deliberately differ (see above).
DIFFERENCE_CASES = [(1.005, "0,00", False), (2.675, "0,00", False), (1.005, "0,00E+00", False),
                    (2.675, "#.##0,0#", False), (0, "#", False), (0.25, "#", False), (7, "#", False),
                    (1, "dddd", True), (59, "ddd", True), (0.5, "dddd", True),
                    (123456789012, "General", False), (1 / 3, "General", False), (0.00001, "General", False),
                    (1234.5, "General", False)]

MONTHS_EN = ["January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
             "November", "December"]
MONTHS_ES = ["enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre", "octubre",
             "noviembre", "diciembre"]
DAYS_EN = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"]
DAYS_ES = ["domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado"]
ABBR_ES_MONTHS = ["ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sep", "oct", "nov", "dic"]
ABBR_ES_DAYS = ["dom", "lun", "mar", "mié", "jue", "vie", "sáb"]


def swap_separators_outside_quotes(code: str) -> str:
    out, quoted, bracket = [], False, False
    for c in code:
        if c == '"':
            quoted = not quoted
        elif not quoted and c == "[":
            bracket = True
        elif not quoted and c == "]":
            bracket = False
        elif not quoted and not bracket and c in ",.":
            c = "." if c == "," else ","
        out.append(c)
    return "".join(out)


def to_en_us(code: str, is_date: bool) -> str:
    code = swap_separators_outside_quotes(code)
    if not is_date:
        return code
    return re.sub(r"a+(?!/)", lambda m: "y" * len(m.group(0)), code)  # our "a" year letter


def text_to_es(text: str, is_date: bool) -> str:
    text = text.replace("\u2212", "-")  # gnumeric writes the minus sign as U+2212
    if not is_date:
        return text.translate(str.maketrans({",": ".", ".": ","}))
    for names, spanish in ((MONTHS_EN, MONTHS_ES), (DAYS_EN, DAYS_ES)):
        for en, es in zip(names, spanish):
            text = text.replace(en, es)
    for en, es in zip([m[:3] for m in MONTHS_EN], ABBR_ES_MONTHS):
        text = re.sub(rf"\b{en}\b", es, text)
    for en, es in zip([d[:3] for d in DAYS_EN], ABBR_ES_DAYS):
        text = re.sub(rf"\b{en}\b", es, text)
    return text.replace(".", ",")


def workbook_xml(cases) -> str:
    styles, cells = [], []
    for row, (value, code, is_date) in enumerate(cases):
        fmt = html.escape(to_en_us(code, is_date), quote=True)
        styles.append(f'<gnm:StyleRegion startCol="0" startRow="{row}" endCol="0" endRow="{row}">'
                      f'<gnm:Style Format="{fmt}"/></gnm:StyleRegion>')
        cells.append(f'<gnm:Cell Row="{row}" Col="0" ValueType="40">{value!r}</gnm:Cell>')
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<gnm:Workbook xmlns:gnm="http://www.gnumeric.org/v10.dtd">'
            '<gnm:SheetNameIndex><gnm:SheetName>S</gnm:SheetName></gnm:SheetNameIndex><gnm:Sheets><gnm:Sheet>'
            f'<gnm:Name>S</gnm:Name><gnm:MaxCol>1</gnm:MaxCol><gnm:MaxRow>{len(cases)}</gnm:MaxRow>'
            f'<gnm:Styles>{"".join(styles)}</gnm:Styles><gnm:Cells>{"".join(cells)}</gnm:Cells>'
            '</gnm:Sheet></gnm:Sheets></gnm:Workbook>\n')


def main() -> None:
    cases = [(float(v), c, False) for c in FIXED_CODES for v in FIXED_VALUES]
    cases += [(float(v), c, True) for c in DATE_CODES for v in DATE_VALUES]
    cases += [(float(v), c, True) for c in WEEKDAY_CODES for v in WEEKDAY_VALUES]
    differing = len(cases)
    cases += [(float(v), c, d) for v, c, d in DIFFERENCE_CASES]
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "cases.gnumeric")
        target = os.path.join(work, "cases.txt")
        pathlib.Path(source).write_text(workbook_xml(cases), encoding="utf-8")
        env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        subprocess.run(["ssconvert", "-T", "Gnumeric_stf:stf_assistant",
                        "-O", "format=preserve separator=| quoting-mode=never eol=unix", source, target],
                       check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        lines = pathlib.Path(target).read_text(encoding="utf-8").split("\n")
    rows = ["# made by tools/numfmt_oracle.py from gnumeric's ssconvert; not edited by hand"]
    for index, ((value, code, is_date), text) in enumerate(zip(cases, lines)):
        mark = "\tdiffers" if index >= differing else ""
        rows.append(f"{value!r}\t{code}\t{text_to_es(text, is_date)}{mark}")
    OUT.parent.mkdir(parents=True, exist_ok=True)
    OUT.write_text("\n".join(rows) + "\n", encoding="utf-8")
    print(f"wrote {len(rows) - 1} cases to {OUT}")


if __name__ == "__main__":
    main()
