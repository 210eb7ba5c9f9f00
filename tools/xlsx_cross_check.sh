#!/usr/bin/env bash
# Hand-run check that the .xlsx packages brivane-cli writes open in other programs without repair, and
# that what the model holds survives the trip both ways:
#   tools/xlsx_cross_check.sh [WORKDIR]      (default: a fresh temporary folder, removed afterwards)
# For a set of workbook documents (ordinary ones, sheet rules, notes, tables and print settings, odd
# shapes that must still give a sound package, format texts of TEXTO and texts the file form cannot
# hold as they are, every built-in template, the native test fixtures and, with BENCH=1, the seeded
# 100,000-row workbook of bench_workbook_doc), each document is recalculated to JSON (its values) and
# converted to .xlsx, and every package must:
#   - pass `python3 -m zipfile -t` and `xmllint --noout` on every part;
#   - load in openpyxl (`load_workbook`, Debian's python3-openpyxl under /usr/bin/python3);
#   - convert to CSV with gnumeric's ssconvert, with nothing on its standard error;
#   - convert to CSV with LibreOffice (headless, a profile of the run's own: tools/libreoffice.sh;
#     LO_TIMEOUT seconds per package, default 1200);
#   - give, in both CSVs, the values of the first sheet as recalculated by us (numbers compared to
#     nine significant digits, texts exactly; cells with a number format other than General skipped).
#     ssconvert does not decode the _xHHHH_ escapes of texts, so a text holding such a pattern (written
#     protected as _x005F_xHHHH_) differs there by design; LibreOffice reads it back unchanged;
#   - for the TEXTO document, give the same values once both programs recalculate it themselves
#     (ssconvert --recalc; LibreOffice with "recalculate on load" set in its profile), their en-US
#     decimal and group separators taken as ours;
#   - come back through our own import with the cells of every sheet as they were (type, value,
#     formula), apart from what the file form changes on purpose (texts cut at 32,767 units, error
#     values the file form lacks, number format letters).
# Then files made by other programs (openpyxl, the same re-saved by LibreOffice, and the XLSX test
# fixtures) are converted by us to .xlsx and compared with openpyxl, original against ours: every
# cell's value, bold, italic, fill colour and number format, the merged ranges, the number of
# conditional-format rules and of data validations, the notes and the defined names.
#   BRIVANE_CLI=PATH  the program to check (default build/test/brivane-cli)
#   ONLY=REGEX        check only the documents whose name matches (e.g. ONLY='^reglas')
# Prints one line per package and per finding; exits 1 when any check fails.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cli="${BRIVANE_CLI:-$root/build/test/brivane-cli}"
source "$root/tools/xlsx_oracles.sh"
xlsx_check_workdir "${1:-}"
mkdir -p "$work/docs" "$work/xlsx" "$work/ss" "$work/lo"
require_xlsx_oracles
# Its second profile recalculates every .xlsx it loads, for the TEXTO check.
source "$root/tools/libreoffice.sh"

# The documents.
python3 - "$work/docs" <<'PY'
import json, os, sys
out = sys.argv[1]
def doc(name, sheets, **extra):
    d = {"version": 1, "name": name, "sheets": sheets}
    d.update(extra)
    with open(os.path.join(out, name + ".json"), "w", encoding="ascii") as f:
        json.dump(d, f)  # escapes keep lone surrogates (invalid UTF-8 once decoded) readable
def sheet(i, cells, name=None, **extra):
    s = {"id": "s%d" % i, "name": name if name is not None else "Hoja%d" % i, "cells": cells}
    s.update(extra)
    return s

