#!/usr/bin/python3
"""Writes a sample workbook with xlwt: makesample.py VARIANT FILE.

multi       three sheets ("封面", "REPORT", "資料") with fonts, number formats,
            dates, a formula, merged cells, column widths, a tall row, and
            strings shared between sheets
bigsst      "REPORT" and "Other" with 1,500 distinct strings, so the shared
            strings run over several CONTINUE records
emptyreport "Other" with cells and an empty "REPORT"
noreport    "Sheet1" and "資料", no "REPORT"
nearlimit   "REPORT" with its last cell in row 65,531 (index 65530)
numbers     "REPORT" and "Other" holding numbers only
"""
import datetime
import sys

import xlwt


def multi(book):
    bold = xlwt.easyxf("font: bold on, height 280; pattern: pattern solid, fore_colour yellow")
    money = xlwt.easyxf(num_format_str="#,##0.00")
    day = xlwt.easyxf(num_format_str="yyyy/mm/dd")
    cover = book.add_sheet("封面")
    cover.write(0, 0, "票券發行作業", bold)
    cover.write(1, 0, 123.45, money)
    cover.write(2, 0, datetime.date(2024, 3, 5), day)
    cover.write_merge(3, 3, 0, 3, "合併儲存格")
    cover.col(0).width = 6000

    report = book.add_sheet("REPORT")
    report.write(0, 0, "票卷庫存統計表", bold)
    for c, title in enumerate(["券別", "門市", "起號", "迄號", "張數"]):
        report.write(1, c, title)
    report.write(2, 0, "禮券")
    report.write(2, 1, "台北店")
    report.write(2, 2, "A00001")
    report.write(2, 3, "A00100")
    report.write(2, 4, 100)
    report.write(3, 0, "折價券")
    report.write(3, 4, xlwt.Formula("E3*2"))
    report.row(3).height_mismatch = True
    report.row(3).height = 600

    data = book.add_sheet("資料")
    for r in range(50):
        data.write(r, 0, ["禮券", "折價券", "提貨券"][r % 3])
        data.write(r, 1, r * 1.5)
        data.write(r, 2, "第%d列" % r)


def bigsst(book):
    report = book.add_sheet("REPORT")
    other = book.add_sheet("Other")
    for i in range(1500):
        report.write(i // 10, i % 10, "字串%04d號票券發行作業" % i)
        other.write(i // 10, i % 10, "x%d" % (i % 37))


def emptyreport(book):
    other = book.add_sheet("Other")
    other.write(0, 0, "其他")
    book.add_sheet("REPORT")


def noreport(book):
    book.add_sheet("Sheet1").write(0, 0, "a")
    book.add_sheet("資料").write(0, 0, "b")


def nearlimit(book):
    report = book.add_sheet("REPORT")
    report.write(0, 0, "開頭")
    report.write(65530, 0, "最後")


def numbers(book):
    report = book.add_sheet("REPORT")
    other = book.add_sheet("Other")
    for r in range(40):
        report.write(r, 0, r)
        report.write(r, 1, r * 0.25)
        other.write(r, 0, -r)


if __name__ == "__main__":
    variant, path = sys.argv[1], sys.argv[2]
    book = xlwt.Workbook(encoding="utf-8")
    globals()[variant](book)
    book.save(path)
