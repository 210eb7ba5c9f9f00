#!/usr/bin/env bash
# Whole-process figures for the command line, run by hand: wall time, CPU time (user + system) and peak
# memory of real runs of the Release brivane-cli, each measured with /usr/bin/time -v (best of three).
#   bench/whole_process.sh [WORKDIR]      (default: a fresh temporary folder, removed afterwards)
# Scenarios: `eval =1+2`; recalc and convert of the 100,000-row workbook of bench_workbook_doc
# (three numbers and two formulas per row over a 1,000-row lookup table); recalc of a document of
# 3,000,000 cells; opening the .brivane of a 2.8-million-cell CSV table; a document of 50,000 sheets;
# a CSV file whose first line is 10 MB of delimiters. Then the shapes that grow down a column (running
# sums, shares of a column total, running extremes over their own column) at 20,000 and 100,000 rows,
# the 100,000-row workbook recalculated to CSV and a 350,000 x 8 CSV table opened by `info`; when
# gnumeric's ssconvert is installed, the same workbooks recalculated by it (as .xlsx) beside ours.
#   SCENARIOS=scale   only the second group; SCENARIOS=base only the first (default: both)
#   BRIVANE_CLI=PATH  measures another build of the program (a Release tree of an older commit)
#   RUNS=N            runs per figure (default 3); a run past TIMEOUT seconds (default 600) is cut,
#                     and one that asks for more than MEMORY_MB of address space (default 8192) fails
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/measure.sh" "${1:-}"
cmake --build "$root/build/release" --target bench_workbook_doc >/dev/null
scenarios="${SCENARIOS:-all}"

(cd "$work" && "$root/build/release/bench_workbook_doc" --generate book.json >/dev/null)

base() {
python3 - "$work/big.json" <<'PY'
import json, random, sys
# 300,000 rows of 10 cells: eight numbers and two formulas that read them.
random.seed(7)
cells = {}
for row in range(1, 300_001):
    r = str(row)
    for col in "ABCDEFGH":
        cells[col + r] = {"t": "n", "v": random.randint(0, 999_999) / 100}
    cells["I" + r] = {"t": "n", "v": 0, "f": "=SUMA(A" + r + ":H" + r + ")"}
    cells["J" + r] = {"t": "n", "v": 0, "f": "=SI(A" + r + ">B" + r + ";1;0)"}
json.dump({"version": 1, "sheets": [{"id": "s1", "name": "Datos", "cells": cells}]},
          open(sys.argv[1], "w"), separators=(",", ":"))
PY
python3 - "$work" <<'PY'
import json, random, sys
work = sys.argv[1]
random.seed(11)
# 280,000 rows of 10 fields (2.8 million cells): numbers, decimal commas, words, dates.
words = ["alfa", "beta", "gamma", "delta", "epsilon", "zeta", "theta"]
with open(work + "/table.csv", "w") as f:
    f.write(";".join("Columna%d" % i for i in range(10)) + "\n")
    for r in range(280_000):
        f.write(";".join([str(random.randint(0, 9_999_999)), "%d,%02d" % (random.randint(0, 99_999), random.randint(0, 99)),
                          random.choice(words) + " " + random.choice(words), str(r), str(random.randint(0, 9)),
                          "x%d" % random.randint(0, 99_999), str(random.randint(0, 9_999_999)),
                          "2024-01-%02d" % random.randint(1, 28), "%d,%d" % (random.randint(0, 999), random.randint(0, 9)),
                          str(random.randint(0, 9_999))]) + "\n")
# 50,000 sheets of a number and a formula.
sheets = [{"id": "s%d" % (i + 1), "name": "H%d" % (i + 1),
           "cells": {"A1": {"t": "n", "v": i}, "B1": {"t": "n", "v": 0, "f": "=A1*2"}}} for i in range(50_000)]
json.dump({"version": 1, "sheets": sheets}, open(work + "/sheets.json", "w"), separators=(",", ":"))
open(work + "/delimiters.csv", "w").write(";" * 10_000_000 + "\n1;2\n")
PY
"$cli" convert "$work/table.csv" "$work/table.brivane" >/dev/null

cd "$work"
measure "eval =1+2" "$cli" eval =1+2
measure "recalc book.json --out out.brivane" "$cli" recalc book.json --out out.brivane
measure "convert book.json out.json" "$cli" convert book.json out.json
measure "recalc out.brivane (compressed in and out)" "$cli" recalc out.brivane --out again.brivane
measure "recalc big.json (3,000,000 cells)" "$cli" recalc big.json --out big-out.brivane
measure "recalc table.brivane --dry-run (2.8M-cell CSV)" "$cli" recalc table.brivane --dry-run
measure "recalc sheets.json (50,000 sheets)" "$cli" recalc sheets.json --out sheets-out.brivane
measure "recalc delimiters.csv (10 MB of ';')" "$cli" recalc delimiters.csv --dry-run
measure "new --template factura (f.json)" "$cli" new f.json --template factura --date 2025-03-15 --force
}

