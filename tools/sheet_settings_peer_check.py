#!/usr/bin/python3
# Checks by hand that workbooks whose sheets hold every setting brivane-cli writes back as the file held
# it (views, properties, print settings, custom views, watched cells, ignored errors, Excel for Mac's
# extension entries, printer settings), once saved over by `recalc`, load in openpyxl, LibreOffice and
# gnumeric without complaint, and that LibreOffice's own save of them still has the settings it reads:
#   tools/sheet_settings_peer_check.py build/release/brivane-cli
# Needs /usr/bin/python3 with openpyxl, soffice and ssconvert. Prints one line per check; exit 1 when
# one fails.
import os
import shutil
import subprocess
import sys
import tempfile
import warnings
import zipfile

import openpyxl

CLI = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/release/brivane-cli")
WORK = tempfile.mkdtemp(prefix="sheet-settings-")
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from libreoffice import soffice  # noqa: E402

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
MAC = "http://schemas.microsoft.com/office/mac/excel/2008/main"
failures = 0


def check(what, ok, detail=""):
    global failures
    failures += 0 if ok else 1
    print(("ok    " if ok else "FAIL  ") + what + ("" if ok else ": " + detail))


SHEET = (
    '<sheetPr codeName="HojaVentas"><tabColor theme="4" tint="0.3999"/><outlinePr summaryBelow="0"/>'
    '<pageSetUpPr fitToPage="1"/></sheetPr>'
    '<sheetViews><sheetView showFormulas="1" showRowColHeaders="0" tabSelected="1" view="pageLayout" zoomScale="85" '
    'workbookViewId="0"><pane xSplit="1" ySplit="2" topLeftCell="B3" activePane="bottomRight" state="frozen"/>'
    '<selection pane="bottomRight" activeCell="C4" sqref="C4:D5"/></sheetView></sheetViews>'
    '<sheetFormatPr baseColWidth="10" defaultRowHeight="16" customHeight="1"/>'
    '<sheetData><row r="1"><c r="A1"><v>1</v></c><c r="B1"><f>A1*3</f></c></row>'
    '<row r="5"><c r="A5"><v>5</v></c><c r="B5"><f>A5*3</f></c></row></sheetData>'
    '<sheetCalcPr fullCalcOnLoad="1"/>'
    '<sortState ref="A2:B5"><sortCondition descending="1" ref="B2:B5"/><sortCondition sortBy="cellColor" '
    'ref="A2:A5" dxfId="0"/></sortState>'
    '<customSheetViews><customSheetView guid="{8F0C2B4A-5D3E-4C2B-9A1E-2B3C4D5E6F70}" scale="90" topLeftCell="A2">'
    '<selection activeCell="B3" sqref="B3"/><pageSetup orientation="landscape" r:id="rId2"/></customSheetView>'
    '</customSheetViews>'
    '<phoneticPr fontId="1" type="noConversion"/>'
    '<printOptions headings="1" gridLines="1" horizontalCentered="1"/>'
    '<pageMargins left="0.25" right="0.3" top="1.1" bottom="0.9" header="0.2" footer="0.25"/>'
    '<pageSetup paperSize="8" scale="85" firstPageNumber="3" fitToHeight="2" pageOrder="overThenDown" '
    'orientation="landscape" useFirstPageNumber="1" r:id="rId1"/>'
    '<headerFooter differentFirst="1"><oddHeader>&amp;LInforme &amp;D&amp;RPágina &amp;P de &amp;N</oddHeader>'
    '<oddFooter>&amp;CConfidencial</oddFooter><firstHeader>&amp;CPortada</firstHeader></headerFooter>'
    '<rowBreaks count="1" manualBreakCount="1"><brk id="3" max="16383" man="1"/></rowBreaks>'
    '<cellWatches><cellWatch r="B1"/></cellWatches>'
    '<ignoredErrors><ignoredError sqref="A1:A5" numberStoredAsText="1"/></ignoredErrors>'
    '<extLst><ext uri="{64002731-A6B0-56B0-2670-7721B7C09600}" xmlns:mx="%s"><mx:PLV Mode="1" OnePage="0" '
    'WScale="0"/></ext></extLst>' % MAC)