doc("basico", [
    sheet(1, {"A1": {"t": "n", "v": 1}, "A2": {"t": "n", "v": 2.5}, "A3": {"t": "n", "f": "=SUMA(A1:A2)"},
              "B1": {"t": "s", "v": "hola"}, "B2": {"t": "s", "v": " con espacios "}, "B3": {"t": "b", "v": True},
              "C1": {"t": "e", "v": "#N/A"}, "C2": {"t": "s", "f": "=B1&\"!\""}, "D1": {"t": "n", "v": 1e6},
              "D2": {"t": "n", "v": -0.0}, "D3": {"t": "n", "v": 0.1}, "E1": {"t": "s", "v": "_x0041_ y a_x000D_b"},
              "F1": {"t": "n", "f": "=SI(A1>0;\"sí\";\"no\")"}},
          zoom=1.5, freeze={"rows": 2, "cols": 3}, merged=["A5:B6", "a5:b6", "B6:C7", "G:H", "D9"],
          colWidths={"B": 120, "c": 10}, rowHeights={"3": 40}, hiddenRows=[8], hiddenCols=[9]),
    sheet(2, {"A1": {"t": "s", "v": "hola"}}, name="Oculta", state="hidden"),
    sheet(3, {}, name="Vacía")],
    activeSheetId="s1", createdAt="2024-01-15T10:30:00+02:00",
    definedNames={"Total": "==SUMA(Hoja1!A1:A2)", "Tasa": 0.21})

styles = [{"font": {"bold": True, "color": "#c00"}}, {"numFmt": "#.##0,00"}, {"fill": {"type": "solid", "color": "#FFFF00"}},
          {"border": {"bottom": {"style": "thin", "color": None}, "left": {"style": "double", "color": "#00f"}}},
          {"align": {"h": "center", "v": "top", "wrap": True, "rotate": -45, "indent": 2}},
          {"numFmt": "[Rojo]0,00;[AZUL]-0,00"}, {"numFmt": "dd/mm/aaaa"}, {"font": {"italic": True, "underline": True, "size": 14, "name": "DejaVu Sans"}}]
doc("estilos", [sheet(1, {"A%d" % (i + 1): {"t": "n", "v": i * 1.5, "s": i} for i in range(len(styles) + 1)} |
                     {"B1": {"t": "d", "v": 45000}, "B2": {"t": "d", "v": 45000.5, "s": 7}},
                     styles=[{}] + styles, tabColor="#1f4e79", gridlines=False)])

# Odd shapes: each must still give a package that opens.
bad = "inv\udcffálido\x01\x02\x7f y\tTAB"
doc("raro", [
    sheet(1, {"A1": {"t": "s", "v": 12345}, "A2": {"t": "n", "v": "no es número"}, "A3": {"t": "n", "v": 1e308},
              "A4": {"t": "s", "v": bad}, "A5": {"t": "e", "v": "#¡CIRCULAR!"}, "A6": {"t": "e", "v": "cualquier cosa"},
              "A7": {"t": "e"}, "A8": {"t": "b", "v": "0"}, "A9": {"t": "s", "v": None}, "A10": {"t": "d", "v": "x"},
              "A11": {"t": "n", "v": -1e-300}, "A12": {"t": "s", "v": "]]>\"'<&>"}},
          name="Hoja:1/[x]*?", merged=[None, 5, "A1:A1048576", "B1:C2", "B2:D3", "", "ZZZ1:ZZZ2"], activeCell="zz",
          selections=["?", None], zoom=-3, freeze={"rows": -1, "cols": 99999}, colWidths={"A": -50, "B": 1e308},
          rowHeights={"1": 1e308, "2": -5, "x": 3}, definedNames={"n" * 300: "=1", "ok": "=Hoja1!$A$1", "num": 5}),
    sheet(2, {}, name="hoja:1/[X]*?"), sheet(3, {}, name=bad), sheet(5, {}, name="'"),
    sheet(6, {}, name="x" * 40), sheet(7, {}, name="X" * 40)],
    definedNames={"m" * 256: "=1", "bueno": "==SUMA(1;2)", "": "=3"}, charts={"c1": {}}, createdAt="no es fecha")

doc("texto_grande", [sheet(1, {"A1": {"t": "s", "v": "x" * 32000}, "A2": {"t": "s", "v": "y" * (10 * 1024 * 1024)}})])
# Format texts of TEXTO (peers must recalculate them to the same texts), control characters and a
# number that is not finite.
doc("formatos_texto", [sheet(1, {
    "E1": {"t": "d", "v": 46096}, "E2": {"t": "n", "v": 1234.5}, "E3": {"t": "n", "v": 0.256},
    "A1": {"t": "s", "f": "=TEXTO(E1;\"dd/mm/aaaa\")"}, "A2": {"t": "s", "f": "=TEXTO(E2;\"#.##0,00\")"},
    "A3": {"t": "s", "f": "=TEXTO(E3;\"0,0%\")"}, "A4": {"t": "s", "f": "=TEXTO(E1;\"aaaa-mm-dd\")"},
    "A5": {"t": "s", "f": "=TEXTO(E2;\"0,000\")&\" €\""}, "A6": {"t": "s", "v": "a\x01b\x1fc\x0bd"},
    "A7": {"t": "n", "f": "=1E308*10"}})])
