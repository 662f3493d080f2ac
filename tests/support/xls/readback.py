#!/usr/bin/python3
"""Reads a workbook with xlrd and prints its cells as JSON.

{"biff": 80, "sheets": [{"name", "nrows", "ncols", "cells": [[row, col, kind, value, xf, wrapped]]}]}
or {"error": "..."} when xlrd refuses the file. --plain skips the formats.
"""
import json
import sys

import xlrd

KINDS = {
    xlrd.XL_CELL_TEXT: "text",
    xlrd.XL_CELL_NUMBER: "number",
    xlrd.XL_CELL_DATE: "date",
    xlrd.XL_CELL_BOOLEAN: "bool",
    xlrd.XL_CELL_ERROR: "error",
    xlrd.XL_CELL_BLANK: "blank",
}


def main(path, formatting):
    try:
        book = xlrd.open_workbook(path, formatting_info=formatting)
    except Exception as e:  # the test compares the refusal, whatever its kind
        print(json.dumps({"error": "%s: %s" % (type(e).__name__, e)}))
        return
    sheets = []
    for sheet in book.sheets():
        cells = []
        for r in range(sheet.nrows):
            for c in range(sheet.row_len(r)):
                cell = sheet.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                wrapped = book.xf_list[cell.xf_index].alignment.text_wrapped if formatting else 0
                cells.append([r, c, KINDS[cell.ctype], cell.value, cell.xf_index, wrapped])
        sheets.append({"name": sheet.name, "nrows": sheet.nrows, "ncols": sheet.ncols,
                       "cells": cells})
    print(json.dumps({"biff": book.biff_version, "sheets": sheets}))


if __name__ == "__main__":
    # --plain: cells only, for hand-made files without a format table
    main(sys.argv[-1], "--plain" not in sys.argv)
