#!/usr/bin/env bash
# Hand-run check, against other programs, of what the XLSX export writes where the file form holds a
# thing in one way only:
#   tools/xlsx_write_check.sh [WORKDIR]      (default: a fresh temporary folder, removed afterwards)
# - sheets renamed on save (a "/" in the name, a name over 31 characters): the formulas, defined names,
#   conditional-format and validation formulas that name them are recalculated by LibreOffice and by
#   gnumeric (ssconvert --recalc) to the values we give the workbook before the save;
# - a cell text holding CRs keeps its length (LEN recalculated by both programs), line breaks and tabs
#   in validation messages and table column names, list items (numbers, blanks, empty items) and a
#   text compared with " " reach openpyxl as written (LibreOffice itself reads a CR LF pair as one
#   line feed, and trims list items, whatever the file holds: its checks use a lone CR and no blanks); whole-column and whole-row validations and
#   conditional formats load in openpyxl and are still there after LibreOffice and gnumeric re-save
#   the file; defined names the file form forbids are not written;
# - every package passes `python3 -m zipfile -t`, `xmllint --noout` on each part and openpyxl's load;
#   with NPM_DIR (a folder where `npm install exceljs xlsx` was run) exceljs and SheetJS load it too;
# - the probe: a package holding a CR in a shared string and in a formula's text value both as
#   "_x000D_" and as "&#13;", read by each program, shows which form each reads back as a CR.
#   BRIVANE_CLI=PATH  the program to check (default build/test/brivane-cli)
# Prints one line per check; exits 1 when any fails.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cli="${BRIVANE_CLI:-$root/build/test/brivane-cli}"
source "$root/tools/xlsx_oracles.sh"
xlsx_check_workdir "${1:-}"
require_xlsx_oracles
# LibreOffice recalculates every .xlsx it loads, with a profile of this run's.
source "$root/tools/libreoffice.sh"
failures=0
report() {  # report NAME OK DETAIL
  if [ "$2" = 0 ]; then echo "ok    $1"; else echo "FAIL  $1 ${3:-}"; failures=$((failures + 1)); fi
}
lo() {  # lo FORMAT OUTDIR FILE
  timeout "${LO_TIMEOUT:-600}" "${libreoffice_recalc[@]}" --convert-to "$1" --outdir "$2" "$3" >/dev/null 2>&1
}
csv_lo='csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1'

# The documents.
cat > "$work/renamed.json" <<'JSON'
{"definedNames":{"Total":"='Ventas 1/2'!$A$2"},"sheets":[
 {"id":"s1","name":"Ventas 1/2","cells":{"A1":{"t":"n","v":10},"A2":{"t":"n","v":20}}},
 {"id":"s2","name":"InformeTrimestralDeVentasPorRegionDelSur","cells":{"B2":{"t":"n","v":5}}},
 {"id":"s3","name":"Resumen","definedNames":{"Local":"=InformeTrimestralDeVentasPorRegionDelSur!$B$2"},"cells":{
   "A1":{"f":"=SUMA('Ventas 1/2'!A1:A2)"},"A2":{"f":"=InformeTrimestralDeVentasPorRegionDelSur!B2*2"},
   "A3":{"f":"=Total+1"},"A4":{"f":"=SUMA('ventas 1/2'!A:A)"},"A5":{"f":"=Local"},
   "A6":{"f":"=LARGO(\"'Ventas 1/2'!A1\")"},"A7":{"f":"=CONTAR.SI('Ventas 1/2'!A1:A2;\">15\")"}},
  "conditionalFormatting":[{"ranges":["A1:A7"],"type":"formula","formula":"=A1>'Ventas 1/2'!$A$1","format":{"bold":true}}],
  "dataValidations":[{"ranges":["B1"],"rule":{"type":"list","list":"='Ventas 1/2'!$A$1:$A$2"}}]}]}
JSON
cat > "$work/texts.json" <<'JSON'
{"definedNames":{"Bueno":"=1","A1":"=2","R1C1":"=3","TRUE":"=4","a b":"=5","1x":"=6"},
 "sheets":[{"id":"s1","name":"Hoja1","cells":{
   "A1":{"t":"s","v":"abc\r\ndef\rghi"},"A2":{"t":"s","v":"abc\rdef"},"B2":{"f":"=LARGO(A2)"},
   "A3":{"t":"s","v":"Nombre\ncompleto"},"B3":{"t":"s","v":"Edad\tactual"},"A4":{"t":"s","v":"x"},"B4":{"t":"n","v":1}},
  "tables":[{"id":"t1","name":"Personas","range":"A3:B4"}],
  "conditionalFormatting":[{"ranges":["C:C"],"type":"cellIs","operator":"eq","values":[" "],"format":{"fill":"#FF0000"}}],
  "dataValidations":[
   {"ranges":["D:D"],"rule":{"type":"list","list":[" a","","b"]}},
   {"ranges":["5:6"],"rule":{"type":"list","list":"0,5;1;1,5"}},
   {"ranges":["E1:E9"],"rule":{"type":"whole","operator":"greaterThan","v1":0,
     "inputTitle":"Uno\ndos","inputMessage":"a\r\nb\tc","errorMessage":"x\ny"}}]}]}
