#!/usr/bin/env python3
"""Writes the gzip fixtures of the native-file tests into tests/data/native/ with Python's own gzip
module, so that the reader is checked against files it did not write itself. Run from the repository
root: python3 tools/make_native_fixtures.py"""
import gzip
import io
import pathlib

OUT = pathlib.Path("tests/data/native")
DOCUMENT = ('{"version":1,"name":"Comprimido.xlsx","sheets":[{"id":"s1","name":"Hoja1",'
            '"cells":{"A1":{"t":"s","v":"año","f":null,"s":0},"B2":{"t":"n","v":2.5,"f":null,"s":0}}}]}')


def member(text: bytes, name: str = "") -> bytes:
    buffer = io.BytesIO()
    # A file name in the header sets the FNAME flag, which readers must skip.
    with gzip.GzipFile(filename=name, mode="wb", fileobj=buffer, mtime=1700000000, compresslevel=9) as out:
        out.write(text)
    return buffer.getvalue()


def main() -> None:
    OUT.mkdir(parents=True, exist_ok=True)
    text = DOCUMENT.encode("utf-8")
    (OUT / "python_named.brivane").write_bytes(member(text, "libro.json"))
    (OUT / "python_plain_header.json").write_bytes(gzip.compress(text, mtime=0))
    # Two members back to back: only one member is a valid file.
    (OUT / "two_members.brivane").write_bytes(gzip.compress(text, mtime=0) + gzip.compress(b" ", mtime=0))


if __name__ == "__main__":
    main()
