#!/usr/bin/python3
# Checks by hand, against openpyxl, LibreOffice and gnumeric, what brivane-cli makes of formulas it
# cannot compute, of the newer and the prefixed function names of the file form, and of long sums:
#   tools/kept_values_peer_check.py build/release/brivane-cli
# Needs /usr/bin/python3 with openpyxl, soffice and ssconvert. LibreOffice runs with a profile of this
# run's that recalculates what it loads (tools/libreoffice.py), so that its values of our files are its
# own. Prints one line per check; exit 1 when one fails.
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

import openpyxl

CLI = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/release/brivane-cli")
WORK = tempfile.mkdtemp(prefix="kept-values-")
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from libreoffice import soffice  # noqa: E402

failures = 0


def check(what, got, expected):
    global failures
    ok = got == expected
    failures += 0 if ok else 1
    print(("ok    " if ok else "FAIL  ") + what + ": " + repr(got) + ("" if ok else " (expected " + repr(expected) + ")"))


def package(path, sheets, names=""):
    """An .xlsx of the given worksheets (name, sheetData rows) and definedNames content."""
    main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        types = ('<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                 '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                 '<Default Extension="xml" ContentType="application/xml"/>'
                 '<Override PartName="/xl/workbook.xml" '
                 'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>')
        listed, rels = "", ""
        for i, (name, rows) in enumerate(sheets, start=1):
            types += ('<Override PartName="/xl/worksheets/sheet%d.xml" ContentType="application/'
                      'vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>' % i)
            listed += '<sheet name="%s" sheetId="%d" r:id="rId%d"/>' % (name, i, i)
            rels += ('<Relationship Id="rId%d" Type="%s/worksheet" Target="worksheets/sheet%d.xml"/>' % (i, rel, i))
            z.writestr("xl/worksheets/sheet%d.xml" % i,
                       '<worksheet xmlns="%s"><sheetData>%s</sheetData></worksheet>' % (main, rows))
        z.writestr("[Content_Types].xml", types + "</Types>")
        z.writestr("_rels/.rels", '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>' % rel)
        z.writestr("xl/_rels/workbook.xml.rels",
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">%s'
                   '</Relationships>' % rels)
        z.writestr("xl/workbook.xml", '<workbook xmlns="%s" xmlns:r="%s"><sheets>%s</sheets>%s</workbook>'
                   % (main, rel, listed, "<definedNames>%s</definedNames>" % names if names else ""))


def cell(ref, formula=None, value=None, text=None, array=False):
    if text is not None:
        return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, text)
    f = ""
    if formula is not None:
        attrs = ' t="array" ref="%s"' % ref if array else ""
        f = "<f%s>%s</f>" % (attrs, formula.replace("&", "&amp;").replace("<", "&lt;").replace('"', "&quot;"))
    v = "<v>%s</v>" % value if value is not None else ""
    return '<c r="%s">%s%s</c>' % (ref, f, v)


def row(n, *cells):
    return '<row r="%d">%s</row>' % (n, "".join(cells))


def run(*args):
    done = subprocess.run([CLI, *args], cwd=WORK, capture_output=True, text=True)
    if done.returncode != 0:
        print("brivane-cli " + " ".join(args) + " failed: " + done.stderr)
        sys.exit(1)
    return done


def values(path, sheet=None):
    book = openpyxl.load_workbook(os.path.join(WORK, path), data_only=True)
    return book[sheet] if sheet else book.worksheets[0]


def formulas(path, sheet=None):
    book = openpyxl.load_workbook(os.path.join(WORK, path))
    return book[sheet] if sheet else book.worksheets[0]


def libreoffice(source, target_dir):
    os.makedirs(os.path.join(WORK, target_dir), exist_ok=True)
    soffice(["--convert-to", "xlsx", "--outdir", os.path.join(WORK, target_dir), os.path.join(WORK, source)],
            recalc=True, capture_output=True)
    return os.path.join(target_dir, os.path.basename(source))


def gnumeric(source, target):
    subprocess.run(["ssconvert", "--recalc", os.path.join(WORK, source), os.path.join(WORK, target)],
                   capture_output=True, check=True)
    return target


