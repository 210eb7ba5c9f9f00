#!/usr/bin/env python3
"""Writes the hostile and malformed files that the opening code must handle in bounded work, with an
honest message or a warning for what it did not keep. Everything is derived from a fixed seed, so the
files are the same on every run.

    python3 tools/hostile_files.py --small tests/data/hostile   # the small files the tests read
    python3 tools/hostile_files.py --all /tmp/hostile           # every file, the 1 GiB ones included
    python3 tools/hostile_files.py --all --without-gib /tmp/h   # every file but the 1 GiB ones

The large files are never committed; tools/hostile_figures.sh opens each of them with the Release
program and reports its time and peak memory."""
import argparse
import gzip
import json
import pathlib
import random
import struct
import zipfile
import zlib

SEED = 29
GIB = 1 << 30


def document(cells, sheet_extra=None, names=None):
    sheet = {"id": "s1", "name": "Hoja1", "cells": cells}
    sheet.update(sheet_extra or {})
    doc = {"version": 1, "name": "Hostil.xlsx", "sheets": [sheet]}
    if names is not None:
        doc["definedNames"] = names
    return doc


def compact(doc):
    return json.dumps(doc, ensure_ascii=False, separators=(",", ":"))


# ---- names ----

def doubling_names(levels, uses):
    """nm_0 = 1 and nm_i = nm_(i-1)+nm_(i-1): every level doubles the work of evaluating names afresh."""
    names = {"nm_0": "1"}
    for i in range(1, levels):
        names[f"nm_{i}"] = f"=nm_{i - 1}+nm_{i - 1}"
    cells = {f"A{row}": {"t": None, "v": None, "f": f"=nm_{levels - 1}", "s": 0} for row in range(1, uses + 1)}
    return compact(document(cells, names=names))


def position_names(uses):
    """A chain of names that ends in the using cell's row: evaluated once per cell, not per use."""
    names = {"pos_0": "=FILA()"}
    for i in range(1, 20):
        names[f"pos_{i}"] = f"=pos_{i - 1}+pos_{i - 1}"
    cells = {f"A{row}": {"t": None, "v": None, "f": "=pos_19", "s": 0} for row in range(1, uses + 1)}
    return compact(document(cells, names=names))