doc("muchas_hojas", [sheet(i, {"A1": {"t": "n", "v": i}}, name="Hoja") for i in range(1, 10001)])
doc("muchas_combinadas", [sheet(1, {"A1": {"t": "n", "v": 1}},
    merged=["A%d:C%d" % (2 * i + 1, 2 * i + 1) for i in range(100000)] + ["B1:B9"])])

# Sheet rules, notes, tables and print settings, ordinary ones and odd ones.
doc("reglas", [
    sheet(1, {"A1": {"t": "n", "v": 3}, "A2": {"t": "n", "v": 12}, "B1": {"t": "s", "v": "abc"}, "E1": {"t": "s", "v": "Importe"},
              "F1": {"t": "n", "v": 5}, "E2": {"t": "n", "v": 7}},
          comments={"D1": {"author": "Ana", "text": "d"}, "A2": {"text": "a"},
                    "B1": {"text": "b", "replies": [{"author": "Eva", "text": "Sí"}, {"text": "Vale"}]}},
          conditionalFormatting=[
              {"ranges": ["A1:A9"], "type": "cellIs", "operator": "gt", "values": [1.5], "format": {"bold": True}, "priority": 2},
              {"ranges": ["B1:B9"], "type": "text", "operator": "contains", "values": ["abc"], "format": {"fill": "#FF0000"}, "priority": 1},
              {"ranges": ["A1"], "type": "cellIs", "operator": "between", "values": [1, 10]},
              {"ranges": ["F3:F9"], "type": "date", "operator": "thisWeek"},
              {"ranges": ["A1:A9"], "type": "top10", "rank": 3, "bottom": True},
              {"ranges": ["A1:A9"], "type": "aboveAverage", "above": False},
              {"ranges": ["A1:A9"], "type": "colorScale"}, {"ranges": ["A1:A9"], "type": "dataBar"},
              {"ranges": ["A1:A9"], "type": "iconSet", "icons": {"set": "traffic", "reversed": True}},
              {"ranges": ["A1:A9"], "type": "formula", "formula": "=Y(A1>0;A1<10)", "stopIfTrue": True}],
          dataValidations=[
              {"ranges": ["C1:C9"], "rule": {"type": "list", "list": "Sí; No", "showDropdown": False}},
              {"ranges": ["D1"], "rule": {"type": "list", "list": "=$A$1:$A$5"}},
              {"ranges": ["D2"], "rule": {"type": "whole", "operator": "greaterOrEqual", "v1": 10, "inputMessage": "Un número"}},
              {"ranges": ["D3"], "rule": {"type": "date", "v1": "15/03/2024", "v2": "15/03/2025", "errorStyle": "info"}},
              {"ranges": ["D4"], "rule": {"type": "custom", "formula": "=D4>0"}}],
          autofilter={"range": "A12:C20", "filters": {"0": {"type": "num", "op": "between", "a": 10, "b": 5},
                                                      "1": {"type": "values", "values": ["x", ""]},
                                                      "2": {"type": "text", "op": "startsWith", "s": "50%*"}}},
          pageSetup={"orientation": "landscape", "headerFooter": {"header": "page", "footer": "sheet"},
                     "printArea": "B2:D9", "titleRows": "1:2"},
          tables=[{"name": "Ventas 2024", "range": "E1:H4", "style": "Medium2", "cols": ["Importe", "", "importe"]},
                  {"name": "Ventas_2024", "range": "J1:J3", "totalRow": True}, {"name": "A1", "range": "L1:L3"}]),
    sheet(2, {}, name="Dos", autofilter="A1:C10", tables=[{"name": "_x0041_", "range": "B5:D20"}, {"name": "x", "range": "D20:E30"}]),
    sheet(3, {}, name="Tres", comments={"A1": {"text": "uno"}, "$A$1": {"author": "Eva", "text": "dos"}},
          pageSetup={"margins": "narrow", "paperSize": "letter", "scale": 85, "fitToWidth": True, "gridlines": True})])

