"""Saves over the input, counted: python3 tools/save_over_survey.py CLI FOLDER (tools/save_over_survey.sh
makes the folder). Each workbook of the folder is copied and `recalc COPY` run in place. A saved one is
compared with its original: the parts, the root elements of the workbook part and of each sheet, and
for the settings among them every attribute and text below them (an element written empty counts as
absent). A refused one gets its refusal, whether the copy stayed byte-identical, and the same
comparison against what `recalc --out` writes, so that a refusal can be told to be real (the output
lacks something) or not. Last, the counts per writing program (the name's part before its first '-')."""
import collections
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

SETTINGS = {"sheetPr", "sheetViews", "sheetFormatPr", "printOptions", "pageMargins", "pageSetup", "headerFooter",
            "calcPr", "fileSharing", "workbookPr", "bookViews", "customSheetViews", "cellWatches", "sheetProtection",
            "workbookProtection", "rowBreaks", "colBreaks", "ignoredErrors", "phoneticPr", "sheetCalcPr"}


def local(tag):
    return tag.split("}")[-1]


def flat(element, path=""):
    """(path, attribute, value) of an element and all below it."""
    here = path + "/" + local(element.tag)
    out = {(here, local(k), v) for k, v in element.attrib.items()}
    if element.text and element.text.strip():
        out.add((here, "#text", element.text.strip()))
    for child in element:
        out |= flat(child, here)
    return out


def top_elements(data):
    """The root's non-empty children by local name, each with what it holds."""
    import xml.etree.ElementTree as ET
    elements = {}
    for child in ET.fromstring(data):
        if len(child) or child.attrib or (child.text or "").strip():
            elements.setdefault(local(child.tag), set()).update(flat(child))
    return elements


def missing(original, saved):
    """Parts of the original not in the saved file, and top-level elements of its sheets and workbook
    part not in the same part there."""
    with zipfile.ZipFile(original) as a, zipfile.ZipFile(saved) as b:
        kept = {n.lower() for n in b.namelist()}
        lacks = [n for n in a.namelist() if n.lower() not in kept and not n.endswith((".rels", "/"))]
        for name in a.namelist():
            if name.lower() in kept and (name.startswith("xl/worksheets/sheet") or name == "xl/workbook.xml"):
                before, after = top_elements(a.read(name)), top_elements(b.read(name))
                for e in sorted(before):
                    if e not in after:
                        lacks.append(f"<{e}> of {name}")
                    elif e in SETTINGS and before[e] - after[e]:
                        gone = sorted(f"{p.split('/', 2)[-1]}@{k}={v}" for p, k, v in before[e] - after[e])
                        lacks.append(f"<{e}> of {name} without " + " ".join(gone))
    return lacks


cli = sys.argv[1]
books = sorted(pathlib.Path(sys.argv[2]).glob("*.xlsx"))
scratch = pathlib.Path(tempfile.mkdtemp(prefix="survey."))
counts = collections.Counter()
refused_kinds = collections.defaultdict(list)
rows = []
for book in books:
    origin = book.name.split("-")[0]
    copy = scratch / book.name
    shutil.copy(book, copy)
    run = subprocess.run([cli, "recalc", str(copy)], capture_output=True, text=True)
    if run.returncode == 0:
        counts[(origin, "saved")] += 1
        rows.append((book.name, "saved", "| not in the saved file: " + (", ".join(missing(book, copy)) or "none")))
        continue
    why = run.stderr.strip().splitlines()
    refusal = next((line for line in why if line.startswith("error:")), "; ".join(why)[:300])
    same = copy.read_bytes() == book.read_bytes()
    out = scratch / ("out-" + book.name)
    subprocess.run([cli, "recalc", str(book), "--out", str(out)], capture_output=True, text=True)
    lacks = missing(book, out) if out.exists() else ["(no output)"]
    counts[(origin, "refused")] += 1
    rows.append((book.name, "refused" + ("" if same else " (FILE CHANGED)"), refusal + " | parts not in --out: " + (", ".join(lacks) or "none")))

for name, state, detail in rows:
    print(f"{name}: {state} {detail}")
print()
for (origin, state), n in sorted(counts.items()):
    print(f"{origin}: {state} {n}")
shutil.rmtree(scratch)
