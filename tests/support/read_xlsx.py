#!/usr/bin/python3
"""Prints a workbook as JSON: its sheets in order, each with its cells and column widths.

Each cell is [row, column, type, value, number format] (0-based row and column). The type is
openpyxl's: "n" number, "s" text, "d" date (the value as ISO text), "b" boolean. Empty cells are
left out. Run it with Debian's /usr/bin/python3, which sees Debian's openpyxl.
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
    sheets = []
    for sheet in workbook.worksheets:
        cells = []
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is None:
                    continue
                cells.append([cell.row - 1, cell.column - 1, cell.data_type, cell_value(cell),
                              cell.number_format])
        widths = {}
        for letter, dimension in sheet.column_dimensions.items():
            if dimension.customWidth:
                for index in range(dimension.min or column_index_from_string(letter),
                                   (dimension.max or column_index_from_string(letter)) + 1):
                    widths[str(index - 1)] = dimension.width
        sheets.append({"name": sheet.title, "cells": cells, "widths": widths})
    json.dump({"sheets": sheets}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