JSON

# Our values before the save.
ours=$("$cli" eval "$work/renamed.json" "Resumen!A1" "Resumen!A2" "Resumen!A3" "Resumen!A4" "Resumen!A5" "Resumen!A6" \
  "Resumen!A7" | tr '\n' ',')
for doc in renamed texts; do
  "$cli" convert "$work/$doc.json" "$work/$doc.xlsx" >/dev/null 2>&1
  report "$doc: converted" $?
  python3 -m zipfile -t "$work/$doc.xlsx" >/dev/null 2>&1
  report "$doc: zipfile -t" $?
  rm -rf "$work/$doc.parts" && mkdir -p "$work/$doc.parts" && (cd "$work/$doc.parts" && python3 -m zipfile -e "../$doc.xlsx" .)
  bad=0
  while IFS= read -r -d '' part; do xmllint --noout "$part" 2>/dev/null || bad=1; done \
    < <(find "$work/$doc.parts" -type f \( -name '*.xml' -o -name '*.rels' \) -print0)
  report "$doc: xmllint on every part" $bad
  /usr/bin/python3 -c "import openpyxl, sys; openpyxl.load_workbook(sys.argv[1])" "$work/$doc.xlsx" 2>/dev/null
  report "$doc: openpyxl loads it" $?
  if [ -n "${NPM_DIR:-}" ]; then
    NODE_PATH="$NPM_DIR/node_modules" node -e '
      const ExcelJS = require("exceljs"), XLSX = require("xlsx");
      (async () => { await new ExcelJS.Workbook().xlsx.readFile(process.argv[1]); XLSX.readFile(process.argv[1]); })()
        .catch((e) => { console.error(e.message); process.exit(1); });' "$work/$doc.xlsx" >/dev/null 2>&1
    report "$doc: exceljs and SheetJS load it" $?
  fi
done

# Renamed sheets recalculated by the other programs.
rm -rf "$work/lo" && mkdir -p "$work/lo"
lo "$csv_lo" "$work/lo" "$work/renamed.xlsx"
theirs=$(tr -d '\r' < "$work/lo/renamed-Resumen.csv" 2>/dev/null | cut -d, -f1 | tr '\n' ',')
[ "$theirs" = "$ours" ]; report "renamed: LibreOffice recalculates to our values" $? "($theirs against $ours)"
(cd "$work" && ssconvert --recalc -S renamed.xlsx "gn-renamed-%s.csv" >/dev/null 2>&1)
theirs=$(tr -d '\r' < "$work/gn-renamed-Resumen.csv" 2>/dev/null | cut -d, -f1 | tr '\n' ',')
[ "$theirs" = "$ours" ]; report "renamed: gnumeric recalculates to our values" $? "($theirs against $ours)"

# Texts, lists and whole columns.
lo "$csv_lo" "$work/lo" "$work/texts.xlsx"
(cd "$work" && ssconvert --recalc -S texts.xlsx "gn-texts-%s.csv" >/dev/null 2>&1)
for csv in "lo/texts-Hoja1.csv:LibreOffice" "gn-texts-Hoja1.csv:gnumeric"; do
  # The row of A2 and its length; gnumeric writes the CR unquoted, so no CSV reader is used.
  length=$(python3 -c "import re, sys; print(re.search(r'abc\rdef\"?,(\d+)', open(sys.argv[1], newline='').read()).group(1))" \
    "$work/${csv%%:*}" 2>&1)
  [ "$length" = 7 ]; report "texts: ${csv##*:} gives the CR text its 7 characters" $? "($length)"
