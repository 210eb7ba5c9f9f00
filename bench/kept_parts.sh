#!/usr/bin/env bash
# Kept parts (custom XML, printer settings) beside the same workbook without them: `info`, `recalc --out`
# to .xlsx and `convert` to .json of each package of bench/make_kept_parts_bench.py, with the builds
# side by side and interleaved (bench/builds.sh, bench/interleaved.py): median wall time, CPU time and
# peak memory. Then this build's saved packages are checked: every kept part as it came, byte for byte,
# under its name and content type, and reached by the relationships written.
#   [BRIVANE_CLI_OLD=OLDER_CLI] bench/kept_parts.sh [WORKDIR]    (ROUNDS, default 3)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/builds.sh"
bench_workdir "${1:-}"
[ -f "$work/printers_300_base.xlsx" ] || python3 "$root/bench/make_kept_parts_bench.py" "$work"
cd "$work"
rounds="${ROUNDS:-3}"
for book in customxml_200 customxml_big printers_300; do
  for form in "${book}_base" "$book"; do
    side_by_side "$rounds" "$form.xlsx, info" info "$form.xlsx"
    side_by_side "$rounds" "$form.xlsx, recalc --out" recalc "$form.xlsx" --out "out_$form.xlsx"
  done
done
side_by_side 1 "customxml_big.xlsx, convert to .json" convert customxml_big.xlsx out_big.json

echo "== this build's saved packages"
"$cli" recalc customxml_200.xlsx --out saved_customxml_200.xlsx >/dev/null
"$cli" recalc customxml_big.xlsx --out saved_customxml_big.xlsx >/dev/null
"$cli" recalc printers_300.xlsx --out saved_printers_300.xlsx >/dev/null
python3 - <<'PY'
import posixpath, re, urllib.parse, zipfile
import xml.etree.ElementTree as ET

def types(z):
    root = ET.fromstring(z.read("[Content_Types].xml"))
    return {e.get("PartName"): e.get("ContentType") for e in root if e.get("PartName")}

def reached(z, rels_part, base):
    if rels_part not in z.namelist():
        return set()
    names = set()
    for r in ET.fromstring(z.read(rels_part)):
        if r.get("TargetMode") != "External":
            target = urllib.parse.unquote(posixpath.normpath(posixpath.join(base, r.get("Target"))))
            names.add(target)
    return names

def check_custom(source, saved):
    a, b = zipfile.ZipFile(source), zipfile.ZipFile(saved)
    kept = [n for n in a.namelist() if n.startswith("customXml/")]
    same = all(n in b.namelist() and a.read(n) == b.read(n) for n in kept)
    ta, tb = types(a), types(b)
    typed = all(tb.get("/" + n) == ta.get("/" + n) for n in kept if "/" + n in ta)
    decoded = {urllib.parse.unquote(n) for n in b.namelist()}
    targets = reached(b, "xl/_rels/workbook.xml.rels", "xl")
    reach = all(urllib.parse.unquote(n) in targets for n in kept if re.fullmatch(r"customXml/item\d+\.xml", n))
    print("  %s: %d parts %s, content types %s, relationships %s" % (
        saved, len(kept), "byte for byte" if same else "DIFFER", "kept" if typed else "DIFFER",
        "reach them" if reach and targets <= decoded else "DO NOT REACH THEM"))

def check_printers(source, saved):
    a, b = zipfile.ZipFile(source), zipfile.ZipFile(saved)
    kept = [n for n in a.namelist() if n.startswith("xl/printerSettings/")]
    same = all(n in b.namelist() and a.read(n) == b.read(n) for n in kept)
    targets = reached(b, "xl/worksheets/_rels/sheet1.xml.rels", "xl/worksheets")
    print("  %s: %d printer settings parts %s, relationships %s" % (
        saved, len(kept), "byte for byte under their names" if same else "DIFFER",
        "reach them" if set(kept) <= targets else "DO NOT REACH THEM"))

check_custom("customxml_200.xlsx", "saved_customxml_200.xlsx")
check_custom("customxml_big.xlsx", "saved_customxml_big.xlsx")
check_printers("printers_300.xlsx", "saved_printers_300.xlsx")
PY
