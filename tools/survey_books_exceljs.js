// Workbooks written by exceljs, one feature family each, into the folder given (tools/save_over_survey.sh).
const ExcelJS = require('exceljs');
const path = require('path');
const out = process.argv[2];

function base() {
  const wb = new ExcelJS.Workbook();
  wb.creator = 'Ana';
  const ws = wb.addWorksheet('Datos');
  ws.addRow(['Producto', 'Cant', 'Precio', 'Total']);
  for (let i = 1; i <= 10; i++) ws.addRow([`P${i}`, i, 1.5 * i, { formula: `B${i + 1}*C${i + 1}`, result: 1.5 * i * i }]);
  ws.getCell('F1').value = { formula: 'SUM(D2:D11)', result: 577.5 };
  return [wb, ws];
}

const makers = {
  values: () => base()[0],
  styles: () => {
    const [wb, ws] = base();
    ws.getCell('A1').font = { bold: true, color: { argb: 'FFFF0000' } };
    ws.getCell('B2').fill = { type: 'pattern', pattern: 'solid', fgColor: { argb: 'FFFFFF00' } };
    ws.getCell('C2').numFmt = '#,##0.00';
    ws.getCell('A3').border = { left: { style: 'thin' }, bottom: { style: 'double' } };
    ws.mergeCells('H1:J2');
    ws.getColumn(1).width = 25;
    return wb;
  },
  names: () => {
    const [wb, ws] = base();
    wb.definedNames.add('Datos!$C$2', 'Tasa');
    ws.getCell('H1').value = { formula: 'Tasa*2', result: 3 };
    return wb;
  },
  validation: () => {
    const [wb, ws] = base();
    ws.getCell('E2').dataValidation = { type: 'list', allowBlank: true, formulae: ['"Sí,No"'] };
    ws.getCell('B2').dataValidation = { type: 'whole', operator: 'between', formulae: [1, 100] };
    return wb;
  },
  rules: () => {
    const [wb, ws] = base();
    ws.addConditionalFormatting({ ref: 'B2:B11', rules: [{ type: 'cellIs', operator: 'greaterThan', formulae: [5], style: { fill: { type: 'pattern', pattern: 'solid', bgColor: { argb: 'FFFFC7CE' } } } }] });
    ws.addConditionalFormatting({ ref: 'C2:C11', rules: [{ type: 'colorScale', cfvo: [{ type: 'min' }, { type: 'max' }], color: [{ argb: 'FFFFFFFF' }, { argb: 'FF63BE7B' }] }] });
    return wb;
  },
  comments: () => {
    const [wb, ws] = base();
    ws.getCell('A2').note = 'Revisar precio';
    return wb;
  },
  table: () => {
    const wb = new ExcelJS.Workbook();
    const ws = wb.addWorksheet('Datos');
    ws.addTable({ name: 'Ventas', ref: 'A1', headerRow: true, totalsRow: true,
      columns: [{ name: 'Producto', totalsRowLabel: 'Total' }, { name: 'Cant', totalsRowFunction: 'sum' }],
      rows: [['P1', 1], ['P2', 2], ['P3', 3]] });
    return wb;
  },
  print: () => {
    const [wb, ws] = base();
    ws.views = [{ state: 'frozen', xSplit: 1, ySplit: 1, showGridLines: false, zoomScale: 85 }];
    ws.pageSetup = { orientation: 'landscape', paperSize: 9, fitToPage: true, fitToWidth: 1, fitToHeight: 0, printArea: 'A1:D11', printTitlesRow: '1:1' };
    ws.headerFooter = { oddHeader: '&CInforme', oddFooter: '&RPágina &P de &N' };
    ws.properties.tabColor = { argb: 'FF1072BA' };
    return wb;
  },
  properties: () => {
    const [wb] = base();
    wb.title = 'Informe anual'; wb.subject = 'Ventas'; wb.keywords = 'ventas'; wb.description = 'Descripción';
    wb.category = 'Finanzas'; wb.company = 'Empresa SA'; wb.manager = 'Luis';
    return wb;
  },
  protection: () => {
    const [wb, ws] = base();
    return ws.protect('clave', { selectLockedCells: true }).then(() => wb);
  },
  hyperlinks: () => {
    const [wb, ws] = base();
    ws.getCell('H1').value = { text: 'Web', hyperlink: 'https://example.org/' };
    return wb;
  },
  sheets: () => {
    const [wb, ws] = base();
    const s2 = wb.addWorksheet('Resumen');
    s2.getCell('A1').value = { formula: 'SUM(Datos!D2:D11)', result: 577.5 };
    const s3 = wb.addWorksheet('Oculta', { state: 'hidden' });
    s3.getCell('A1').value = 42;
    ws.autoFilter = 'A1:D11';
    return wb;
  },
  calc: () => {
    const [wb] = base();
    wb.calcProperties.fullCalcOnLoad = true;
    return wb;
  },
};

(async () => {
  for (const [name, make] of Object.entries(makers)) {
    const wb = await make();
    await wb.xlsx.writeFile(path.join(out, `exceljs-${name}.xlsx`));
  }
})();