# 1. Formulas the engine cannot compute keep the values the file holds, and a one-cell array formula
# without one is computed.
regions = [("Norte", 10, 20), ("Sur", 3, 7), ("Norte", 5, 30), ("Este", 2, 9), ("Norte", 15, 20), ("Sur", 1, 1)]
ventas = ""
for i, (region, quantity, price) in enumerate(regions, start=2):
    extra = []
    if i == 2:
        extra = [cell("G2", 'SUMPRODUCT((A2:A7="Norte")*C2:C7*D2:D7)', 650), cell("H2", "G2+1", 651),
                 cell("I2", "total", 19), cell("J2", "Arr", 1), cell("L2", "_xlfn.AGGREGATE(9,6,C2:C7)", 36)]
    if i == 3:
        extra = [cell("G3", "C3+1", array=True)]
    ventas += row(i, cell("A%d" % i, text=region), cell("C%d" % i, value=quantity), cell("D%d" % i, value=price),
                  *extra)
otra = ""
for i, (a, b) in enumerate([(10, "x"), (20, "y"), (30, "x"), (5, "z")], start=1):
    extra = [cell("C1", 'SUMPRODUCT(--(B1:B4="x"),A1:A4)', 40), cell("D1", 'LOOKUP(2,1/(B1:B4="x"),A1:A4)', 30),
             cell("E1", "SUM(A1:A3*2)", 120)] if i == 1 else []
    otra += row(i, cell("A%d" % i, value=a), cell("B%d" % i, text=b), *extra)
package(os.path.join(WORK, "kept.xlsx"), [("Ventas", ventas), ("Otra", otra)],
        '<definedName name="total">SUM(Tabla1[Importe])</definedName>'
        '<definedName name="Arr">{1,2,3;4,5,6}</definedName>')
expected = {("Ventas", "G2"): 650, ("Ventas", "H2"): 651, ("Ventas", "I2"): 19, ("Ventas", "J2"): 1,
            ("Ventas", "L2"): 36, ("Ventas", "G3"): 4, ("Otra", "C1"): 40, ("Otra", "D1"): 30, ("Otra", "E1"): 120}
for command in (["recalc", "kept.xlsx", "--out", "kept-recalc.xlsx"], ["convert", "kept.xlsx", "kept-convert.xlsx"]):
    done = run(*command)
    check(command[0] + " names the kept cells", "conservadas con el valor que tenían en el archivo" in done.stderr, True)
    for (sheet, ref), value in expected.items():
        check("%s, openpyxl data_only %s!%s" % (command[0], sheet, ref), values(command[-1], sheet)[ref].value, value)
    check(command[0] + ", the formula as written", formulas(command[-1], "Ventas")["L2"].value,
          "=_xlfn.AGGREGATE(9,6,C2:C7)")

# 2. Newer names of functions the engine has: what LibreOffice computes from the same formulas.
data = [2, 4, 4, 5, 7, 1, 3]
newer = ["_xlfn.STDEV.S(A1:A7)", "_xlfn.VAR.S(A1:A7)", "_xlfn.MODE.SNGL(A1:A7)", "_xlfn.RANK.EQ(A3,A1:A7)",
         "_xlfn.PERCENTILE.INC(A1:A7,0.3)", "_xlfn.QUARTILE.INC(A1:A7,3)", "STDEV.S(A1:A7)"]
rows = "".join(row(i, cell("A%d" % i, value=v), cell("B%d" % i, newer[i - 1]) if i <= len(newer) else "")
               for i, v in enumerate(data, start=1))
package(os.path.join(WORK, "newer.xlsx"), [("Hoja1", rows)])
run("recalc", "newer.xlsx", "--out", "newer-ours.xlsx")
peer = values(libreoffice("newer.xlsx", "lo-newer"))
ours = values("newer-ours.xlsx")
for i, formula in enumerate(newer[:6], start=1):
    check(formula + " against LibreOffice", round(ours["B%d" % i].value, 10), round(peer["B%d" % i].value, 10))