def package(path):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/>'
                   '<Default Extension="bin" ContentType="application/vnd.openxmlformats-officedocument.'
                   'spreadsheetml.printerSettings"/>'
                   '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.'
                   'spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType='
                   '"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName='
                   '"/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.'
                   'worksheet+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-'
                   'officedocument.spreadsheetml.styles+xml"/></Types>')
        z.writestr("_rels/.rels", '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>' % REL)
        z.writestr("xl/_rels/workbook.xml.rels",
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/>'
                   '<Relationship Id="rId2" Type="%s/worksheet" Target="worksheets/sheet2.xml"/>'
                   '<Relationship Id="rId3" Type="%s/styles" Target="styles.xml"/></Relationships>' % (REL, REL, REL))
        z.writestr("xl/workbook.xml", '<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="Ventas" sheetId="1" '
                   'r:id="rId1"/><sheet name="Otra" sheetId="2" r:id="rId2"/></sheets><extLst><ext uri="%s" xmlns:mx="%s"><mx:ArchID Flags="2"/></ext></extLst>'
                   '</workbook>' % (MAIN, REL, MAC, MAC))
        z.writestr("xl/worksheets/sheet1.xml", '<worksheet xmlns="%s" xmlns:r="%s">%s</worksheet>' % (MAIN, REL, SHEET))
        # A second sheet with Excel for Mac's older entry, its prefix declared on the worksheet.
        z.writestr("xl/worksheets/sheet2.xml", '<worksheet xmlns="%s" xmlns:mx="%s"><sheetData/><extLst><ext uri="%s">'
                   '<mx:PLV Mode="0" OnePage="1" WScale="75"/></ext></extLst></worksheet>' % (MAIN, MAC, MAC))
        z.writestr("xl/styles.xml", '<styleSheet xmlns="%s"><fonts count="2"><font><sz val="11"/><name val="Calibri"/>'
                   '</font><font><sz val="9"/><name val="MS PGothic"/></font></fonts><fills count="1"><fill>'
                   '<patternFill patternType="none"/></fill></fills><borders count="1"><border/></borders>'
                   '<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellXfs><dxfs count="1">'
                   '<dxf><fill><patternFill><bgColor rgb="FFFFC7CE"/></patternFill></fill></dxf></dxfs></styleSheet>' % MAIN)
        z.writestr("xl/worksheets/_rels/sheet1.xml.rels",
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="%s/printerSettings" Target="../printerSettings/printerSettings1.bin"/>'
                   '<Relationship Id="rId2" Type="%s/printerSettings" Target="../printerSettings/printerSettings2.bin"/>'
                   '</Relationships>' % (REL, REL))
        for n in (1, 2):
            z.writestr("xl/printerSettings/printerSettings%d.bin" % n, b"\x00\x01printer" + bytes([n]) * 64)


def openpyxl_book(path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Ventas"
    for i in range(1, 6):
        sheet.append([i, "=A%d*3" % i])
    sheet.sheet_view.showFormulas = True
    sheet.sheet_view.view = "pageLayout"
    sheet.sheet_view.showRowColHeaders = False
    sheet.freeze_panes = "B2"
    sheet.page_setup.paperSize = 8
    sheet.page_setup.orientation = "landscape"
    sheet.oddHeader.left.text = "Informe &D"
    sheet.oddFooter.center.text = "Confidencial"
    sheet.HeaderFooter.differentFirst = True
    sheet.firstHeader.center.text = "Portada"
    book.save(path)


def gnumeric(path):
    run = subprocess.run(["ssconvert", path, path + ".csv"], capture_output=True, text=True)
    with open(path + ".csv") as f:
        return run.returncode, set(run.stderr.splitlines()), f.readline().strip()


def peers(name, made):
    path = os.path.join(WORK, name + ".xlsx")
    made(path)
    shutil.copy(path, path + ".original.xlsx")
    run = subprocess.run([CLI, "recalc", path], capture_output=True, text=True)
    check(name + ": recalc saves over the file", run.returncode == 0, run.stderr)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        book = openpyxl.load_workbook(path)
    others = [str(w.message) for w in caught if "extension is not supported" not in str(w.message)]
    check(name + ": openpyxl loads it without warnings but the extension's", not others, repr(others))
    sheet = book.worksheets[0]
    check(name + ": openpyxl reads the view", (sheet.sheet_view.showFormulas, sheet.sheet_view.view,
                                               sheet.sheet_view.showRowColHeaders) == (True, "pageLayout", False))
    check(name + ": openpyxl reads the header", "Informe" in (sheet.oddHeader.left.text or ""),
          repr(sheet.oddHeader.left.text))
    out = os.path.join(WORK, name + "-lo")
    lo = soffice(["--convert-to", "xlsx", "--outdir", out, path], check=False, capture_output=True, text=True)
    again = os.path.join(out, name + ".xlsx")
    check(name + ": LibreOffice opens and saves it", lo.returncode == 0 and os.path.exists(again), lo.stderr)
    if os.path.exists(again):
        with zipfile.ZipFile(again) as z:
            text = z.read("xl/worksheets/sheet1.xml").decode()
        for piece in ("Informe", "Confidencial", "Portada", 'orientation="landscape"', 'paperSize="8"'):
            check(name + ": LibreOffice keeps " + piece, piece in text)
    # gnumeric names the elements it does not read; of ours, no more than of the file as it was.
    code, said, first = gnumeric(path)
    _, saidBefore, _ = gnumeric(path + ".original.xlsx")
    check(name + ": gnumeric reads it, saying no more than of the original", code == 0 and said <= saidBefore,
          repr(sorted(said - saidBefore)))
    check(name + ": gnumeric gets the values", first in ("1,3", '1,"=A1*3"'), first)


peers("ajustes", package)
peers("openpyxl", openpyxl_book)
shutil.rmtree(WORK, ignore_errors=True)
sys.exit(1 if failures else 0)
