#!/usr/bin/python3
"""Hand-run check that tables whose names a save must change or keep (tools/xlsx_table_names_fixture.py:
T1 beside the defined names _T1 and _T1_2, Verdadero and FALSO, TRUE beside VERDADERO) are still found
by every formula after `brivane-cli recalc FILE --out SAVED`, as LibreOffice computes them. Run from the
repository root after building the test tree:

    /usr/bin/python3 tools/xlsx_table_names_peer.py [WORKDIR]    (default: a fresh temporary folder)

LibreOffice recalculates the original and the saved file on loading and writes each as .xlsx, whose
values openpyxl reads. Every formula of the saved file must give the value the fixture says (the
tables' columns summed), and the value LibreOffice gives the original wherever it computes one there
(it takes neither T1 nor TRUE for a table's name, so formulas naming them give an error in the
original; the table is renamed on saving so that they are found).
Needs /usr/bin/python3 with openpyxl, and soffice.
    BRIVANE_CLI=PATH   the program to check (default build/test/brivane-cli)
Prints one line per formula and per check; exits 1 when any fails.
"""
import pathlib
import sys

import openpyxl

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from xlsx_fidelity_checks import CLI, check, failures, peer_workdir, run  # noqa: E402
from xlsx_table_names_fixture import EXPECTED, make  # noqa: E402
from libreoffice import soffice  # noqa: E402


def libreoffice_values(path, work):
    """Each formula cell's value ("Sheet!A1" -> value) as LibreOffice computes it on loading the file."""
    out = work / ("lo-" + path.stem)
    soffice(["--convert-to", "xlsx", "--outdir", out, path], recalc=True, capture_output=True, timeout=600)
    book = openpyxl.load_workbook(out / path.name, data_only=True)
    return {"%s!%s" % (sheet.title, cell.coordinate): cell.value
            for sheet in book.worksheets for row in sheet.iter_rows() for cell in row}


def main():
    work = peer_workdir(("soffice",))
    if work is None:
        return 1
    make(work)
    for name, expected in EXPECTED.items():
        original = work / name
        saved = work / (original.stem + ".ours.xlsx")
        result = run([CLI, "recalc", str(original), "--out", str(saved)])
        check(name + ": recalc --out saves it", result.returncode == 0, result.stderr)
        if result.returncode != 0:
            continue
        before = libreoffice_values(original, work)
        after = libreoffice_values(saved, work)
        for cell, value in expected.items():
            print("      %s %s: meant %s, LibreOffice on the original %r, on the saved file %r"
                  % (name, cell, value, before.get(cell), after.get(cell)))
            check(name + " " + cell + ": the saved file computes it", after.get(cell) == value, after.get(cell))
            if isinstance(before.get(cell), (int, float)):
                check(name + " " + cell + ": as the original computes it", after.get(cell) == before.get(cell),
                      (before.get(cell), after.get(cell)))
    print("%d failed" % len(failures) if failures else "all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
