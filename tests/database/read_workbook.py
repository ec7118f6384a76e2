#!/usr/bin/python3
"""Reads a workbook with an independent reader and prints what a test checks.

    read_workbook.py xlrd|openpyxl|csv PATH [ROW ...]

Prints one JSON object: for each sheet its name, its row and column counts,
the cell types seen per column below the first row, and the rows asked for by index
(every row when none are given), values as Python reprs so doubles compare
exactly.
"""
import csv
import json
import sys


def describe(name, rows, wanted):
    types = {}
    for row in rows[1:]:
        for c, (kind, _) in enumerate(row):
            types.setdefault(str(c), set()).add(kind)
    indexes = wanted if wanted else range(len(rows))
    return {
        "name": name,
        "rows": len(rows),
        "cols": max((len(r) for r in rows), default=0),
        "types": {k: sorted(v) for k, v in types.items()},
        "picked": {str(i): [repr(v) if kind == "number" else v for kind, v in rows[i]]
                   for i in indexes if i < len(rows)},
    }


def read_xlrd(path):
    import xlrd
    book = xlrd.open_workbook(path)
    for sheet in book.sheets():
        rows = []
        for r in range(sheet.nrows):
            row = []
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_TEXT:
                    row.append(("text", cell.value))
                elif cell.ctype == xlrd.XL_CELL_NUMBER:
                    row.append(("number", cell.value))
                else:
                    row.append(("other", str(cell.value)))
            rows.append(row)
        yield sheet.name, rows


def read_openpyxl(path):
    import openpyxl
    book = openpyxl.load_workbook(path, read_only=True)
    for sheet in book.worksheets:
        rows = []
        for values in sheet.iter_rows(values_only=True):
            row = []
            for v in values:
                if isinstance(v, str):
                    row.append(("text", v))
                elif isinstance(v, (int, float)):
                    row.append(("number", float(v)))
                else:
                    row.append(("other", str(v)))
            rows.append(row)
        yield sheet.title, rows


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
        yield "csv", rows


def main():
    reader, path = sys.argv[1], sys.argv[2]
    wanted = [int(a) for a in sys.argv[3:]]
    read = {"xlrd": read_xlrd, "openpyxl": read_openpyxl, "csv": read_csv}[reader]
    sheets = [describe(name, rows, wanted) for name, rows in read(path)]
    json.dump({"sheets": sheets}, sys.stdout, ensure_ascii=False)


main()
