#!/usr/bin/env bash
# Hand-run: a kept part changed in its file while `recalc --out` copies it never reaches the output.
# A package with a 200 MiB custom XML part (random hexadecimal text, so its copy takes a while) is
# saved with --out again and again; at a different moment of each run one byte of the part's stored
# data is flipped in place (the same file, as an editor writing over it would), and put back after.
# Each run must either fail naming the part with no output file, or succeed with the part left out
# with its warning, or with the part byte for byte as the file held it before the flip.
#   bench/kept_parts_flip.sh [WORKDIR]     (DELAYS: seconds after the start, default "0.1 0.3 0.6 1 1.5 2 3")
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/builds.sh"
bench_workdir "${1:-}"
cd "$work"
python3 - <<'PY'
import os, random, zipfile
random.seed(7)
sheet = ('<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
         '<sheetData><row r="1"><c r="A1"><v>2</v></c><c r="B1"><f>A1*3</f></c></row></sheetData></worksheet>')
rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">%s</Relationships>')
rel = '<Relationship Id="%s" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/%s" Target="%s"/>'
types = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
         '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
         '<Default Extension="xml" ContentType="application/xml"/>'
         '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
         '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>')
part = b"<datos>" + random.randbytes(100 << 20).hex().encode() + b"</datos>"
with zipfile.ZipFile("flip.xlsx", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("[Content_Types].xml", types)
    z.writestr("_rels/.rels", rels % (rel % ("rId1", "officeDocument", "xl/workbook.xml")))
    z.writestr("xl/workbook.xml", '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
               'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Hoja1" sheetId="1" r:id="rId1"/></sheets></workbook>')
    z.writestr("xl/_rels/workbook.xml.rels", rels % (rel % ("rId1", "worksheet", "worksheets/sheet1.xml") +
                                                     rel % ("rId2", "customXml", "../customXml/item1.xml")))
    z.writestr("xl/worksheets/sheet1.xml", sheet)
    z.writestr("customXml/item1.xml", part)
with open("flip.original", "wb") as f:
    f.write(part)
info = zipfile.ZipFile("flip.xlsx").getinfo("customXml/item1.xml")
# Where the part's stored data lie: after its local header (30 bytes, the name, the extra field).
with open("flip.xlsx", "rb") as f:
    f.seek(info.header_offset + 26)
    name, extra = int.from_bytes(f.read(2), "little"), int.from_bytes(f.read(2), "little")
start = info.header_offset + 30 + name + extra
with open("flip.at", "w") as f:
    f.write(str(start + info.compress_size // 2))
PY
at="$(cat flip.at)"
flip() {
  python3 -c "
import sys
with open('flip.xlsx', 'r+b') as f:
    f.seek($at); b = f.read(1); f.seek($at); f.write(bytes([b[0] ^ 0x5A]))"
}
for delay in ${DELAYS:-0.1 0.3 0.6 1 1.5 2 3}; do
  rm -f out.xlsx err.txt
  start=$(date +%s.%N)
  "$cli" recalc flip.xlsx --out out.xlsx 2>err.txt &
  pid=$!
  sleep "$delay"
  running=yes
  kill -0 "$pid" 2>/dev/null || running="no (ended first)"
  flip
  set +e
  wait "$pid"
  code=$?
  set -e
  flip  # put back
  took=$(python3 -c "import time; print('%.1f' % (time.time() - $start))")
  verdict=$(python3 - "$code" <<'PY'
import os, sys, zipfile
code = int(sys.argv[1])
err = open("err.txt").read().strip()
if code != 0:
    ok = not os.path.exists("out.xlsx") and "customXml/item1.xml" in err
    print(("FAILED THE SAVE, naming the part, no output" if ok else "WRONG: " + err) + " [" + err + "]")
else:
    z = zipfile.ZipFile("out.xlsx")
    if "customXml/item1.xml" not in z.namelist():
        ok = "customXml/item1.xml" in err
        print(("LEFT OUT with its warning" if ok else "WRONG: left out silently") + " [" + err + "]")
    else:
        same = z.read("customXml/item1.xml") == open("flip.original", "rb").read()
        print("WRITTEN BYTE FOR BYTE as before the flip" if same else "WRONG: THE FLIPPED PART WAS WRITTEN")
PY
)
  echo "flip at ${delay}s (still running: $running, took ${took}s, exit $code): $verdict"
done