scale() {
python3 - "$work" <<'PY'
import json, random, sys
work = sys.argv[1]
def save(name, cells):
    json.dump({"version": 1, "sheets": [{"id": "s1", "name": "Datos", "cells": cells}]},
              open(work + "/" + name, "w"), separators=(",", ":"))
for n in (20_000, 100_000):
    random.seed(n)
    # Running sum of a column of constants.
    cells = {}
    for i in range(1, n + 1):
        cells["A%d" % i] = {"t": "n", "v": random.randint(0, 99_999) / 100}
        cells["B%d" % i] = {"t": "n", "v": 0, "f": "=SUMA(A$1:A%d)" % i}
    save("cumsum-%d.json" % n, cells)
    # Each row's share of a column total, the column itself made of formulas.
    cells = {}
    for i in range(1, n + 1):
        cells["A%d" % i] = {"t": "n", "v": random.randint(1, 99_999) / 100}
        cells["B%d" % i] = {"t": "n", "v": 0, "f": "=A%d*2" % i}
        cells["C%d" % i] = {"t": "n", "v": 0, "f": "=B%d/SUMA(B:B)" % i}
    save("share-%d.json" % n, cells)
    # A running extreme over the column's own earlier rows.
    cells = {"A1": {"t": "n", "v": 1}}
    for i in range(2, n + 1):
        cells["A%d" % i] = {"t": "n", "v": 0, "f": "=MAX(A$1:A%d)+1" % (i - 1)}
    save("runmax-%d.json" % n, cells)
PY
python3 "$root/bench/make_csv_bench.py" "$work/big.csv"
cd "$work"
local books="cumsum-20000 share-20000 runmax-20000 cumsum-100000 share-100000 runmax-100000 book"
for b in $books; do
  measure "recalc $b.json --out out.csv" "$cli" recalc "$b.json" --out out.csv
done
measure "info big.csv (350,000 x 8)" "$cli" info big.csv
if command -v ssconvert >/dev/null; then
  for b in $books; do
    python3 - "$b.json" "$b.xlsx" <<'PY'
# The workbook as a minimal .xlsx for ssconvert: cells in row order, formulas in English with commas.
import json, re, sys, zipfile
words = {"SUMA": "SUM", "SI": "IF", "REDONDEAR": "ROUND", "BUSCARV": "VLOOKUP", "RESIDUO": "MOD",
         "FILA": "ROW", "FALSO": "FALSE", "VERDADERO": "TRUE", "MAX": "MAX"}
def english(f):
    f = re.sub(r"[A-Z]+(?=\()|FALSO|VERDADERO", lambda m: words.get(m.group(0), m.group(0)), f[1:])
    return f.replace(";", ",").replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
def key(a1):
    m = re.match(r"([A-Z]+)(\d+)", a1)
    return int(m.group(2)), len(m.group(1)), m.group(1)
book = json.load(open(sys.argv[1]))
rows = {}
for a1, c in sorted(book["sheets"][0]["cells"].items(), key=lambda kv: key(kv[0])):
    if c.get("f"):
        xml = '<c r="%s"><f>%s</f></c>' % (a1, english(c["f"]))
    elif c.get("t") == "n":
        xml = '<c r="%s"><v>%r</v></c>' % (a1, c["v"])
    else:
        xml = '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (a1, str(c.get("v", "")).replace("&", "&amp;").replace("<", "&lt;"))
    rows.setdefault(key(a1)[0], []).append(xml)
ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
with zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("[Content_Types].xml", '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
               '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
               '<Default Extension="xml" ContentType="application/xml"/>'
               '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
               '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>')
    z.writestr("_rels/.rels", '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
               '<Relationship Id="r1" Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>' % rel)
    z.writestr("xl/workbook.xml", '<?xml version="1.0"?><workbook %s xmlns:r="%s"><sheets><sheet name="Datos" sheetId="1" r:id="r1"/></sheets></workbook>' % (ns, rel))
    z.writestr("xl/_rels/workbook.xml.rels", '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
               '<Relationship Id="r1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/></Relationships>' % rel)
    z.writestr("xl/worksheets/sheet1.xml", '<?xml version="1.0"?><worksheet %s><sheetData>%s</sheetData></worksheet>' % (
        ns, "".join('<row r="%d">%s</row>' % (r, "".join(cs)) for r, cs in sorted(rows.items()))))
PY
    measure "ssconvert --recalc $b.xlsx out.csv" ssconvert --recalc "$b.xlsx" out.csv
  done
fi
}

case "$scenarios" in
  base) base ;;
  scale) scale ;;
  *) base; scale ;;
esac
