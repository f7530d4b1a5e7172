"""Prints what a test needs to know of a workbook as JSON: its sheets, and of the first sheet
every written cell (value, number or text, bold), the row heights and the column widths."""
import json
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
cells = {}
for row in sheet.iter_rows():
    for cell in row:
        if cell.value is None and not cell.font.b:
            continue
        cells[cell.coordinate] = {
            "value": cell.value,
            "type": "number" if cell.data_type == "n" else "text",
            "bold": bool(cell.font.b),
        }
print(json.dumps({
    "sheets": book.sheetnames,
    "cells": cells,
    "heights": {str(i): d.height for i, d in sheet.row_dimensions.items() if d.height},
    "widths": {k: d.width for k, d in sheet.column_dimensions.items() if d.customWidth},
}, ensure_ascii=False))
