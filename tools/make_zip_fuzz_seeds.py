#!/usr/bin/env python3
"""Writes the seed inputs of the zip package fuzz target into fuzz/corpus/zip_package/.

Archives come from Python's zipfile (stored, deflated, streamed with data descriptors, with a
comment, a small workbook-shaped package, every ZIP64 record a streaming writer leaves), and a few are
then patched where hostile files lie: declared sizes of 0 and 0xFFFFFFFF, an entry count beyond the
directory, a directory offset past the end, a CRC-32 that does not match, a ZIP64 locator pointing past
the end. Run by hand; the output is committed. Usage: tools/make_zip_fuzz_seeds.py
"""
import io
import os
import struct
import warnings
import zipfile

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "corpus", "zip_package")
DATE = (2000, 1, 1, 0, 0, 0)


def archive(entries, comment=b"", streamed=False):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as z:
        z.comment = comment
        for name, data, method in entries:
            info = zipfile.ZipInfo(name, DATE)
            info.compress_type = method
            if streamed:
                with z.open(info, "w") as stream:
                    stream.write(data)
            else:
                z.writestr(info, data)
    return buffer.getvalue()


class Stream:
    """Write-only: zipfile cannot seek back, so it writes data descriptors, as streaming writers do."""

    def __init__(self, buffer):
        self.buffer = buffer

    def write(self, data):
        return self.buffer.write(data)

    def flush(self):
        pass


def zip64_archive(entries):
    """Every ZIP64 record: the limits past which zipfile writes them lowered to zero for this archive."""
    limits = zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT
    zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT = 0, 0
    try:
        buffer = io.BytesIO()
        with zipfile.ZipFile(Stream(buffer), "w") as z:
            for name, data, method in entries:
                info = zipfile.ZipInfo(name, DATE)
                info.compress_type = method
                with z.open(info, "w", force_zip64=True) as stream:
                    stream.write(data)
        return buffer.getvalue()
    finally:
        zipfile.ZIP64_LIMIT, zipfile.ZIP_FILECOUNT_LIMIT = limits


def patch_central(data, field_offset, value):
    """Sets a 32-bit field of the first central directory header."""
    at = data.index(b"PK\x01\x02") + field_offset
    return data[:at] + struct.pack("<I", value) + data[at + 4:]


def patch_end(data, field_offset, packed):
    at = data.rindex(b"PK\x05\x06") + field_offset
    return data[:at] + packed + data[at + len(packed):]


def main():
    warnings.simplefilter("ignore")  # the duplicate names are on purpose
    os.makedirs(OUT, exist_ok=True)
    deflated, stored = zipfile.ZIP_DEFLATED, zipfile.ZIP_STORED
    sheet = b'<worksheet><sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData></worksheet>'
    workbook = [
        ("[Content_Types].xml", b"<Types/>", deflated),
        ("xl/workbook.xml", b"<workbook><sheets><sheet name=\"H\" r:id=\"rId1\"/></sheets></workbook>", deflated),
        ("xl/worksheets/sheet1.xml", sheet, deflated),
        ("XL/STYLES.XML", b"<styleSheet/>", stored),
    ]
    seeds = {
        "empty_archive": archive([]),
        "stored_and_deflated": archive([("a.txt", b"hola " * 20, deflated), ("b.bin", bytes(range(64)), stored)]),
        "streamed_descriptors": archive([("s.xml", sheet * 3, deflated)], streamed=True),
        "with_comment": archive([("c.xml", b"<c/>", deflated)], comment=b"comentario"),
        "workbook_like": archive(workbook),
        "duplicate_and_odd_names": archive(
            [("d.xml", b"first", stored), ("d.xml", b"second", stored), ("..", b"dots", stored), ("/", b"", stored)]),
    }
    zeros = archive([("bomb.xml", bytes(200000), deflated)])
    seeds["declared_zero"] = patch_central(zeros, 24, 0)
    seeds["declared_all_ones"] = patch_central(zeros, 24, 0xFFFFFFFF)
    seeds["count_beyond_directory"] = patch_end(seeds["stored_and_deflated"], 8, struct.pack("<HH", 500, 500))
    seeds["directory_past_end"] = patch_end(seeds["stored_and_deflated"], 16, struct.pack("<I", 0x7FFF0000))
    seeds["local_header_past_end"] = patch_central(seeds["stored_and_deflated"], 42, 0xFFFFFFF0)
    seeds["crc_mismatch"] = patch_central(seeds["stored_and_deflated"], 16, 0x12345678)
    seeds["zip64_streamed"] = zip64_archive(workbook)
    locator = seeds["zip64_streamed"].rindex(b"PK\x06\x07")
    seeds["zip64_locator_past_end"] = (seeds["zip64_streamed"][:locator + 8] + struct.pack("<Q", 0x7FFF0000) +
                                       seeds["zip64_streamed"][locator + 16:])
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
