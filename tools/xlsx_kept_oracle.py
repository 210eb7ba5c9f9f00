#!/usr/bin/env python3
"""Says whether a saved .xlsx gives back what the original held, as an outside reader sees both.

  xlsx_kept_oracle.py ORIGINAL SAVED CHECKS.json

CHECKS is a JSON list; each check names what to compare between the two packages:
  {"part": P, "child": NAME}            every child of P's root element with that local name, as elements
                                        (namespace, name, attributes, text and children; the strict
                                        form's namespaces read as the transitional ones), in order
     "ignore": [ATTR, ...]              attributes left out of the comparison (a value each save sets)
     "sheetRefs": [ATTR, ...]           attributes holding a sheet's number (sheetId), compared by the
                                        name of the sheet each names
     "savedPart": P2                    where the saved package holds it, when elsewhere
     "unordered": true                  the children of those elements compared in any order
  {"part": P, "ext": URI}               the extension entry of P's root extLst with that uri
  {"part": P, "bytes": true}            the part byte for byte; the saved package must also reach it by a
     "from": RELS, "type": NAME         relationship of RELS whose Type ends in NAME, and give it a
                                        content type
Prints a JSON list of the checks that fail, each with why: [] when everything came back. With
--openpyxl, the saved file must also load in openpyxl.
"""
import json
import posixpath
import sys
import xml.etree.ElementTree as ET
import zipfile

TWINS = {
    "http://purl.oclc.org/ooxml/spreadsheetml/main": "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
    "http://purl.oclc.org/ooxml/officeDocument/relationships":
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "http://purl.oclc.org/ooxml/officeDocument/extendedProperties":
        "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties",
}
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"


def split(tag):
    if tag.startswith("{"):
        uri, local = tag[1:].split("}", 1)
        return TWINS.get(uri, uri), local
    return "", tag


def part(package, name):
    for info in package.infolist():
        if info.filename.lower() == name.lower():
            return package.read(info)
    return None


def root_of(package, name):
    data = part(package, name)
    return None if data is None else ET.fromstring(data)


def sheet_names(package):
    """sheetId to sheet name, from the workbook part."""
    root = root_of(package, "xl/workbook.xml")
    names = {}
    if root is None:
        return names
    for element in root.iter():
        if split(element.tag)[1] == "sheet":
            names[element.get("sheetId")] = element.get("name")
    return names


def canonical(element, ignore, sheet_refs, sheets, unordered=False):
    attributes = {}
    for key, value in element.attrib.items():
        uri, local = split(key)
        if local in ignore:
            continue
        if local in sheet_refs:
            value = "sheet:" + str(sheets.get(value))
        attributes[(uri, local)] = value
    inner = [canonical(child, ignore, sheet_refs, sheets) for child in element]
    return (split(element.tag), sorted(attributes.items()), (element.text or "").strip(),
            sorted(inner) if unordered else inner)


def children(root, name):
    return [child for child in root if split(child.tag)[1] == name]


def ext_entry(root, uri):
    for ext_list in children(root, "extLst"):
        for ext in children(ext_list, "ext"):
            if (ext.get("uri") or "").lower() == uri.lower():
                return ext
    return None


def content_type(package, name):
    types = root_of(package, "[Content_Types].xml")
    for override in types:
        if split(override.tag)[1] == "Override" and override.get("PartName", "").lower() == "/" + name.lower():
            return override.get("ContentType")
    extension = name.rsplit(".", 1)[-1].lower()
    for default in types:
        if split(default.tag)[1] == "Default" and default.get("Extension", "").lower() == extension:
            return default.get("ContentType")
    return None


def reached(package, rels_name, type_name, target):
    rels = root_of(package, rels_name)
    if rels is None:
        return False
    source = posixpath.dirname(posixpath.dirname(rels_name))
    for rel in rels:
        if not rel.get("Type", "").endswith("/" + type_name) or rel.get("TargetMode") == "External":
            continue
        goal = rel.get("Target", "")
        path = goal[1:] if goal.startswith("/") else posixpath.normpath(posixpath.join(source, goal))
        if path.lower() == target.lower():
            return True
    return False


def failure(check, original, saved, sheets):
    if check.get("bytes"):
        before, after = part(original, check["part"]), part(saved, check.get("savedPart", check["part"]))
        if before is None:
            return "not in the original"
        if after != before:
            return "not the same bytes" if after is not None else "not in the saved file"
        if "from" in check and not reached(saved, check["from"], check["type"], check["part"]):
            return "no %s relationship of %s reaches it" % (check["type"], check["from"])
        if content_type(saved, check["part"]) is None:
            return "no content type"
        return None
    before_root = root_of(original, check["part"])
    after_root = root_of(saved, check.get("savedPart", check["part"]))
    if before_root is None or after_root is None:
        return "part missing"
    if "ext" in check:
        before, after = [ext_entry(before_root, check["ext"])], [ext_entry(after_root, check["ext"])]
        if before[0] is None:
            return "not in the original"
        if after[0] is None:
            return "not in the saved file"
    else:
        before, after = children(before_root, check["child"]), children(after_root, check["child"])
        if not before:
            return "not in the original"
    ignore, refs = set(check.get("ignore", [])), set(check.get("sheetRefs", []))
    unordered = check.get("unordered", False)
    was = [canonical(e, ignore, refs, sheets[0], unordered) for e in before]
    now = [canonical(e, ignore, refs, sheets[1], unordered) for e in after]
    return None if was == now else "differs: %r became %r" % (was, now)


def main():
    args = [a for a in sys.argv[1:] if a != "--openpyxl"]
    with open(args[2], encoding="utf-8") as f:
        checks = json.load(f)
    failures = []
    with zipfile.ZipFile(args[0]) as original, zipfile.ZipFile(args[1]) as saved:
        sheets = (sheet_names(original), sheet_names(saved))
        for check in checks:
            why = failure(check, original, saved, sheets)
            if why is not None:
                failures.append({"check": check, "why": why})
    if "--openpyxl" in sys.argv:
        import openpyxl
        try:
            openpyxl.load_workbook(args[1])
        except Exception as error:  # any failure to load is what the check reports
            failures.append({"check": "openpyxl", "why": repr(error)})
    print(json.dumps(failures, ensure_ascii=False))


if __name__ == "__main__":
    main()
