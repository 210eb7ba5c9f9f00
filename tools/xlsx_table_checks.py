#!/usr/bin/python3
"""Hand-run check that a table with a totals row (a label, functions, a custom formula), calculated
columns, its column options, a comment and a filter comes back from brivane-cli whole, and that the
file written opens in the peers. Run from the repository root after building the test tree:

    /usr/bin/python3 tools/xlsx_table_checks.py [WORKDIR]    (default: a fresh temporary folder)

The fixture (tools/xlsx_table_fixture.py) is written by openpyxl and converted by brivane-cli to
.xlsx, straight and through a workbook JSON document. Each result must load in openpyxl with no warning
and read the table as openpyxl reads it in the original, convert in gnumeric with nothing on standard
error that the original does not give, and convert in LibreOffice to the CSV that LibreOffice makes of
the original.
Needs /usr/bin/python3 with openpyxl, ssconvert and soffice.
    BRIVANE_CLI=PATH   the program to check (default build/test/brivane-cli)
Prints one line per check; exits 1 when any fails.
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from xlsx_fidelity_checks import (CLI, LO_CSV, check, csv_rows, failures, gnumeric_notes,  # noqa: E402
                                  libreoffice, peer_workdir, run)
from xlsx_table_fixture import table_book, table_read  # noqa: E402


def main():
    work = peer_workdir(("ssconvert", "soffice"))
    if work is None:
        return 1
    original = work / "tabla.xlsx"
    table_book(original)
    expected = table_read(original)
    document = work / "tabla.json"
    results = {"straight": work / "tabla.ours.xlsx", "through JSON": work / "tabla.json.ours.xlsx"}
    for source, target in ((original, results["straight"]), (original, document), (document, results["through JSON"])):
        converted = run([CLI, "convert", str(source), str(target)])
        check(source.name + " -> " + target.name + ": converts", converted.returncode == 0, converted.stderr)
    peer_csv = csv_rows(libreoffice(original, work, LO_CSV))
    original_notes = gnumeric_notes(original, work)[1]
    for label, ours in results.items():
        try:
            read = table_read(ours)
            check(label + ": openpyxl reads the table as in the original", read == expected, (read, expected))
        except Exception as error:  # noqa: BLE001 - any refusal is the finding
            check(label + ": openpyxl loads it", False, error)
        code, notes = gnumeric_notes(ours, work)
        check(label + ": gnumeric converts it without a word of its own", code == 0 and not notes - original_notes, notes)
        lo = libreoffice(ours, work, LO_CSV)
        check(label + ": LibreOffice opens it and shows what it shows of the original",
              lo is not None and csv_rows(lo) == peer_csv, lo and csv_rows(lo))
    print("%d failed" % len(failures) if failures else "all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