check("STDEV.S without its prefix", round(ours["B7"].value, 10), round(peer["B1"].value, 10))
# The file we wrote: LibreOffice and gnumeric read every name of it.
for name, book in (("LibreOffice", values(libreoffice("newer-ours.xlsx", "lo-newer-ours"))),
                   ("gnumeric", values(gnumeric("newer-ours.xlsx", "gn-newer-ours.xlsx")))):
    for i in range(1, 8):
        check("%s recalculates our B%d" % (name, i), round(book["B%d" % i].value, 10), round(ours["B%d" % i].value, 10))

# 3. NETWORKDAYS.INTL is written bare; LibreOffice computes it from our file (gnumeric has no such function).
package(os.path.join(WORK, "intl.xlsx"),
        [("Hoja1", row(1, cell("A1", value=45292), cell("B1", "_xlfn.NETWORKDAYS.INTL(A1,A2,1)")) +
          row(2, cell("A2", value=45322), cell("B2", "WORKDAY.INTL(A1,5,1)")))])
run("convert", "intl.xlsx", "intl-ours.xlsx")
check("NETWORKDAYS.INTL written bare", formulas("intl-ours.xlsx")["B1"].value, "=NETWORKDAYS.INTL(A1,A2,1)")
check("WORKDAY.INTL written bare", formulas("intl-ours.xlsx")["B2"].value, "=WORKDAY.INTL(A1,5,1)")
lo = values(libreoffice("intl-ours.xlsx", "lo-intl"))
check("LibreOffice computes NETWORKDAYS.INTL from our file", lo["B1"].value, 23)
check("our value of it", values("intl-ours.xlsx")["B1"].value, 23)

# 4. A sum of 4,000 terms: computed by recalc, and by LibreOffice from our file.
package(os.path.join(WORK, "long.xlsx"), [("Hoja1", row(1, cell("A1", "+".join(["1"] * 4000), 1)))])
run("recalc", "long.xlsx", "--out", "long-ours.xlsx")
check("4,000 terms after recalc", values("long-ours.xlsx")["A1"].value, 4000)
check("4,000 terms, LibreOffice from our file", values(libreoffice("long-ours.xlsx", "lo-long"))["A1"].value, 4000)
check("eval of 4,000 terms", run("eval", "long.xlsx", "=" + "+".join(["1"] * 4000)).stdout, "4000\n")

# 5. Array idioms written as ordinary formulas, and a chain of 500 names: LibreOffice computes the values
# tests/cli/xlsx_kept_idioms_test.cpp expects the file to hold (gnumeric the chain's); our recalc keeps them when the file holds
# them, and computes the formulas the engine computes as LibreOffice does (over a stale 999). gnumeric
# applies functions to the cells of a range only in part, so it is left out here.
idioms = [("SUMPRODUCT(LEN(C1:C4))", 9), ("SUM(LARGE(B1:B4,{1,2,3}))", 90), ('SUM(COUNTIF(A1:A4,{"x","y"}))', 3),
          ("SUMPRODUCT(--ISTEXT(A1:A4))", 4), ('SUMPRODUCT(ISNUMBER(SEARCH("c",C1:C4))*1)', 2),
          ("COUNT(MATCH({10,40},B1:B4,0))", 2), ("SUMPRODUCT(OFFSET(B1,0,0,2,1)*2)", 60),
          ("SUM(CHOOSE({1,2},B1,B2))", 30), ("SUMPRODUCT(SMALL(B1:B4,{1,2}))", 30),
          ('SUM(SUMIF(A1:A4,{"x","y"},B1:B4))', 60), ('SUMPRODUCT(--(LEFT(C1:C4,1)="a"))', 1),
          ("SUMPRODUCT(ROW(B1:B4))", 10), ("SUMPRODUCT(INDEX(B1:B4,0)*2)", 200),
          ('SUMPRODUCT(INDIRECT("B1:B2")*2)', 60), ("SUMPRODUCT(IF(B1>0,B1:B2,0)*2)", 60),
          ("SUMPRODUCT(CHOOSE(1,B1:B2,B3:B4)*2)", 60), ("SUMPRODUCT(VALUE(D1:D4))", 10),
          ('SUMPRODUCT(LEN(C1:C4)-LEN(SUBSTITUTE(C1:C4,"c","")))', 2),
          ('SUM(COUNTIFS(A1:A4,{"x","z"},B1:B4,">5"))', 3), ('SUMPRODUCT(EXACT(A1:A4,"x")*1)', 2),
          ('SUM(VLOOKUP({"x","y"},A1:B4,2,0))', 30), ("SUMPRODUCT(MOD(B1:B4,3))", 4), ("SUM(ROW(B1:B4))", 10),
          ("SUMPRODUCT(--(OFFSET(B1,0,0,3,1)>15))", 2)]
