#!/usr/bin/env python3
"""Writes workbooks whose one worksheet holds a flood of conditional formats or data validations, as
hostile files do: each a few MB of package around a worksheet part of about 262 MB.

  cf_same.xlsx        1,700,000 identical blocks (same range, same rule, same priority)
  cf_ranges.xlsx      1,700,000 blocks of one rule, each over its own cell (A1, A2, ...), one priority
  cf_priorities.xlsx  as many blocks of one rule, each over its own cell with its own priority, as
                      256 MiB hold (about 1,650,000)
  cf_distinct.xlsx    as many blocks of rules that differ (each its own operand), as 256 MiB hold
  dv_same.xlsx        3,000,000 identical validations
  dv_ranges.xlsx      3,000,000 validations of one rule, each over its own cell
  dv_distinct.xlsx    as many validations that differ (each its own bound) as 256 MiB hold

Every worksheet part stays within the 256 MiB a part may inflate to: items that would pass it are
not written.
Nothing is committed; run by hand: bench/make_rule_floods.py OUTDIR [SCALE], SCALE a fraction of the
counts (default 1). bench/rule_floods.sh measures them.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_xlsx_bench import HEAD, MAIN, write_workbook  # noqa: E402


def cell(i):
    return "A%d" % (1 + (i % 1_048_576))


def cf_block(sqref, priority, operand=5):
    return ('<conditionalFormatting sqref="%s"><cfRule type="cellIs" dxfId="0" priority="%d" '
            'operator="equal"><formula>%d</formula></cfRule></conditionalFormatting>' % (sqref, priority, operand))


def dv(sqref, bound=1):
    return '<dataValidation type="whole" sqref="%s"><formula1>%d</formula1></dataValidation>' % (sqref, bound)


def items(count, make):
    """The items' text, as many of `count` as the part's budget holds."""
    budget = 256 * 2**20 - 1000
    out, size = [], 0
    for i in range(count):
        text = make(i)
        if size + len(text) > budget:
            break
        out.append(text)
        size += len(text)
    return "".join(out), len(out)


def package(path, rules, count):
    sheet = (HEAD + '<worksheet xmlns="%s"><sheetData><row r="1"><c r="A1"><v>7</v></c></row></sheetData>' % MAIN
             + rules + "</worksheet>")
    styles = HEAD + ('<styleSheet xmlns="%s"><dxfs count="1"><dxf><font><b/></font>'
                     '<fill><patternFill><bgColor rgb="FFFFC7CE"/></patternFill></fill></dxf></dxfs></styleSheet>' % MAIN)
    write_workbook(path, "Reglas", sheet, styles, compresslevel=9)
    print("%-20s %9d items, worksheet %6.1f MB, package %6.2f MB" % (
        os.path.basename(path), count, len(sheet) / 1e6, os.path.getsize(path) / 1e6))


def main():
    out = sys.argv[1]
    scale = float(sys.argv[2]) if len(sys.argv) > 2 else 1.0
    rules = int(1_700_000 * scale)
    validations = int(3_000_000 * scale)
    os.makedirs(out, exist_ok=True)
    package(os.path.join(out, "cf_same.xlsx"), *items(rules, lambda i: cf_block("A1:A10", 1)))
    package(os.path.join(out, "cf_ranges.xlsx"), *items(rules, lambda i: cf_block(cell(i), 1)))
    package(os.path.join(out, "cf_priorities.xlsx"), *items(rules, lambda i: cf_block(cell(i), i + 1)))
    package(os.path.join(out, "cf_distinct.xlsx"), *items(rules, lambda i: cf_block(cell(i), 1, i)))
    for name, make in (("dv_same.xlsx", lambda i: dv("A1:A10")), ("dv_ranges.xlsx", lambda i: dv(cell(i))),
                       ("dv_distinct.xlsx", lambda i: dv(cell(i), i))):
        body, count = items(validations, make)
        package(os.path.join(out, name), '<dataValidations count="%d">%s</dataValidations>' % (count, body), count)


if __name__ == "__main__":
    main()
