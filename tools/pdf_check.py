#!/usr/bin/env python3
"""Reads a PDF written with a classic cross-reference table and reports what the tests check, as JSON.

Usage: tools/pdf_check.py file.pdf

Independent of the writer: it finds every object through the cross-reference table, checks that every
entry is a 20-byte line pointing at its own object's number line and that startxref points at "xref",
recomputes the file identifier (two 64-bit accumulators over the bytes up to the end of the table) and
compares it with the trailer's, inflates Flate streams with zlib, and walks catalog -> page tree -> pages.
Output: {"errors": [...], "size": N, "objects": N, "catalog": text, "info": {key: text},
"pages": [{"mediaBox": [numbers], "content": text, "filter": text}]}.
"""
import json
import re
import sys
import zlib

MASK = (1 << 64) - 1


def identifier(data):
    a = 0x14650FB0739D0383
    b = 0x100000001B3
    for byte in data:
        a = ((a ^ byte) * 0x100000001B3) & MASK
        b = (((b ^ byte) * 0x14650FB0739D0383) + 7) & MASK
    return "%016X%016X" % (a, b)


def text_string(token):
    """A hexadecimal UTF-16BE string with its byte-order mark, or a literal string, as text."""
    token = token.strip()
    if token.startswith("<"):
        raw = bytes.fromhex(token[1:-1])
        if raw.startswith(b"\xfe\xff"):
            return raw[2:].decode("utf-16-be")
        return raw.decode("latin-1")
    return token[1:-1]


def main(path):
    data = open(path, "rb").read()
    errors = []
    report = {"errors": errors}
    if not data.startswith(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n"):
        errors.append("header")
    m = re.search(rb"startxref\n(\d+)\n%%EOF\n$", data)
    if not m:
        errors.append("no startxref at the end")
        print(json.dumps(report))
        return
    xref = int(m.group(1))
    if data[xref:xref + 5] != b"xref\n":
        errors.append("startxref does not point at xref")
    head = re.match(rb"xref\n0 (\d+)\n", data[xref:])
    count = int(head.group(1))
    table = xref + head.end()
    offsets = []
    for i in range(count):
        line = data[table + 20 * i: table + 20 * (i + 1)]
        if i == 0:
            if line != b"0000000000 65535 f \n":
                errors.append("free entry")
            continue
        if not re.fullmatch(rb"\d{10} 00000 n \n", line):
            errors.append("xref line %d is not 20 bytes of the in-use form" % i)
            continue
        offset = int(line[:10])
        if not data[offset:].startswith(b"%d 0 obj\n" % i):
            errors.append("xref line %d does not point at object %d" % (i, i))
        offsets.append(offset)
    end = table + 20 * count
    t = re.match(rb"trailer\n<< /Size (\d+) /Root (\d+) 0 R /Info (\d+) 0 R /ID \[<([0-9A-F]{32})> <([0-9A-F]{32})>\] >>\n",
                 data[end:])
    if not t:
        errors.append("trailer form")
        print(json.dumps(report))
        return
    report["size"] = int(t.group(1))
    if int(t.group(1)) != count:
        errors.append("trailer size differs from the table")
    ident = identifier(data[:end])
    if t.group(4).decode() != ident or t.group(5).decode() != ident:
        errors.append("identifier %s, recomputed %s" % (t.group(4).decode(), ident))
    report["identifier"] = ident
    report["objects"] = len(offsets)

    def body(number):
        start = offsets[number - 1] + len(b"%d 0 obj\n" % number)
        stop = data.index(b"\nendobj\n", start)
        if b"\nstream\n" in data[start:stop]:
            dictionary_end = data.index(b" >>\nstream\n", start)
            dictionary = data[start:dictionary_end + 3].decode("latin-1")
            length = int(re.search(r"/Length (\d+)", dictionary).group(1))
            payload_start = dictionary_end + len(b" >>\nstream\n")
            payload = data[payload_start:payload_start + length]
            stop = data.index(b"\nendobj\n", payload_start + length)
            if data[payload_start + length:stop] != b"\nendstream":
                errors.append("object %d: stream length" % number)
            return dictionary, payload
        return data[start:stop].decode("latin-1"), None

    root = int(t.group(2))
    catalog, _ = body(root)
    report["catalog"] = catalog
    info_text, _ = body(int(t.group(3)))
    report["info"] = {k: text_string(v) for k, v in
                      re.findall(r"/(\w+) (<[0-9A-F]*>|\([^)]*\))", info_text)}
    tree_number = int(re.search(r"/Pages (\d+) 0 R", catalog).group(1))
    tree, _ = body(tree_number)
    report["pageTree"] = tree
    pages = []
    for kid in re.findall(r"(\d+) 0 R", re.search(r"/Kids \[([^\]]*)\]", tree).group(1)):
        page, _ = body(int(kid))
        box = [float(x) for x in re.search(r"/MediaBox \[([^\]]*)\]", page).group(1).split()]
        contents = int(re.search(r"/Contents (\d+) 0 R", page).group(1))
        dictionary, payload = body(contents)
        flate = "/Filter /FlateDecode" in dictionary
        content = zlib.decompress(payload) if flate else payload
        pages.append({"mediaBox": box, "content": content.decode("latin-1"),
                      "filter": "FlateDecode" if flate else "", "page": page})
    report["pages"] = pages
    print(json.dumps(report))


if __name__ == "__main__":
    main(sys.argv[1])
