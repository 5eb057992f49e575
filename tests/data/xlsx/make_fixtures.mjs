// Writes the workbook fixtures with other programs' .xlsx writers (exceljs, SheetJS).
// Run by make_fixtures.sh, which installs the packages in a temporary folder.
// Usage: node make_fixtures.mjs OUT_DIR   (with the packages in the current folder's node_modules)
import { createRequire } from 'node:module';
import path from 'node:path';

const require = createRequire(path.join(process.cwd(), 'package.json'));
const ExcelJS = require('exceljs');
const XLSX = require('xlsx');

const out = process.argv[2];
const DATE = new Date(Date.UTC(2024, 2, 15));  // serial 45366

// The first sheet, cell by cell: [address, value]. Value kinds:
//   'text' | number | boolean | {date} | {formula, result} | {error, formula} | {rich: [...]}
const FIRST = [
  ['A1', 'Телефон'], ['B1', 'Сообщение'], ['C1', 'Пауза'], ['D1', 'Имя'], ['E1', 'Город'],
  ['A2', 79001234567], ['B2', 'Здравствуйте, {{4}}!'], ['C2', 5], ['D2', 'Анна'], ['E2', 'Казань'],
  // C3 stays empty: a gap in the middle of the row.
  ['A3', '+7 (900) 765-43-21'], ['B3', 'Привет, _name_ из _city_'], ['D3', 'Олег'], ['E3', 'Москва'],
  ['A4', '89001112233'], ['B4', { formula: 'D4&"!"', result: 'Ирина!' }], ['C4', true],
  ['D4', 'Ирина'], ['E4', { date: DATE }],
  ['A5', 9001234567], ['B5', { formula: '2*3', result: 6 }], ['C5', 1.5],
  ['D5', { error: '#DIV/0!', formula: '1/0' }], ['E5', '  пробелы вокруг  '],
  // Row 6 is empty; row 7 is wide, row 40 is far below.
  ['A7', { rich: ['Ёлка', ' 🎄'] }], ['B7', '=не формула'], ['AD7', 'далеко справа'],
  ['B40', 'одинокая'],
];
const SECOND = [['A1', 'второй лист не читается'], ['B1', 1]];

function richText(parts) {
  return parts.map((text, i) => (i === 0 ? { text, font: { bold: true } } : { text }));
}

function exceljsValue(v) {
  if (typeof v !== 'object') return v;
  if (v.date) return v.date;
  if (v.rich) return { richText: richText(v.rich) };
  if (v.error) return { formula: v.formula, result: { error: v.error } };
  return { formula: v.formula, result: v.result };
}

async function exceljsBook(file) {
  const wb = new ExcelJS.Workbook();
  const ws = wb.addWorksheet('Контакты');
  for (const [a, v] of FIRST) ws.getCell(a).value = exceljsValue(v);
  ws.getCell('E4').numFmt = 'dd.mm.yyyy';
  const ws2 = wb.addWorksheet('Прочее');
  for (const [a, v] of SECOND) ws2.getCell(a).value = v;
  await wb.xlsx.writeFile(path.join(out, file));
}

async function exceljsStream(file) {
  const wb = new ExcelJS.stream.xlsx.WorkbookWriter({
    filename: path.join(out, file), useSharedStrings: false, useStyles: true,
  });
  for (const [name, cells] of [['Контакты', FIRST], ['Прочее', SECOND]]) {
    const ws = wb.addWorksheet(name);
    const byRow = new Map();
    for (const [a, v] of cells) {
      const r = Number(a.replace(/^[A-Z]+/, ''));
      if (!byRow.has(r)) byRow.set(r, []);
      byRow.get(r).push([a, v]);
    }
    for (const r of [...byRow.keys()].sort((x, y) => x - y)) {
      for (const [a, v] of byRow.get(r)) ws.getCell(a).value = exceljsValue(v);
      ws.getRow(r).commit();
    }
    ws.commit();
  }
  await wb.commit();
}

function sheetjsCell(v) {
  if (typeof v === 'string') return { t: 's', v };
  if (typeof v === 'number') return { t: 'n', v };
  if (typeof v === 'boolean') return { t: 'b', v };
  if (v.date) return { t: 'n', v: 45366, z: 'dd.mm.yyyy' };
  if (v.rich) return { t: 's', v: v.rich.join('') };
  if (v.error) return { t: 'e', v: 0x07, f: v.formula };
  return typeof v.result === 'number' ? { t: 'n', v: v.result, f: v.formula } : { t: 's', v: v.result, f: v.formula };
}

function sheetjsBook(file, bookSST) {
  const wb = XLSX.utils.book_new();
  for (const [name, cells, ref] of [['Контакты', FIRST, 'A1:AD40'], ['Прочее', SECOND, 'A1:B1']]) {
    const ws = { '!ref': ref };
    for (const [a, v] of cells) ws[a] = sheetjsCell(v);
    XLSX.utils.book_append_sheet(wb, ws, name);
  }
  XLSX.writeFile(wb, path.join(out, file), { bookSST, compression: true });
}

await exceljsBook('exceljs_book.xlsx');
await exceljsStream('exceljs_stream.xlsx');
sheetjsBook('sheetjs_sst.xlsx', true);
sheetjsBook('sheetjs_plain.xlsx', false);
console.log('written to', out);
