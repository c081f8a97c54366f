#!/usr/bin/python3
"""Prints a workbook as JSON: its sheets in order, each with its cells and column widths.

Each cell is [row, column, type, value, number format, formula, bold] (0-based row and column).
The type is openpyxl's: "n" number, "s" text, "d" date (the value as ISO text), "b" boolean; a
formula cell gives the type and value stored with it (what a reader that does not calculate
shows) and its formula text ("=SUM(B2:B9)"), other cells null there. Empty cells are left out.
Each sheet also names its frozen panes' top-left cell ("B9"; null when nothing is frozen). Run it
with Debian's /usr/bin/python3, which sees Debian's openpyxl.
"""
import datetime
import json
import re
import sys

import openpyxl
from openpyxl.utils import column_index_from_string


ESCAPE = re.compile(r"_x([0-9A-Fa-f]{4})_")


def cell_value(cell):
    value = cell.value
    if isinstance(value, (datetime.datetime, datetime.date)):
        return value.isoformat()
    if isinstance(value, str):
        # openpyxl leaves the format's "_xHHHH_" escapes of inline texts as they are; Excel and
        # Calc read them as the character they stand for.
        return ESCAPE.sub(lambda m: chr(int(m.group(1), 16)), value)
    return value


def main(path):
    workbook = openpyxl.load_workbook(path)
    cached = openpyxl.load_workbook(path, data_only=True)
    sheets = []
    for sheet, stored in zip(workbook.worksheets, cached.worksheets):
        cells = []
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is None:
                    continue
                formula = None
                shown = cell
                if cell.data_type == "f":
                    formula = cell.value
                    shown = stored.cell(row=cell.row, column=cell.column)
                cells.append([cell.row - 1, cell.column - 1, shown.data_type, cell_value(shown),
                              cell.number_format, formula, bool(cell.font and cell.font.b)])
        widths = {}
        for letter, dimension in sheet.column_dimensions.items():
            if dimension.customWidth:
                for index in range(dimension.min or column_index_from_string(letter),
                                   (dimension.max or column_index_from_string(letter)) + 1):
                    widths[str(index - 1)] = dimension.width
        sheets.append({"name": sheet.title, "cells": cells, "widths": widths,
                       "freeze": sheet.freeze_panes})
    json.dump({"sheets": sheets}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
