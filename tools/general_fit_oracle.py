#!/usr/bin/python3
"""Writes tests/data/render/general_fit.tsv: what LibreOffice shows for numbers in the General format in
columns of a few widths, with the decimal comma of es-ES. Run by hand (minutes; needs LibreOffice and
poppler-utils): python3 tools/general_fit_oracle.py

The sheets go to LibreOffice as a flat ODS file: one sheet per width, column A exactly that many pixels
of 1/96 inch wide, one value per row, Liberation Sans at 9.85 points, no header or footer. Our 11-point
text lays out at a font height (ascent plus descent) of 14.67 pixels, which for Liberation Sans is an em
of 13.13 pixels, as wide as LibreOffice's 9.85 points: so both fit the same digits in the same room.
The PDF LibreOffice prints is read back with pdftotext, one line per cell.
Lines: "width<TAB>value (repr)<TAB>shown text".
"""
import pathlib
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from libreoffice import soffice  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT = ROOT / "tests" / "data" / "render" / "general_fit.tsv"
POINTS = 11 * 2048 / 2288  # Liberation Sans: units per em over ascent plus descent

WIDTHS = [30, 40, 50, 64, 80, 100]
VALUES = [
    1 / 3, 2 / 3, 3.141592653589793, 98765432.1, 12345678901234.0, -0.000123456789, 123456.789,
    1234567.891, -1234.5678, 9.99999999, 99999999.9, 0.00999, 1.5e-07, 123456789012.0, -9.87654321e-10,
    6.02214076e23, 0.000999999, 9007199254740992.0, 1e100, 0.5,
]

NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"')


def document():
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           f'<office:document {NS} office:version="1.2" '
           'office:mimetype="application/vnd.oasis.opendocument.spreadsheet">',
           '<office:font-face-decls><style:font-face style:name="Liberation Sans" '
           'svg:font-family="\'Liberation Sans\'"/></office:font-face-decls>',
           '<office:styles><style:default-style style:family="table-cell"><style:text-properties '
           f'style:font-name="Liberation Sans" fo:font-size="{POINTS:.2f}pt" fo:language="es" fo:country="ES"/>'
           '</style:default-style></office:styles>',
           '<office:automatic-styles>']
    for w in WIDTHS:
        out.append(f'<style:style style:name="co{w}" style:family="table-column">'
                   f'<style:table-column-properties style:column-width="{w / 96:.6f}in"/></style:style>')
    out.append('<style:page-layout style:name="pm1"/></office:automatic-styles>')
    out.append('<office:master-styles><style:master-page style:name="Default" style:page-layout-name="pm1">'
               '<style:header style:display="false"/><style:footer style:display="false"/>'
               '</style:master-page></office:master-styles>')
    out.append('<office:body><office:spreadsheet>')
    for w in WIDTHS:
        out.append(f'<table:table table:name="ancho{w}"><table:table-column table:style-name="co{w}"/>')
        for v in VALUES:
            out.append('<table:table-row><table:table-cell office:value-type="float" '
                       f'office:value="{v!r}"/></table:table-row>')
        out.append('</table:table>')
    out.append('</office:spreadsheet></office:body></office:document>')
    return '\n'.join(out)


def main():
    with tempfile.TemporaryDirectory() as folder:
        source = pathlib.Path(folder) / "general.fods"
        source.write_text(document(), encoding="utf-8")
        soffice(["--convert-to", "pdf", "--outdir", folder, source], capture_output=True,
                env={"PATH": "/usr/bin:/bin", "HOME": folder, "LANG": "es_ES.UTF-8"})
        text = subprocess.run(["pdftotext", "-layout", str(source.with_suffix(".pdf")), "-"], check=True,
                              capture_output=True, text=True).stdout
    pages = [[line.strip() for line in page.splitlines() if line.strip()] for page in text.split("\f")]
    pages = [page for page in pages if page]
    if len(pages) != len(WIDTHS) or any(len(page) != len(VALUES) for page in pages):
        raise SystemExit(f"unexpected pages: {pages}")
    lines = []
    for width, page in zip(WIDTHS, pages):
        for value, shown in zip(VALUES, page):
            if not re.fullmatch(r"-?[0-9,E+\-]+|#+", shown):
                raise SystemExit(f"unexpected text {shown!r}")
            lines.append(f"{width}\t{value!r}\t{shown}\n")
    OUT.write_text("".join(lines), encoding="utf-8")
    print(f"{OUT}: {len(lines)} cases")


if __name__ == "__main__":
    main()
