"""Workbooks written by openpyxl, one feature family each, into the folder given (tools/save_over_survey.sh)."""
import datetime
import pathlib
import sys

from openpyxl import Workbook
from openpyxl.chart import BarChart, LineChart, Reference
from openpyxl.comments import Comment
from openpyxl.formatting.rule import CellIsRule, ColorScaleRule, DataBarRule, FormulaRule
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side
from openpyxl.workbook.defined_name import DefinedName
from openpyxl.worksheet.datavalidation import DataValidation
from openpyxl.worksheet.table import Table, TableStyleInfo

out = pathlib.Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)


def base(title="Datos"):
    wb = Workbook()
    ws = wb.active
    ws.title = title
    ws.append(["Producto", "Cant", "Precio", "Total"])
    for i in range(1, 11):
        ws.append([f"P{i}", i, 1.5 * i, f"=B{i + 1}*C{i + 1}"])
    ws["F1"] = "=SUM(D2:D11)"
    return wb, ws


def save(wb, name):
    wb.save(out / f"openpyxl-{name}.xlsx")


wb, ws = base()
save(wb, "values")

wb, ws = base()
ws["A1"].font = Font(bold=True, color="FF0000", name="Arial", size=12)
ws["B2"].fill = PatternFill("solid", fgColor="FFFF00")
ws["C2"].number_format = "#,##0.00 €"
ws["A3"].border = Border(left=Side("thin"), bottom=Side("double", color="0000FF"))
ws["A4"].alignment = Alignment(horizontal="center", wrap_text=True, text_rotation=45)
ws["G1"] = datetime.date(2024, 3, 5)
ws["G1"].number_format = "dd/mm/yyyy"
ws.column_dimensions["A"].width = 25
ws.row_dimensions[3].height = 30
ws.merge_cells("H1:J2")
save(wb, "styles")

wb, ws = base()
wb.defined_names.append(DefinedName("Tasa", attr_text="Datos!$C$2"))
wb.defined_names.append(DefinedName("Oculto", attr_text="Datos!$B$2:$B$11", hidden=True))
ws["H1"] = "=Tasa*2"
save(wb, "names")

wb, ws = base()
dv = DataValidation(type="list", formula1='"Sí,No"', allow_blank=True)
ws.add_data_validation(dv)
dv.add("E2:E11")
dv2 = DataValidation(type="whole", operator="between", formula1="1", formula2="100")
ws.add_data_validation(dv2)
dv2.add("B2:B11")
save(wb, "validation")

wb, ws = base()
ws.conditional_formatting.add("B2:B11", CellIsRule(operator="greaterThan", formula=["5"], fill=PatternFill("solid", bgColor="FFC7CE")))
ws.conditional_formatting.add("C2:C11", ColorScaleRule(start_type="min", start_color="FFFFFF", end_type="max", end_color="63BE7B"))
ws.conditional_formatting.add("D2:D11", DataBarRule(start_type="min", end_type="max", color="638EC6"))
ws.conditional_formatting.add("A2:A11", FormulaRule(formula=["$B2>3"], font=Font(italic=True)))
save(wb, "rules")

wb, ws = base()
ws["A2"].comment = Comment("Revisar precio", "Ana")
ws["B5"].comment = Comment("Otra nota\nen dos líneas", "Luis")
save(wb, "comments")

wb, ws = base()
tab = Table(displayName="Ventas", ref="A1:D11")
tab.tableStyleInfo = TableStyleInfo(name="TableStyleMedium9", showRowStripes=True)
ws.add_table(tab)
ws["F2"] = "=SUM(Ventas[Total])"
save(wb, "table")

wb, ws = base()
ws.freeze_panes = "B2"
ws.print_title_rows = "1:1"
ws.print_area = "A1:D11"
ws.page_setup.orientation = "landscape"
ws.page_setup.paperSize = ws.PAPERSIZE_A4
ws.page_setup.fitToWidth = 1
ws.sheet_properties.pageSetUpPr.fitToPage = True
ws.oddHeader.center.text = "Informe &D"
ws.oddFooter.right.text = "Página &P de &N"
ws.page_margins.left = 1.0
ws.sheet_view.showGridLines = False
ws.sheet_view.zoomScale = 85
ws.sheet_properties.tabColor = "1072BA"
save(wb, "print")

wb, ws = base()
wb.properties.title = "Informe anual"
wb.properties.subject = "Ventas"
wb.properties.keywords = "ventas, 2024"
wb.properties.description = "Descripción"
wb.properties.category = "Finanzas"
wb.properties.creator = "Ana Pérez"
save(wb, "properties")

wb, ws = base()
ws.protection.sheet = True
ws.protection.password = "clave"
wb.security.lockStructure = True
save(wb, "protection")

wb, ws = base()
ws["H1"] = "Web"
ws["H1"].hyperlink = "https://example.org/"
ws["H2"] = "Interno"
ws["H2"].hyperlink = "#Datos!A1"
save(wb, "hyperlinks")

wb, ws = base()
chart = BarChart()
chart.add_data(Reference(ws, min_col=2, min_row=1, max_row=11), titles_from_data=True)
ws.add_chart(chart, "H2")
save(wb, "chart")

wb, ws = base()
ws2 = wb.create_sheet("Resumen")
ws2["A1"] = "=SUM(Datos!D2:D11)"
ws3 = wb.create_sheet("Oculta")
ws3.sheet_state = "hidden"
ws3["A1"] = 42
ws.auto_filter.ref = "A1:D11"
ws.column_dimensions.group("B", "C", hidden=True)
ws.row_dimensions.group(5, 7, hidden=False, outline_level=1)
save(wb, "sheets")

wb, ws = base()
wb.calculation.calcMode = "manual"
wb.calculation.fullPrecision = False
save(wb, "calc")
