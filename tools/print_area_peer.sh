#!/usr/bin/env bash
# The default print area beside LibreOffice, run by hand: workbooks written by openpyxl (notes and a label
# in the last used columns, a comments column, a centred bold title merged over A1:H1 above data in A3:D8,
# a merge anchored left of and above a print area) go to PDF through the Release brivane-cli and through
# `soffice --headless` (tools/libreoffice.sh); prints each page's `pdftotext -layout`
# text of both, and `qpdf --check` of ours.
#   tools/print_area_peer.sh [WORKDIR]      (default: a fresh temporary folder, removed afterwards)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="${1:-}"
if [ -z "$work" ]; then
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work/lo"
source "$root/tools/libreoffice.sh"
"$root/run" --version >/dev/null
cli="$root/build/release/brivane-cli"
cd "$work"

/usr/bin/python3 - <<'PY'
import openpyxl
from openpyxl.styles import Alignment, Font, PatternFill

def book(name, fill):
    wb = openpyxl.Workbook()
    fill(wb.active)
    wb.save(name + ".xlsx")

def notes(ws):
    ws["A1"] = "Informe anual de ventas del ejercicio completo"
    ws["A2"] = "Notas: los importes no incluyen impuestos"

def comments(ws):
    for r in range(1, 5):
        for c in range(1, 8):
            ws.cell(row=r, column=c, value=r * c)
        ws.cell(row=r, column=8, value="Revisar con el equipo comercial %d" % r)

def label(ws):
    ws["A1"] = 1
    ws["J2"] = "Etiqueta que sigue en la hoja siguiente FIN"

def title(ws):
    ws["A1"] = "Informe trimestral de ventas por región y producto"
    ws["A1"].font = Font(bold=True, size=14)
    ws["A1"].alignment = Alignment(horizontal="center")
    ws.merge_cells("A1:H1")
    rows = [["Región", "T1", "T2", "T3"], ["Norte", 120, 130, 140], ["Sur", 90, 95, 99], ["Este", 60, 70, 80],
            ["Oeste", 50, 55, 65], ["Centro", 200, 210, 220]]
    for i, row in enumerate(rows):
        for j, v in enumerate(row):
            ws.cell(row=3 + i, column=1 + j, value=v)

def before(ws):
    ws["A1"] = "Título fusionado con relleno"
    ws["A1"].fill = PatternFill("solid", fgColor="FFC000")
    ws.merge_cells("A1:D3")
    for r in range(1, 8):
        for c in range(1, 7):
            if r > 3 or c > 4:
                ws.cell(row=r, column=c, value=r * c)
    ws.print_area = "B2:F7"

for name, fill in [("notes", notes), ("comments", comments), ("label", label), ("title", title), ("before", before)]:
    book(name, fill)
PY

for name in notes comments label title before; do
  "$cli" render "$name.xlsx" "$name.pdf" >/dev/null
  "${libreoffice[@]}" --convert-to pdf --outdir lo "$name.xlsx" >/dev/null 2>&1
  qpdf --check "$name.pdf" >/dev/null 2>&1 && check=ok || check=FAILED
  echo "== $name: qpdf $check; pages $(pdfinfo "$name.pdf" | awk '/^Pages:/ {print $2}') ours," \
       "$(pdfinfo "lo/$name.pdf" | awk '/^Pages:/ {print $2}') LibreOffice's"
  echo "-- ours"
  pdftotext -layout "$name.pdf" - | sed '/^\s*$/d'
  echo "-- LibreOffice"
  pdftotext -layout "lo/$name.pdf" - | sed '/^\s*$/d'
done