odd_rules = [{"ranges": ["A1"], "type": "bogus%d" % (i % 7)} for i in range(100000)]
odd_rules += [{"ranges": ["A1"], "type": "cellIs", "values": ["NaN", 1e308]}, {"ranges": 5, "type": "cellIs"},
              {"ranges": ["A1"], "type": "cellIs", "operator": "between", "values": ["Infinity", "-0"]}, [], None, "x",
              {"ranges": ["A1:B2"], "type": "top10", "rank": 1e308}, {"ranges": ["A1"], "type": "colorScale", "scale": {"colors": [5, None]}}]
odd_tables = [{"name": "t" * 300, "range": "A%d:C%d" % (5 * i + 1, 5 * i + 3)} for i in range(1000)]
odd_tables += [{"name": "%&/", "range": "B2:B3"}, {"name": None, "range": None}, 5, {"name": "Año ñ", "range": "ZZ1:ZZ1"}]
doc("reglas_raras", [
    sheet(1, {"A1": {"t": "n", "v": 1}},
          conditionalFormatting=odd_rules,
          dataValidations=[{"ranges": ["A1"], "rule": {"type": "decimal", "v1": 1e308, "v2": "NaN"}}, {"ranges": "A1"}, 7,
                           {"ranges": ["A1"], "rule": {"type": "list", "list": {"a": 1}}},
                           {"ranges": ["A1"], "rule": {"type": "list", "list": [None, True, 1e308, "x" * 300]}}],
          autofilter={"range": {"r1": 0, "c1": -5}, "filters": 5},
          comments={"A1": {"text": "uno"}, "$A$1": {"text": 5}, "nada": {"text": "x"}, "XFE1": {"text": "fuera"}},
          tables=odd_tables,
          pageSetup={"orientation": 5, "paperSize": ["letter"], "scale": "mucho", "margins": {"top": -1, "left": "x"},
                     "printArea": 7, "titleRows": "5:1", "headerFooter": "page", "gridlines": "no"}),
    sheet(2, {}, name="Dos", pageSetup=[1, 2], comments=[], tables={"a": 1}, conditionalFormatting={}, dataValidations="x")])
PY
"$cli" templates --json | python3 -c 'import json, sys; print("\n".join(t["id"] for t in json.load(sys.stdin)))' |
  while IFS= read -r template; do
    "$cli" new "$work/docs/plantilla_$template.json" --template "$template" --date 2026-03-15 >/dev/null
  done
