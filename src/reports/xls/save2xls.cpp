// Save2XLS, Save2SampleXLS, exportCellText: spreadsheet export of the report preview.
#include "save2xls.h"

#include "xlsfile.h"

#include "base/appcontext.h"
#include "base/errlog.h"
#include "dialogs/messagewindow.h"
#include "platform/platform.h"

#include <algorithm>

namespace {

const QString errLabel = QStringLiteral("frmVSPBlank_Save2XLS");
const QString sheetName = QStringLiteral("REPORT");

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
        WriteErrLog(errLabel, {75, result.reason});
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

bool Save2XLS(const QList<QStringList> &pvRows, int pvCols, const QString &pvFile)
{
    platform::current().processEvents();
    const int columns = qMax(pvCols, 0);
    return report(
        xls::writeNewWorkbook(pvFile, sheetName, exportRows(pvRows, columns, true), columns),
        pvFile, false);
}

bool Save2SampleXLS(const QList<QStringList> &pvRows, int pvCols, const QString &pvFile)
{
    platform::current().processEvents();
    const int columns = qMax(pvCols, 0);
    return report(
        xls::appendToWorkbook(pvFile, sheetName, exportRows(pvRows, columns, false), columns),
        pvFile, true);
}
