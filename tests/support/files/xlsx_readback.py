"""Prints what openpyxl reads from a workbook, as JSON, for the tests' independent check."""
import json
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
sheets = []
for ws in book.worksheets:
    rows = []
    for row in ws.iter_rows():
        cells = []
        for c in row:
            v = c.value
            if v is not None and not isinstance(v, (str, int, float, bool)):
                v = str(v)
            cells.append({"v": v, "t": c.data_type, "bold": bool(c.font and c.font.b)})
        rows.append(cells)
    widths = {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth}
    sheets.append({"title": ws.title, "rows": rows, "widths": widths})
print(json.dumps({"sheets": sheets}, ensure_ascii=False))