for fixture in "$root"/tests/data/native/*.json "$root"/tests/data/native/*.brivane; do
  [ -f "$fixture" ] && cp "$fixture" "$work/docs/fixture_$(basename "$fixture")"
done
if [ "${BENCH:-0}" = 1 ]; then
  "$root/run" --version >/dev/null
  cmake --build "$root/build/release" --target bench_workbook_doc >/dev/null
  (cd "$work/docs" && "$root/build/release/bench_workbook_doc" --generate bench.json >/dev/null)
fi

failed=0
note() { echo "  $*"; failed=1; }
packages=()
for source in "$work"/docs/*; do
  base="$(basename "${source%.*}")"
  [[ "$base" =~ ${ONLY:-.} ]] || continue
  values="$work/xlsx/$base.values.json"
  package="$work/xlsx/$base.xlsx"
  if ! "$cli" recalc "$source" --out "$values" >/dev/null 2>"$work/xlsx/$base.recalc.txt"; then
    # Some test fixtures are damaged on purpose; only our own documents must open.
    if [[ "$base" == fixture_* ]]; then echo "$base: does not open, skipped"; continue; fi
    echo "$base: recalc failed: $(cat "$work/xlsx/$base.recalc.txt")"; failed=1; continue
  fi
  if ! "$cli" convert "$values" "$package" >/dev/null 2>"$work/xlsx/$base.warnings.txt"; then
    echo "$base: convert failed: $(cat "$work/xlsx/$base.warnings.txt")"; failed=1; continue
  fi
  echo "$base: $(stat -c %s "$package") bytes, $(grep -c '^warning' "$work/xlsx/$base.warnings.txt") warnings"
  python3 -m zipfile -t "$package" >/dev/null 2>&1 || note "zipfile -t fails"
  /usr/bin/python3 -c 'import sys, openpyxl; openpyxl.load_workbook(sys.argv[1])' "$package" \
    >/dev/null 2>"$work/xlsx/$base.openpyxl.txt" || note "openpyxl: $(tail -1 "$work/xlsx/$base.openpyxl.txt")"
  "$cli" convert "$package" "$work/xlsx/$base.back.json" >/dev/null 2>&1 || note "our import of it fails"
  rm -rf "$work/xlsx/$base.parts" && mkdir "$work/xlsx/$base.parts"
  python3 -m zipfile -e "$package" "$work/xlsx/$base.parts" 2>/dev/null
  while IFS= read -r -d '' part; do
    xmllint --noout --huge "$part" 2>/dev/null || note "xmllint: ${part#"$work/xlsx/$base.parts/"}"
  done < <(find "$work/xlsx/$base.parts" -type f -print0)
  if ! timeout 600 ssconvert "$package" "$work/ss/$base.csv" >/dev/null 2>"$work/ss/$base.err.txt"; then
    note "ssconvert failed: $(head -c 300 "$work/ss/$base.err.txt")"
  elif grep -v -e "Ignoring unhandled conditional format" -e "^Unexpected element '\(cfvo\|color\|tableParts\)' in state" \
             -e "conditionalFormatting -> cfRule -> \(dataBar\|colorScale\|iconSet\)$" -e "^.worksheet$" \
             -e "^Unhandled object of type Note$" "$work/ss/$base.err.txt" | grep -q .; then
    # gnumeric reads no data bars, colour scales, icon sets, periods, top-10 or average rules and no table
    # parts, writes no notes to CSV, and says so; anything else it says is a finding.
    note "ssconvert says: $(head -c 300 "$work/ss/$base.err.txt")"
  fi
  packages+=("$package")
done

# LibreOffice, one package per run, so that a slow one (10,000 sheets) holds up no other.
for package in "${packages[@]}"; do
  base="$(basename "${package%.xlsx}")"
  timeout "${LO_TIMEOUT:-1200}" "${libreoffice[@]}" \
    --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir "$work/lo" "$package" >"$work/lo/$base.log.txt" 2>&1
  status=$?
  if [ "$status" = 124 ]; then
    echo "$base: LibreOffice still busy after ${LO_TIMEOUT:-1200} s"; failed=1
  elif [ ! -f "$work/lo/$base.csv" ] || grep -qi "error" "$work/lo/$base.log.txt"; then
    echo "$base: LibreOffice did not convert it: $(grep -i error "$work/lo/$base.log.txt" | head -c 300)"; failed=1
  fi
done

# The TEXTO document recalculated by both peers themselves: their own texts for our format texts.
mkdir -p "$work/ss_recalc" "$work/lo_recalc"
for package in "${packages[@]}"; do
  base="$(basename "${package%.xlsx}")"
  [ "$base" = formatos_texto ] || continue
  ssconvert --recalc "$package" "$work/ss_recalc/$base.csv" >/dev/null 2>&1 || { echo "$base: ssconvert --recalc failed"; failed=1; }
  timeout "${LO_TIMEOUT:-1200}" "${libreoffice_recalc[@]}" \
    --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir "$work/lo_recalc" "$package" >/dev/null 2>&1 ||
    { echo "$base: LibreOffice (recalculating) did not convert it"; failed=1; }
done

# Values of the first sheet against both CSVs.
python3 - "$work" "${packages[@]}" <<'PY' || failed=1
import csv, json, math, os, re, sys
csv.field_size_limit(sys.maxsize)
work, packages = sys.argv[1], sys.argv[2:]
def cell_key(ref):
    m = re.match(r"([A-Z]+)(\d+)$", ref)
    col = 0
    for ch in m.group(1): col = col * 26 + ord(ch) - 64
    return int(m.group(2)) - 1, col - 1
def read_csv(path):
    if not os.path.exists(path): return None
    with open(path, encoding="utf-8", errors="replace", newline="") as f:
        return list(csv.reader(f))
bad = 0
for package in packages:
    base = os.path.basename(package)[:-5]
    doc = json.load(open(os.path.join(work, "xlsx", base + ".values.json"), encoding="utf-8", errors="surrogateescape"))
    first = doc["sheets"][0]
    styles = first.get("styles") or [{}]
    expected = {}
    for ref, c in first.get("cells", {}).items():
        style = styles[c.get("s", 0)] if 0 <= c.get("s", 0) < len(styles) else {}
        if (style or {}).get("numFmt", "General") not in ("General", None): continue
        t, v = c.get("t"), c.get("v")
        if t == "n" and isinstance(v, (int, float)) and not isinstance(v, bool): expected[ref] = float(v)
        elif t == "s" and isinstance(v, str) and len(v) < 32768 and v.isprintable(): expected[ref] = v
    for tool in ("ss", "lo", "ss_recalc", "lo_recalc"):
        rows = read_csv(os.path.join(work, tool, base + ".csv"))
        if rows is None: continue
        wrong = []
        for ref, want in expected.items():
            r, col = cell_key(ref)
            got = rows[r][col] if r < len(rows) and col < len(rows[r]) else ""
            if isinstance(want, float):
                try: ok = math.isclose(float(got), want, rel_tol=1e-9, abs_tol=1e-300) or (want == 0 and float(got) == 0)
                except ValueError: ok = False
            else:
                ok = got == want
                if not ok and base == "formatos_texto" and tool != "ss":
                    # The peers run in en-US: TEXTO's digits come with their separators swapped.
                    ok = got.translate(str.maketrans(".,", ",.")) == want
            if not ok: wrong.append("%s: %r, expected %r" % (ref, got[:40], want if isinstance(want, float) else want[:40]))
        status = "%d values agree" % (len(expected) - len(wrong))
        names = {"ss": "ssconvert", "lo": "LibreOffice", "ss_recalc": "ssconvert --recalc", "lo_recalc": "LibreOffice recalculating"}
        print("%s (%s): %s%s" % (base, names[tool], status, "" if not wrong else "; differ: " + "; ".join(wrong[:5])))
        bad += len(wrong)
sys.exit(1 if bad else 0)
PY

# Our own import of every package against the document it was written from, every sheet.
python3 - "$work" "${packages[@]}" <<'PY' || failed=1
import json, os, re, sys
work, packages = sys.argv[1], sys.argv[2:]
FILE_ERRORS = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A"}
def load(path):
    return json.load(open(path, encoding="utf-8", errors="surrogateescape"))
def units(text):
    return len(text.encode("utf-16-le", "surrogatepass")) // 2
def number_text(x):
    return repr(int(x)) if float(x).is_integer() and abs(x) < 1e15 else repr(x)
def expected_cell(c):
    """What the file form gives back of a cell, by design: texts cut at 32,767 UTF-16 units; errors
    the file form lacks as texts (with a formula: recalculated, so any error); a payload that is not
    the kind's own as the kind makes it (a text of a number, the truth of a boolean)."""
    t, v, f = c.get("t"), c.get("v"), c.get("f")
    if t == "s" and isinstance(v, (int, float)) and not isinstance(v, bool): v = number_text(v)
    if t in ("n", "d") and isinstance(v, str): t = "s"
    if t == "b" and not isinstance(v, bool): v = v not in (None, "", "0", 0)
    if t == "s" and isinstance(v, str) and units(v) > 32767:
        v = v.encode("utf-16-le", "surrogatepass")[:32767 * 2].decode("utf-16-le", "ignore")
    if t == "e" and v is None: v = "#VALUE!"
    if t == "e" and v not in FILE_ERRORS:
        t, v = ("e", None) if f else ("s", v)
    return t, v, f
def header_cells(sheet):
    """Cells of table header rows: they hold their column names as texts."""
    cells = set()
    for table in sheet.get("tables") or []:
        m = isinstance(table, dict) and re.match(r"([A-Z]+)(\d+):([A-Z]+)\d+$", str(table.get("range", "")))
        if not m or table.get("headerRow") is False: continue
        col = lambda letters: sum((ord(ch) - 64) * 26 ** i for i, ch in enumerate(reversed(letters)))
        for c in range(col(m.group(1)), col(m.group(3)) + 1):
            letters = ""
            while c: c, r = divmod(c - 1, 26); letters = chr(65 + r) + letters
            cells.add(letters + m.group(2))
    return cells
bad = 0
for package in packages:
    base = os.path.basename(package)[:-5]
    back_path = os.path.join(work, "xlsx", base + ".back.json")
    if not os.path.exists(back_path): continue
    before, after = load(os.path.join(work, "xlsx", base + ".values.json")), load(back_path)
    wrong = []
    for i, sheet in enumerate(before["sheets"]):
        cells_after = after["sheets"][i].get("cells", {}) if i < len(after["sheets"]) else {}
        headers = header_cells(sheet)
        for ref, c in (sheet.get("cells") or {}).items():
            if not isinstance(c, dict) or ref in headers: continue
            want = expected_cell(c)
            got = cells_after.get(ref, {})
            have = (got.get("t"), got.get("v"), got.get("f"))
            if want[0] in (None, "", "s") and want[1] in (None, "") and not want[2]: continue  # empty, style only
            if want[0] == "e" and want[1] is None: have = (have[0], None, have[2])
            if {want[0], have[0]} == {"n", "d"}: have = (want[0],) + have[1:]  # a date format decides
            if have != want: wrong.append("%s!%s: %r, expected %r" % (sheet.get("name"), ref, have, want))
    print("%s (our import): %s" % (base, "cells as written" if not wrong else "%d differ: %s" % (len(wrong), "; ".join(w[:160] for w in wrong[:4]))))
    bad += len(wrong)
sys.exit(1 if bad else 0)
PY

# Files of other programs, through us and back to .xlsx, compared by openpyxl with what they were.
mkdir -p "$work/peer"
/usr/bin/python3 - "$work/peer" <<'PY'
import sys, openpyxl
from openpyxl.comments import Comment
from openpyxl.formatting.rule import CellIsRule, ColorScaleRule, DataBarRule, IconSetRule, FormulaRule
from openpyxl.styles import Font, PatternFill
from openpyxl.worksheet.datavalidation import DataValidation
from openpyxl.workbook.defined_name import DefinedName
out = sys.argv[1]
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Datos"
rows = [("Producto", "Importe", "Fecha", "Activo"), ("Pan", 1.5, None, True), ("Leche", 1234.5, None, False),
        ("Café", -3, None, True)]
for r in rows: ws.append(r)
import datetime
for i, d in enumerate((datetime.date(2026, 3, 15), datetime.date(1999, 12, 31), datetime.date(2024, 2, 29)), start=2):
    ws.cell(i, 3, d).number_format = "dd/mm/yyyy"
ws["B2"].number_format = "#,##0.00"
ws["A1"].font = Font(bold=True)
ws["B1"].font = Font(italic=True)
ws["A2"].fill = PatternFill("solid", fgColor="FFFF00")
ws["E1"] = "=SUM(B2:B4)"
ws["E2"] = '=TEXT(C2,"dd/mm/yyyy")'
ws["E3"] = '=TEXT(B3,"#,##0.00")'
ws["E4"] = '=IF(D2,"sí","no")'
ws.merge_cells("G1:H2")
ws["A2"].comment = Comment("Nota de prueba", "Ana")
ws.conditional_formatting.add("B2:B4", CellIsRule(operator="greaterThan", formula=["100"], font=Font(bold=True)))
ws.conditional_formatting.add("B2:B4", ColorScaleRule(start_type="min", start_color="FFFFFF", end_type="max", end_color="FF0000"))
ws.conditional_formatting.add("B2:B4", DataBarRule(start_type="min", end_type="max", color="638EC6"))
ws.conditional_formatting.add("B2:B4", IconSetRule("3TrafficLights1", "percent", [0, 33, 67]))
ws.conditional_formatting.add("A2:A4", FormulaRule(formula=['LEN(A2)>3'], fill=PatternFill("solid", bgColor="FFC7CE")))
dv = DataValidation(type="list", formula1='"Sí,No"', allow_blank=True)
ws.add_data_validation(dv); dv.add("D2:D4")
dv2 = DataValidation(type="whole", operator="between", formula1="1", formula2="10")
ws.add_data_validation(dv2); dv2.add("F2")
wb.defined_names.append(DefinedName("Total", attr_text="Datos!$B$2:$B$4"))
second = wb.create_sheet("Otra")
second["A1"] = "segunda"
second["A2"] = 42
wb.save(out + "/openpyxl_rico.xlsx")
PY
timeout "${LO_TIMEOUT:-1200}" "${libreoffice[@]}" --convert-to xlsx \
  --outdir "$work/peer/lo" "$work/peer/openpyxl_rico.xlsx" >/dev/null 2>&1 &&
  mv "$work/peer/lo/openpyxl_rico.xlsx" "$work/peer/libreoffice_rico.xlsx"
cp "$root"/tests/data/xlsx/*.xlsx "$work/peer/" 2>/dev/null
for peer in "$work"/peer/*.xlsx; do
  base="$(basename "${peer%.xlsx}")"
  case "$base" in *.ours) continue ;; esac
  "$cli" convert "$peer" "$work/peer/$base.ours.xlsx" >/dev/null 2>"$work/peer/$base.warnings.txt" ||
    { echo "$base: our convert failed: $(cat "$work/peer/$base.warnings.txt")"; failed=1; continue; }
  /usr/bin/python3 - "$peer" "$work/peer/$base.ours.xlsx" <<'PY' || failed=1
import datetime, os, sys, warnings, openpyxl
warnings.simplefilter("ignore")  # openpyxl's notes on extensions it drops itself
name = os.path.basename(sys.argv[1])[:-5]
try:
    original = openpyxl.load_workbook(sys.argv[1])
except Exception as e:
    print("%s: openpyxl cannot read the original (%s), skipped" % (name, str(e)[:80]))
    sys.exit(0)
ours = openpyxl.load_workbook(sys.argv[2])
findings = []
def value(v):
    if isinstance(v, float) and v == int(v): return int(v)
    if isinstance(v, datetime.datetime) and v.time() == datetime.time(): return v.date()
    return v
def fill(cell):
    f = cell.fill
    ok = f is not None and f.fill_type == "solid" and isinstance(f.fgColor.rgb, str)
    return f.fgColor.rgb[-6:].upper() if ok else None  # the colour, whatever its alpha byte
for ws in original.worksheets:
    if ws.title not in ours.sheetnames:
        findings.append("sheet %s missing" % ws.title); continue
    other = ours[ws.title]
    for row in ws.iter_rows():
        for c in row:
            o = other[c.coordinate]
            if value(c.value) != value(o.value) and not (c.value in (None, "") and o.value in (None, "")):
                findings.append("%s!%s value %r, ours %r" % (ws.title, c.coordinate, c.value, o.value))
            if c.value is None: continue
            if bool(c.font.b) != bool(o.font.b) or bool(c.font.i) != bool(o.font.i):
                findings.append("%s!%s font b/i %s/%s, ours %s/%s" % (ws.title, c.coordinate, c.font.b, c.font.i, o.font.b, o.font.i))
            if fill(c) != fill(o) and not (fill(c) in (None, "000000") and fill(o) in (None, "000000")):
                findings.append("%s!%s fill %s, ours %s" % (ws.title, c.coordinate, fill(c), fill(o)))
            if c.number_format != o.number_format and not (isinstance(c.value, (datetime.date, datetime.datetime))):
                findings.append("%s!%s format %r, ours %r" % (ws.title, c.coordinate, c.number_format, o.number_format))
    if sorted(map(str, ws.merged_cells.ranges)) != sorted(map(str, other.merged_cells.ranges)):
        findings.append("%s merged %s, ours %s" % (ws.title, ws.merged_cells.ranges, other.merged_cells.ranges))
    rules = lambda s: sum(len(r.rules) for r in s.conditional_formatting)
    if rules(ws) != rules(other): findings.append("%s rules %d, ours %d" % (ws.title, rules(ws), rules(other)))
    checks = lambda s: sorted((str(d.sqref), d.type) for d in s.data_validations.dataValidation)
    if checks(ws) != checks(other): findings.append("%s validations %s, ours %s" % (ws.title, checks(ws), checks(other)))
    notes = lambda s: {c.coordinate: c.comment.text for row in s.iter_rows() for c in row if c.comment}
    if notes(ws) != notes(other): findings.append("%s notes %s, ours %s" % (ws.title, notes(ws), notes(other)))
names = lambda wb: sorted(n.name for n in wb.defined_names.definedName if not n.name.startswith("_xlnm"))
if names(original) != names(ours): findings.append("names %s, ours %s" % (names(original), names(ours)))
print("%s (through us, openpyxl): %s" % (name, "everything kept" if not findings else "%d differ: %s" % (len(findings), "; ".join(findings[:6]))))
sys.exit(1 if findings else 0)
PY
done
[ "$failed" = 0 ] && echo "every package passed" || echo "some checks failed"
exit "$failed"
