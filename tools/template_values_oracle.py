#!/usr/bin/env python3
"""Cross-checks the recalculated values of every built-in template against gnumeric, run by hand:

    python3 tools/template_values_oracle.py [BRIVANE_CLI]     (default: build/test/brivane-cli)

For each id that `templates --json` lists, the CLI builds the template for 15 March 2025 twice, as a
.json document and as a .brivane file. The document's cells are written into a gnumeric XML workbook
(texts and numbers as they are, formulas turned into gnumeric's English syntax, TODAY() replaced by
the serial of the reading day so that the machine's clock plays no part), which `ssconvert --recalc`
turns into CSV. Every formula cell is then read back from the reopened .brivane file with
`eval --raw --now 2025-03-15` and compared with gnumeric's value (numbers to 1e-9 relative).
Exit status 1 when a value differs.
"""
import csv
import json
import math
import os
import re
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape

BUILD_DATE = "2025-03-15"
TODAY_SERIAL = "45731"  # 2025-03-15, days since 1899-12-30 (python3's datetime)

# Spanish names of the functions the templates use, and gnumeric's.
FUNCTIONS = {
    "SI.ERROR": "IFERROR", "SI": "IF", "SUMAR.SI": "SUMIF", "SUMA": "SUM", "CONTAR.SI": "COUNTIF",
    "CONTARA": "COUNTA", "CONTAR": "COUNT", "PROMEDIO": "AVERAGE", "O": "OR", "REDONDEAR.MAS": "ROUNDUP",
}
NAME = re.compile(r"([A-Z][A-Z.]*)\(")


def to_english(formula):
    """The formula in gnumeric's syntax: names translated and ";" made "," outside string literals."""
    pieces = re.split(r'("(?:[^"]|"")*")', formula)
    out = []
    for i, piece in enumerate(pieces):
        if i % 2 == 1:
            out.append(piece)
            continue
        piece = piece.replace("HOY()", TODAY_SERIAL)

        def name(match):
            spanish = match.group(1)
            if spanish not in FUNCTIONS:
                sys.exit(f"no English name for {spanish} in {formula}")
            return FUNCTIONS[spanish] + "("

        out.append(NAME.sub(name, piece).replace(";", ","))
    return "".join(out)


def address(ref):
    match = re.fullmatch(r"([A-Z]+)([0-9]+)", ref)
    col = 0
    for letter in match.group(1):
        col = col * 26 + ord(letter) - 64
    return int(match.group(2)) - 1, col - 1


def gnumeric_workbook(cells):
    parts = []
    for ref, cell in cells.items():
        row, col = address(ref)
        if cell.get("f"):
            parts.append(f'<gnm:Cell Row="{row}" Col="{col}">{escape(to_english(cell["f"]))}</gnm:Cell>')
        elif isinstance(cell.get("v"), (int, float)) and not isinstance(cell.get("v"), bool):
            parts.append(f'<gnm:Cell Row="{row}" Col="{col}" ValueType="40">{cell["v"]!r}</gnm:Cell>')
        elif isinstance(cell.get("v"), str):
            parts.append(f'<gnm:Cell Row="{row}" Col="{col}" ValueType="60">{escape(cell["v"])}</gnm:Cell>')
    rows = [address(ref)[0] for ref in cells]
    cols = [address(ref)[1] for ref in cells]
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<gnm:Workbook xmlns:gnm="http://www.gnumeric.org/v10.dtd">'
            '<gnm:SheetNameIndex><gnm:SheetName>S</gnm:SheetName></gnm:SheetNameIndex>'
            '<gnm:Sheets><gnm:Sheet><gnm:Name>S</gnm:Name>'
            f'<gnm:MaxCol>{max(cols)}</gnm:MaxCol><gnm:MaxRow>{max(rows)}</gnm:MaxRow>'
            f'<gnm:Cells>{"".join(parts)}</gnm:Cells></gnm:Sheet></gnm:Sheets></gnm:Workbook>\n')


def same(ours, theirs):
    if ours == theirs:
        return True
    try:
        a, b = float(ours), float(theirs)
    except ValueError:
        return False
    return math.isclose(a, b, rel_tol=1e-9, abs_tol=1e-12)


def check(cli, folder, template):
    document = os.path.join(folder, template + ".json")
    native = os.path.join(folder, template + ".brivane")
    for target in (document, native):
        subprocess.run([cli, "new", target, "--template", template, "--date", BUILD_DATE, "--force"], check=True,
                       capture_output=True)
    with open(document, encoding="utf-8") as f:
        cells = json.load(f)["sheets"][0]["cells"]
    formulas = [ref for ref, cell in cells.items() if cell.get("f")]
    if not formulas:
        return 0, []

    source = os.path.join(folder, template + ".gnumeric")
    target = os.path.join(folder, template + ".csv")
    with open(source, "w", encoding="utf-8") as f:
        f.write(gnumeric_workbook(cells))
    subprocess.run(["ssconvert", "--recalc", source, target], check=True, capture_output=True)
    with open(target, encoding="utf-8", newline="") as f:
        grid = list(csv.reader(f))

    ours = subprocess.run([cli, "eval", "--raw", "--now", BUILD_DATE, native] + formulas, check=True,
                          capture_output=True, text=True).stdout.split("\n")
    wrong = []
    for ref, value in zip(formulas, ours):
        row, col = address(ref)
        theirs = grid[row][col] if row < len(grid) and col < len(grid[row]) else ""
        if not same(value, theirs):
            wrong.append(f"{ref} {cells[ref]['f']}: ours {value!r}, gnumeric {theirs!r}")
    return len(formulas), wrong


def main():
    cli = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/test/brivane-cli")
    listed = json.loads(subprocess.run([cli, "templates", "--json"], check=True, capture_output=True,
                                       text=True).stdout)
    failed = False
    with tempfile.TemporaryDirectory() as folder:
        for entry in listed:
            count, wrong = check(cli, folder, entry["id"])
            print(f"{entry['id']:22} {count:4} formula cells, {len(wrong)} differ")
            for line in wrong:
                print("    " + line)
            failed = failed or bool(wrong)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
