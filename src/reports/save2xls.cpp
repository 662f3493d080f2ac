// Save2XLS, Save2SampleXLS, exportCellText, exportFailedText: spreadsheet export of the report
// preview.
#include "save2xls.h"

#include "workbook/biff.h"
#include "workbook/xlsfile.h"

#include "base/appcontext.h"
#include "base/errlog.h"
#include "dialogs/messagewindow.h"
#include "platform/platform.h"

#include <QFileInfo>

#include <algorithm>

namespace {

const QString errLabel = QStringLiteral("frmVSPBlank_Save2XLS");
const QString sheetName = QStringLiteral("REPORT");

// The cells too long for a workbook cell, counted as they will be written.
struct LongCells
{
    int count = 0;
    qsizetype row = -1, column = -1; // the first one
};

LongCells longCells(const QList<QStringList> &rows, int columns)
{
    LongCells found;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList &row = rows.at(r);
        for (qsizetype c = 0; c < row.size() && c < columns; ++c) {
            // Cheap first: only a long text can be too long once trimmed.
            if (row.at(c).size() <= xls::biff::MaxCellChars ||
                exportCellText(row.at(c)).size() <= xls::biff::MaxCellChars)
                continue;
            if (found.count++ == 0) {
                found.row = r;
                found.column = c;
            }
        }
    }
    return found;
}

// Said once the workbook is written: the file holds less than the report.
void showCutCells(const LongCells &cut, const QString &file)
{
    if (cut.count == 0)
        return;
    platform::messageBox(
        QStringLiteral("%1 個儲存格超過 Excel 每格 32,767 字元的上限, 只寫入前 32,767 字元"
                       " (第一個在報表第 %2 行第 %3 欄): %4\n"
                       "完整內容請用「存檔CSV」或「存檔PDF」保存。")
            .arg(cut.count)
            .arg(cut.row + 1)
            .arg(cut.column + 1)
            .arg(file),
        platform::MsgIcon::Exclamation);
}

bool isTrimmed(const QString &text)
{
    return text.isEmpty() || (!text.front().isSpace() && !text.back().isSpace());
}

QList<QStringList> exportRows(const QList<QStringList> &rows, int columns, bool withNames)
{
    QList<QStringList> out;
    out.reserve(rows.size() + 1);
    if (withNames) {
        QStringList names;
        for (int i = 0; i < columns; ++i)
            names.append(u'F' + QString::number(i));
        out.append(names);
    }
    for (const QStringList &row : rows) {
        // Rows that need no change are shared, not copied: exports run to
        // a million cells.
        if (row.size() == columns && std::all_of(row.cbegin(), row.cend(), isTrimmed)) {
            out.append(row);
            continue;
        }
        QStringList cells;
        cells.reserve(columns);
        for (int i = 0; i < columns; ++i)
            cells.append(i < row.size() ? exportCellText(row.at(i)) : QString());
        out.append(cells);
    }
    return out;
}

void showCannotOpen(const QString &file)
{
    app().LastMsg = QStringLiteral("無法開啟輸出檔:") + file;
    SHOWMSG(app().LastMsg, {}, QStringLiteral("N"), nullptr, QStringLiteral("確定"),
            QStringLiteral("取消"));
}

// Refusals that mean "the workbook cannot be opened" get the notice; the
// rest is a failure for the error trap.
bool report(const xls::Result &result, const QString &file, bool refusalIsNotice)
{
    using xls::Status;
    switch (result.status) {
    case Status::Ok:
        return true;
    case Status::CannotCreate:
        showCannotOpen(file);
        return false;
    case Status::WriteFailed:
        WriteErrLog(errLabel, {75, exportFailedText(file, result.reason)});
        return false;
    default:
        if (refusalIsNotice)
            showCannotOpen(file);
        else
            WriteErrLog(errLabel, {6, result.reason});
        return false;
    }
}

} // namespace

QString exportCellText(const QString &text)
{
    // QuotText doubles apostrophes and trims; the driver undoes the doubling,
    // so what is left is the trimmed text.
    return text.trimmed();
}

QString exportFailedText(const QString &file, const QString &why)
{
    QString text = QStringLiteral("無法寫入 %1: %2").arg(file, why);
    // Exports go through a temporary file, so one already there is untouched.
    if (QFileInfo::exists(file))
        text += QStringLiteral("。原有的檔案保留未變更。");
    return text;
}

bool Save2XLS(const QList<QStringList> &pvRows, int pvCols, const QString &pvFile)
{
    platform::current().processEvents();
    const int columns = qMax(pvCols, 0);
    const LongCells cut = longCells(pvRows, columns);
    if (!report(
            xls::writeNewWorkbook(pvFile, sheetName, exportRows(pvRows, columns, true), columns),
            pvFile, false))
        return false;
    showCutCells(cut, pvFile);
    return true;
}

bool Save2SampleXLS(const QList<QStringList> &pvRows, int pvCols, const QString &pvFile,
                    const QString &pvSample)
{
    platform::current().processEvents();
    const int columns = qMax(pvCols, 0);
    const LongCells cut = longCells(pvRows, columns);
    if (!report(xls::appendToWorkbook(pvFile, sheetName, exportRows(pvRows, columns, false),
                                      columns, pvSample),
                pvFile, true))
        return false;
    showCutCells(cut, pvFile);
    return true;
}