done
lo xlsx "$work/lo" "$work/texts.xlsx"
ssconvert "$work/texts.xlsx" "$work/gn-texts.xlsx" >/dev/null 2>&1
cat > "$work/rules.py" <<'PY'
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
print(json.dumps({
    "text": sheet["A1"].value,
    "columns": [c.name for t in sheet.tables.values() for c in t.tableColumns],
    "rules": sorted(str(f.sqref) for f in sheet.conditional_formatting),
    "compared": [r.formula for f in sheet.conditional_formatting for r in f.rules],
    "validations": sorted([str(v.sqref), v.formula1, v.promptTitle, v.prompt, v.error]
                          for v in sheet.data_validations.dataValidation),
    "names": sorted(n.name for n in book.defined_names.definedName),
}, sort_keys=True, default=str))
PY
expected='{"columns": ["Nombre\ncompleto", "Edad\tactual"], "compared": [["\" \""]], "names": ["Bueno"], "rules": ["C1:C1048576"], "text": "abc\r\ndef\rghi", "validations": [["A5:XFD6", "\"0.5,1,1.5\"", null, null, null], ["D1:D1048576", "\" a,,b\"", null, null, null], ["E1:E9", "0", "Uno\ndos", "a\r\nb\tc", "x\ny"]]}'
got=$(/usr/bin/python3 "$work/rules.py" "$work/texts.xlsx" 2>&1)
[ "$got" = "$expected" ]; report "texts: openpyxl reads what was written" $? "$got"
for copy in "lo/texts.xlsx:LibreOffice" "gn-texts.xlsx:gnumeric"; do
  file="$work/${copy%%:*}"
  got=$(/usr/bin/python3 -W ignore - "$file" <<'PY' 2>&1
import sys, openpyxl
from openpyxl.worksheet.cell_range import MultiCellRange
sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
# Each program writes whole columns and rows in its own way and may split overlapping ones: what
# counts is that a rule of each kind still covers the cells it covered.
def covers(ranges, cell):
    return any(cell in r for r in MultiCellRange(str(ranges).replace("$", "")).ranges)
lists = {v.formula1.replace(" ", ""): v.sqref for v in sheet.data_validations.dataValidation}
found = [covers(lists.get('"a,,b"', ""), "D1"), covers(lists.get('"0.5,1,1.5"', ""), "A5"),
         any(covers(f.sqref, "C1") for f in sheet.conditional_formatting)]
print("ok" if all(found) else "found %s in %s" % (found, lists))
PY
)
  [ "$got" = ok ]; report "texts: whole-column rules survive a re-save by ${copy##*:}" $? "$got"
done

# The probe: which CR form each program reads back as a CR.
python3 - "$work/probe.xlsx" <<'PY'
import sys, zipfile
ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
parts = {
 "[Content_Types].xml": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>',
 "_rels/.rels": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>' % rel,
 "xl/workbook.xml": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<workbook %s xmlns:r="%s"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>' % (ns, rel),
 "xl/_rels/workbook.xml.rels": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="%s/sharedStrings" Target="sharedStrings.xml"/></Relationships>' % (rel, rel),
 "xl/sharedStrings.xml": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<sst %s count="2" uniqueCount="2"><si><t>a_x000D_b</t></si><si><t>a&#13;b</t></si></sst>' % ns,
 "xl/worksheets/sheet1.xml": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<worksheet %s><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row><row r="2"><c r="A2" t="str"><f>"a"&amp;CHAR(13)</f><v>a_x000D_</v></c><c r="B2" t="str"><f>"a"&amp;CHAR(13)</f><v>a&#13;</v></c></row></sheetData></worksheet>' % ns,
}
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for name, text in parts.items():
        z.writestr(name, text)
PY
echo "probe: what each program reads; column A holds _x000D_, column B &#13; (a CR shows as \\r)"
/usr/bin/python3 -c "
import openpyxl, sys
s = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print('  openpyxl    ', [repr(s[c].value) for c in ('A1', 'B1')])" "$work/probe.xlsx"
lo "$csv_lo" "$work/lo" "$work/probe.xlsx"
echo "  LibreOffice  $(head -c 40 "$work/lo/probe-S.csv" 2>/dev/null | od -An -c | tr -s ' ' | head -1)"
(cd "$work" && ssconvert -S probe.xlsx "gn-probe-%s.csv" >/dev/null 2>&1)
echo "  gnumeric     $(head -c 40 "$work/gn-probe-S.csv" 2>/dev/null | od -An -c | tr -s ' ' | head -1)"
if [ -n "${NPM_DIR:-}" ]; then
  NODE_PATH="$NPM_DIR/node_modules" node -e '
    const ExcelJS = require("exceljs"), XLSX = require("xlsx");
    (async () => {
      const book = new ExcelJS.Workbook(); await book.xlsx.readFile(process.argv[1]);
      const s = book.worksheets[0];
      console.log("  exceljs     ", JSON.stringify([s.getCell("A1").value, s.getCell("B1").value, s.getCell("A2").value.result, s.getCell("B2").value.result]));
      const x = XLSX.readFile(process.argv[1]).Sheets.S;
      console.log("  SheetJS     ", JSON.stringify([x.A1.v, x.B1.v, x.A2.v, x.B2.v]));
    })();' "$work/probe.xlsx"
fi

echo "$failures failed"
[ "$failures" = 0 ]
