#!/usr/bin/python3
"""Reads a workbook with an independent reader and prints what a test checks.

    read_workbook.py xlrd|openpyxl|csv PATH [ROW ...]

Prints one JSON object: for each sheet its name, its row and column counts,
the cell types and number formats seen per column below the first row, and
the rows asked for by index (every row when none are given), values as
Python reprs so doubles compare exactly.
"""
import csv
import json
import sys


def describe(name, rows, wanted, formats=None):
    types = {}
    for row in rows[1:]:
        for c, (kind, _) in enumerate(row):
            types.setdefault(str(c), set()).add(kind)
    seen = {}
    for row in (formats or [])[1:]:
        for c, code in enumerate(row):
            if code is not None:
                seen.setdefault(str(c), set()).add(code)
    indexes = wanted if wanted else range(len(rows))
    return {
        "name": name,
        "rows": len(rows),
        "cols": max((len(r) for r in rows), default=0),
        "types": {k: sorted(v) for k, v in types.items()},
        "formats": {k: sorted(v) for k, v in seen.items()},
        "picked": {str(i): [repr(v) if kind == "number" else v for kind, v in rows[i]]
                   for i in indexes if i < len(rows)},
    }


def read_xlrd(path):
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    for sheet in book.sheets():
        rows = []
        formats = []
        for r in range(sheet.nrows):
            row = []
            codes = []
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                code = None
                if cell.ctype == xlrd.XL_CELL_TEXT:
                    row.append(("text", cell.value))
                elif cell.ctype == xlrd.XL_CELL_NUMBER:
                    row.append(("number", cell.value))
                    xf = book.xf_list[cell.xf_index]
                    code = book.format_map[xf.format_key].format_str
                else:
                    row.append(("other", str(cell.value)))
                codes.append(code)
            rows.append(row)
            formats.append(codes)
        yield sheet.name, rows, formats


def read_openpyxl(path):
    import openpyxl
    book = openpyxl.load_workbook(path, read_only=True)
    for sheet in book.worksheets:
        rows = []
        formats = []
        for cells in sheet.iter_rows():
            row = []
            codes = []
            for cell in cells:
                v = cell.value
                code = None
                if isinstance(v, str):
                    row.append(("text", v))
                elif isinstance(v, (int, float)):
                    row.append(("number", float(v)))
                    code = cell.number_format
                else:
                    row.append(("other", str(v)))
                codes.append(code)
            rows.append(row)
            formats.append(codes)
        yield sheet.title, rows, formats


def read_csv(path):
    with open(path, newline="", encoding="utf-8") as f:
        rows = []
        for i, values in enumerate(csv.reader(f)):
            row = []
            for v in values:
                try:
                    if i == 0:
                        raise ValueError
                    row.append(("number", float(v)))
                except ValueError:
                    row.append(("text", v))
            rows.append(row)
        yield "csv", rows, None


def main():
    reader, path = sys.argv[1], sys.argv[2]
    wanted = [int(a) for a in sys.argv[3:]]
    read = {"xlrd": read_xlrd, "openpyxl": read_openpyxl, "csv": read_csv}[reader]
    sheets = [describe(name, rows, wanted, formats) for name, rows, formats in read(path)]
    json.dump({"sheets": sheets}, sys.stdout, ensure_ascii=False)


main()