def xlsx_package(path, sheet_xml, defined_names="", parts=None, sheet_rels=None):
    """A minimal XLSX package of one sheet, written by Python's zipfile. `parts` maps the names of further
    workbook parts (styles, shared strings) or sheet parts (tables) to their text; the workbook's
    relationships name the styles and shared strings among them, `sheet_rels` the sheet's own."""
    ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    parts = parts or {}
    workbook_rels = [f'<Relationship Id="rId1" Type="{rel}/worksheet" Target="worksheets/sheet1.xml"/>']
    for kind, name in (("styles", "xl/styles.xml"), ("sharedStrings", "xl/sharedStrings.xml")):
        if name in parts:
            workbook_rels.append(f'<Relationship Id="rId{kind}" Type="{rel}/{kind}" Target="{name[3:]}"/>')
    package_parts = {
        "[Content_Types].xml": (
            '<?xml version="1.0" encoding="UTF-8"?>'
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            '<Override PartName="/xl/workbook.xml" '
            'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
            '<Override PartName="/xl/worksheets/sheet1.xml" '
            'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
            "</Types>"),
        "_rels/.rels": (
            '<?xml version="1.0" encoding="UTF-8"?>'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            f'<Relationship Id="rId1" Type="{rel}/officeDocument" Target="xl/workbook.xml"/>'
            "</Relationships>"),
        "xl/workbook.xml": (
            f'<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="{ns}" xmlns:r="{rel}">'
            '<sheets><sheet name="Hoja1" sheetId="1" r:id="rId1"/></sheets>'
            f"{defined_names}</workbook>"),
        "xl/_rels/workbook.xml.rels": (
            '<?xml version="1.0" encoding="UTF-8"?>'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            + "".join(workbook_rels) + "</Relationships>"),
    }
    if sheet_rels:
        package_parts["xl/worksheets/_rels/sheet1.xml.rels"] = (
            '<?xml version="1.0" encoding="UTF-8"?>'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            + sheet_rels + "</Relationships>")
    package_parts.update(parts)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as package:
        for name, text in package_parts.items():
            info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
            package.writestr(info, text, compress_type=zipfile.ZIP_DEFLATED)
        info = zipfile.ZipInfo("xl/worksheets/sheet1.xml", date_time=(2024, 1, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        with package.open(info, "w") as sheet:
            for piece in sheet_xml:
                sheet.write(piece)


def sheet_xml(rows_xml):
    ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    yield f'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="{ns}"><sheetData>'.encode()
    yield from rows_xml
    yield b"</sheetData></worksheet>"


def doubling_names_xlsx(path, levels, uses):
    """The doubling names of doubling_names() in an XLSX package (formulas in the file's English form)."""
    names = ['<definedName name="nm_0">1</definedName>']
    for i in range(1, levels):
        names.append(f'<definedName name="nm_{i}">nm_{i - 1}+nm_{i - 1}</definedName>')
    rows = (f'<row r="{r}"><c r="A{r}"><f>nm_{levels - 1}</f></c></row>'.encode() for r in range(1, uses + 1))
    xlsx_package(path, sheet_xml(rows), "<definedNames>" + "".join(names) + "</definedNames>")


def whitespace_sheet_xlsx(path, total):
    """A sheet part of nearly `total` bytes of blanks around one cell: deflate shrinks it a thousandfold."""
    rows = repeated_pieces(b'<row r="1"><c r="A1"><v>1</v></c></row>', b" " * (1 << 20), total, b"")
    xlsx_package(path, sheet_xml(rows))


def sheet_with(body, after=""):
    """A worksheet part whose sheetData holds `body`, with `after` following it."""
    ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    return [f'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="{ns}" xmlns:r="{rel}"><sheetData>'
            f"{body}</sheetData>{after}</worksheet>".encode()]


def styles_part(xfs, fonts='<font><sz val="11"/><name val="Calibri"/></font>'):
    ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    return (f'<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="{ns}"><fonts>{fonts}</fonts>'
            '<fills><fill><patternFill patternType="none"/></fill></fills><borders><border/></borders>'
            f"<cellXfs>{xfs}</cellXfs></styleSheet>")


def many_names_xlsx(path, count):
    """count defined names, each a reference to a cell of the one sheet."""
    names = "".join(f'<definedName name="nombre{i}">Hoja1!$A${i % 1000 + 1}</definedName>' for i in range(count))
    xlsx_package(path, sheet_with('<row r="1"><c r="A1"><v>1</v></c></row>'), f"<definedNames>{names}</definedNames>")


def unknown_functions_xlsx(path, count):
    """One formula naming `count` distinct functions that do not exist."""
    formula = "+".join(f"FUNCX{i}(1)" for i in range(count))
    xlsx_package(path, sheet_with(f'<row r="1"><c r="A1"><f>{formula}</f><v>0</v></c></row>'))


def shared_text_xlsx(path, cells, text_bytes):
    """`cells` cells that all point at one shared string of `text_bytes` letters."""
    ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    strings = f'<?xml version="1.0" encoding="UTF-8"?><sst xmlns="{ns}"><si><t>{"abcdefghij" * (text_bytes // 10)}</t></si></sst>'
    rows = "".join(f'<row r="{r}"><c r="A{r}" t="s"><v>0</v></c></row>' for r in range(1, cells + 1))
    xlsx_package(path, sheet_with(rows), parts={"xl/sharedStrings.xml": strings})


def many_styles_xlsx(path, count):
    """`count` identical cell formats, a few cells using some of them."""
    xfs = '<xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>' * count
    rows = "".join(f'<row r="{r}"><c r="A{r}" s="{r * 997 % count}"><v>{r}</v></c></row>' for r in range(1, 21))
    xlsx_package(path, sheet_with(rows), parts={"xl/styles.xml": styles_part(xfs)})


def whole_sheet_table_xlsx(path):
    """Two cells and a table over the whole sheet."""
    ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    table = (f'<?xml version="1.0" encoding="UTF-8"?><table xmlns="{ns}" id="1" name="Todo" displayName="Todo" '
             'ref="A1:XFD1048576"><tableColumns count="1"><tableColumn id="1" name="a"/></tableColumns></table>')
    rows = '<row r="1"><c r="A1"><v>1</v></c></row><row r="2"><c r="A2"><v>2</v></c></row>'
    xlsx_package(path, sheet_with(rows, '<tableParts count="1"><tablePart r:id="rT"/></tableParts>'),
                 parts={"xl/tables/table1.xml": table},
                 sheet_rels=f'<Relationship Id="rT" Type="{rel}/table" Target="../tables/table1.xml"/>')


def far_formatted_cell_xlsx(path):
    """A1 = 1, B1 = A1*2 and one bold empty cell in the sheet's last position."""
    rows = ('<row r="1"><c r="A1"><v>1</v></c><c r="B1"><f>A1*2</f><v>2</v></c></row>'
            '<row r="1048576"><c r="XFD1048576" s="1"/></row>')
    xfs = '<xf numFmtId="0" fontId="0" fillId="0" borderId="0"/><xf numFmtId="0" fontId="1" fillId="0" borderId="0"/>'
    fonts = '<font><sz val="11"/><name val="Calibri"/></font><font><b/><sz val="11"/><name val="Calibri"/></font>'
    xlsx_package(path, sheet_with(rows), parts={"xl/styles.xml": styles_part(xfs, fonts)})


def oversized_styles_xlsx(path, part_bytes):
    """A well-formed styles part just over `part_bytes` bytes (identical cell formats)."""
    xf = '<xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>'
    xlsx_package(path, sheet_with('<row r="1"><c r="A1"><v>1</v></c></row>'),
                 parts={"xl/styles.xml": styles_part(xf * (part_bytes // len(xf) + 1))})


# ---- the workbook document ----

def dropped_members():
    """One sheet with one of each kind of content the reader cannot keep as written."""
    cells = {
        "A1": {"t": "s", "v": "se queda", "f": None, "s": 0},
        "XFE1": {"t": "n", "v": 1, "f": None, "s": 0},
        "A1048577": {"t": "n", "v": 2, "f": None, "s": 0},
        "A0": {"t": "n", "v": 3, "f": None, "s": 0},
        "hola": {"t": "n", "v": 4, "f": None, "s": 0},
        "A2": 5,
        "A3": {"t": "s", "v": {"anidado": True}, "f": None, "s": 0},
        "A5": {"t": "n", "v": 1, "f": None, "s": 4294967297},
    }
    text = compact(document(cells, {
        "freeze": {"rows": -2147483648, "cols": 99999999},
        "zoom": 1e308,
        "rowHeights": {"-1": 30, "99999999999": 40, "7": 25},
        "colWidths": {"B": 80, "XFE": 90},
        "styles": {"no": "es un array"},
        "merged": "A1:B2",
        "tables": {},
        "comments": [],
        "hiddenRows": [3, 0, -1],
    }))
    # JSON has no literal for a number beyond the double range; the text writes one directly.
    text = text.replace('"A5":', '"A4":{"t":"n","v":1e99999,"f":null,"s":0},"A5":', 1)
    return text.replace('"name":"Hostil.xlsx"', '"name":"Hostil.xlsx","charts":{"no":"es un array"}', 1)


def cells_in_row_one(count):
    """count cells in row 1: past column XFD (16,384) they lie outside the sheet."""
    parts = ['{"version":1,"name":"Fila.xlsx","sheets":[{"id":"s1","name":"Hoja1","cells":{']
    col_letters = []
    for col in range(1, count + 1):
        letters = ""
        n = col
        while n > 0:
            n, rem = divmod(n - 1, 26)
            letters = chr(65 + rem) + letters
        col_letters.append(f'"{letters}1":{{"t":"n","v":{col},"f":null,"s":0}}')
    parts.append(",".join(col_letters))
    parts.append("}}]}")
    return "".join(parts)


def lone_surrogate_json():
    return '{"sheets":[{"id":"s1","name":"Hoja1","cells":{"A1":{"t":"s","v":"a\\ud800b","f":null,"s":0}}}]}'


# ---- compressed documents ----

def gzip_member(chunks):
    """One gzip member (window bits 31) of the text given in pieces."""
    compressor = zlib.compressobj(9, zlib.DEFLATED, 31)
    out = bytearray()
    for chunk in chunks:
        out += compressor.compress(chunk)
    out += compressor.flush()
    return bytes(out)


def repeated_pieces(head, piece, count, tail):
    """head, `count` bytes of `piece` repeated, and tail, in pieces."""
    yield head
    left = count
    while left > 0:
        n = min(left, len(piece))
        yield piece[:n]
        left -= n
    yield tail


def repeated_between(head, piece, count, tail):
    """One gzip member of head, `count` bytes of `piece` repeated, and tail."""
    return gzip_member(repeated_pieces(head, piece, count, tail))


def whitespace_bomb(total):
    """A valid document whose text is nearly all blanks between two members."""
    head = b'{"version":1,"name":"Blancos.xlsx",'
    tail = b'"sheets":[{"id":"s1","name":"Hoja1","cells":{"A1":{"t":"n","v":1,"f":null,"s":0}}}]}'
    return repeated_between(head, b" " * (1 << 20), total - len(head) - len(tail), tail)


def text_cell_pieces(name, text_bytes, rng):
    """A function that gives, in pieces, a document holding a single text cell of `text_bytes` bytes."""
    head = b'{"version":1,"name":"' + name + b'.xlsx","sheets":[{"id":"s1","name":"Hoja1","cells":{"A1":{"t":"s","v":"'
    tail = b'","f":null,"s":0}}}]}'
    letters = bytes(rng.choice(b"abcdefghij") for _ in range(997)) * 1052
    return lambda: repeated_pieces(head, letters, text_bytes, tail)


def one_text_cell(total, rng):
    return gzip_member(text_cell_pieces(b"Texto", total, rng)())


def declared_too_large():
    """A small valid member whose trailer claims more than 1 GiB of text."""
    member = bytearray(gzip.compress(b'{"sheets":[]}', mtime=0))
    member[-4:] = struct.pack("<I", GIB + 1)
    return bytes(member)


# ---- delimited text ----

def nul_csv():
    return b"\0" * 10_000


def unbalanced_quote_csv(rng, rows, quote_line):
    lines = ["nombre;importe"]
    for i in range(2, rows + 1):
        name = "".join(rng.choice("abcdefgh") for _ in range(6))
        if i == quote_line:
            name = '"' + name  # never closed: the rest of the file becomes this field
        lines.append(f"{name};{rng.randint(1, 999)}")
    return ("\n".join(lines) + "\n").encode("utf-8")


def utf16_csv_lone_surrogate():
    text = "a;b\n1;\ud800\n"
    return b"\xff\xfe" + text.encode("utf-16-le", "surrogatepass")


# ---- XML ----

def nul_xml():
    return b"<r><v>1</v><v>2\0</v></r>"


def surrogate_reference_xml():
    return b"<r><v>&#xD800;</v><v>2</v></r>"


def utf16_xml_lone_surrogate():
    text = "<r><v>a\ud800</v><v>b</v></r>"
    return b"\xff\xfe" + text.encode("utf-16-le", "surrogatepass")


def distinct_attribute_names(count):
    attrs = " ".join(f'a{i}="1"' for i in range(count))
    return f"<r><v {attrs}/><v/></r>".encode("ascii")


def many_attributes(count):
    """Attributes spread over many records; streams in."""
    records = []
    for i in range(0, count, 20):
        attrs = " ".join(f'a{j}="{j}"' for j in range(i, min(i + 20, count)))
        records.append(f"<v {attrs}/>")
    return ("<r>" + "".join(records) + "</r>").encode("ascii")


def big_text_node_xml(text_bytes, rng):
    """A table of records after one large text node."""
    letters = "".join(rng.choice("abcdefghij") for _ in range(4096))
    big = (letters * (text_bytes // len(letters) + 1))[:text_bytes]
    items = "".join(f"<item><n>{i}</n><t>x{i}</t></item>" for i in range(50))
    return f"<r><nota>{big}</nota>{items}</r>".encode("ascii")


def write(out, name, data):
    path = out / name
    path.write_bytes(data.encode("utf-8") if isinstance(data, str) else data)


def write_pieces(out, name, chunks):
    with open(out / name, "wb") as f:
        for chunk in chunks:
            f.write(chunk)


def small_files(out, rng):
    write(out, "dropped_members.json", dropped_members())
    write(out, "lone_surrogate.json", lone_surrogate_json())
    write(out, "nul.csv", nul_csv())
    write(out, "unbalanced_quote.csv", unbalanced_quote_csv(rng, 40, 12))
    write(out, "utf16_lone_surrogate.csv", utf16_csv_lone_surrogate())
    write(out, "nul.xml", nul_xml())
    write(out, "surrogate_reference.xml", surrogate_reference_xml())
    write(out, "utf16_lone_surrogate.xml", utf16_xml_lone_surrogate())
    write(out, "declared_too_large.brivane", declared_too_large())
    write(out, "doubling_names.json", doubling_names(61, 1000))
    doubling_names_xlsx(out / "doubling_names.xlsx", 61, 1000)


def large_files(out, rng, gib):
    write(out, "doubling_names_100.json", doubling_names(61, 100))
    write(out, "position_names.json", position_names(100_000))
    write(out, "cells_in_row_one.json", cells_in_row_one(1_000_000))
    write(out, "unbalanced_quote_big.csv", unbalanced_quote_csv(rng, 1_000_000, 10))
    write(out, "distinct_attribute_names.xml", distinct_attribute_names(100_000))
    write(out, "many_attributes.xml", many_attributes(400_000))
    write(out, "big_text_node.xml", big_text_node_xml(40 << 20, rng))
    whitespace_sheet_xlsx(out / "whitespace_sheet.xlsx", 250 << 20)
    many_names_xlsx(out / "many_names.xlsx", 100_000)
    unknown_functions_xlsx(out / "unknown_functions.xlsx", 100_000)
    shared_text_xlsx(out / "shared_text.xlsx", 12_000, 1 << 20)
    many_styles_xlsx(out / "many_styles.xlsx", 600_000)
    whole_sheet_table_xlsx(out / "whole_sheet_table.xlsx")
    far_formatted_cell_xlsx(out / "far_formatted_cell.xlsx")
    oversized_styles_xlsx(out / "oversized_styles.xlsx", (32 << 20) + 4096)
    if not gib:
        return
    write(out, "whitespace_bomb.brivane", whitespace_bomb(GIB - 4096))
    write(out, "one_text_cell.brivane", one_text_cell(GIB - 4096, rng))
    over_gib = text_cell_pieces(b"Grande", GIB + 4096, rng)  # a text just over what a compressed file may hold
    write_pieces(out, "over_gib_text.json", over_gib())
    write(out, "over_gib_text.brivane", gzip_member(over_gib()))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--small", action="store_true", help="only the small files the tests read")
    parser.add_argument("--all", action="store_true", help="every file, the 1 GiB ones included")
    parser.add_argument("--without-gib", action="store_true", help="with --all: the 1 GiB files left out")
    parser.add_argument("out", type=pathlib.Path)
    args = parser.parse_args()
    args.out.mkdir(parents=True, exist_ok=True)
    rng = random.Random(SEED)
    small_files(args.out, rng)
    if args.all:
        large_files(args.out, rng, not args.without_gib)


if __name__ == "__main__":
    main()