computed = [("SUM(B1:B4)", 100), ("SUMPRODUCT(B1:B4,B1:B4)", 3000), ("SUM(INDEX(B1:B4,0))", 100),
            ("SUM(OFFSET(B1,0,0,2,1))", 30), ('VLOOKUP("y",A1:B4,2,0)', 20),
            ('INDEX(B1:B4,MATCH("y",A1:A4,0))*2', 40), ("OFFSET(B1,1,0)*2", 40), ('INDIRECT("B2")*2', 40),
            ("CHOOSE(2,B1,B2)*2", 40), ("IF(B1>5,B2,B3)*2", 40), ('COUNTIF(A1:A4,"x")', 2),
            ('SUMIF(A1:A4,"x",B1:B4)', 40)]
chain = "".join('<definedName name="Paso%d">%s</definedName>' % (i, "Paso%d+1" % (i + 1) if i < 500 else "2")
                for i in range(1, 501))


def idiom_rows(stored):
    texts = ["x", "y", "x", "z", "abc", "c", "de", "fgh"]
    rows = "".join(row(i + 1, cell("A%d" % (i + 1), text=texts[i]), cell("B%d" % (i + 1), value=(i + 1) * 10),
                       cell("C%d" % (i + 1), text=texts[i + 4]), cell("D%d" % (i + 1), text=str(i + 1)),
                       *([cell("K1", "Paso1", 501 if stored else None)] if i == 0 else []))
                   for i in range(4))
    for i in range(max(len(idioms), len(computed))):
        cells = []
        if i < len(idioms):
            cells.append(cell("H%d" % (10 + i), idioms[i][0], idioms[i][1] if stored else None))
        if i < len(computed):
            cells.append(cell("J%d" % (10 + i), computed[i][0], 999))
        if i == len(computed):
            cells.append(cell("J%d" % (10 + i), "Paso400", 999))
        rows += row(10 + i, *cells)
    return rows


package(os.path.join(WORK, "idioms-bare.xlsx"), [("Hoja1", idiom_rows(False))])
lo = values(libreoffice("idioms-bare.xlsx", "lo-idioms"))
for i, (formula, value) in enumerate(idioms):
    check("LibreOffice computes " + formula, lo["H%d" % (10 + i)].value, value)
for i, (formula, value) in enumerate(computed):
    check("LibreOffice computes " + formula, lo["J%d" % (10 + i)].value, value)
package(os.path.join(WORK, "chain.xlsx"), [("Hoja1", row(1, cell("A1", "Paso1"), cell("B1", "Paso400")))], chain)
gn = values(gnumeric("chain.xlsx", "gn-chain.xlsx"))  # LibreOffice answers #N/A for chains this long
check("gnumeric computes the 500-name chain", (gn["A1"].value, gn["B1"].value), (501, 102))
package(os.path.join(WORK, "idioms.xlsx"), [("Hoja1", idiom_rows(True))], chain)
done = run("recalc", "idioms.xlsx", "--out", "idioms-ours.xlsx")
check("recalc counts the kept idioms", ": %d celdas" % (len(idioms) + 1) in done.stderr, True)
ours = values("idioms-ours.xlsx")
check("the 500-name chain keeps 501", ours["K1"].value, 501)
for i, (formula, value) in enumerate(idioms):
    check("ours keeps " + formula, ours["H%d" % (10 + i)].value, value)
for i, (formula, value) in enumerate(computed):
    check("ours computes " + formula, ours["J%d" % (10 + i)].value, value)
check("ours computes Paso400 = Paso401+1 = ... = 2 + 100", ours["J%d" % (10 + len(computed))].value, 102)

shutil.rmtree(WORK)
sys.exit(1 if failures else 0)
