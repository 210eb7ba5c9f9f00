#!/usr/bin/env python3
"""Writes tests/data/text/windows1252.txt: the 256 bytes 0x00-0xFF read as windows-1252, in UTF-8.

Python's cp1252 codec leaves 0x81, 0x8D, 0x8F, 0x90 and 0x9D undefined; the WHATWG Encoding Standard
maps them to the C1 controls of the same value, which the error handler below supplies.
"""
import codecs
import pathlib


def whatwg_gaps(error):
    byte = error.object[error.start]
    return chr(byte), error.start + 1


codecs.register_error("whatwg_gaps", whatwg_gaps)
root = pathlib.Path(__file__).resolve().parent.parent
text = bytes(range(256)).decode("cp1252", errors="whatwg_gaps")
(root / "tests/data/text/windows1252.txt").write_bytes(text.encode("utf-8"))
