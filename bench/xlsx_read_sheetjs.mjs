// The same job as bench/xlsx_read with SheetJS, for timing the two on one file:
//   node xlsx_read_sheetjs.mjs FILE   (run where node_modules holds the "xlsx" package)
import { createRequire } from 'node:module';
import path from 'node:path';

const require = createRequire(path.join(process.cwd(), 'package.json'));
const XLSX = require('xlsx');

const wb = XLSX.readFile(process.argv[2], { sheets: 0 });
const rows = XLSX.utils.sheet_to_json(wb.Sheets[wb.SheetNames[0]], { header: 1, raw: false, blankrows: false });
console.log(`rows: ${rows.length}`);
console.log(`first: ${(rows[0] || []).join('\t')}`);
