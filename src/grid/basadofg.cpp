/*
 * Fills FlexGrids from database records. LoadFG and FGLoad run SQL on the main connection and
 * replace the rows below the fixed ones. FGLoadRST reads an already open query and writes the
 * field names into row 0. FGLoadRow swaps the grid's current row for a query's records. Each
 * record becomes a tab-terminated row text for addItem and gets LoadedMark as its row data. The
 * grid's redraw is off while rows are added, and errors go to WriteErrLog.
 */
#include "basadofg.h"

#include "db/sqlvalues.h"
#include "fieldtext.h"
#include "platform/dbprovider.h"
#include "platform/grid/flexgrid.h"
#include "startup/appcontext.h"
#include "startup/errlog.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const ErrInfo notConnected{91, QStringLiteral("資料庫尚未連線")};
// Row data given to each row these loaders add.
constexpr int LoadedMark = 9;

// Without a main connection this fails with notConnected; otherwise the connection's select fills
// query and err.
bool runOnMain(const QString &sql, QSqlQuery &query, ErrInfo &err)
{
    db::Connection *connection = app().MainConnection.get();
    if (!connection) {
        err = notConnected;
        return false;
    }
    return connection->select(sql, query, &err);
}

// next() also answers false when fetching failed; tell the two apart.
bool fetchFailed(const QSqlQuery &query, ErrInfo &err)
{
    if (!query.lastError().isValid())
        return false;
    err = db::errorOf(query.lastError());
    return true;
}

bool isDateType(int type)
{
    return type == FieldType::Date || type == FieldType::DBDate || type == FieldType::DBTimeStamp;
}

// Which fields go through DBDateDisp: date fields, except the audit stamps
// "FileDate" and "UpdDate" when they carry a time (their time matters).
QList<bool> displayDateFields(const QSqlQuery &query)
{
    // For example, a DBDate field named "UpdDate" still goes through DBDateDisp, since only Date
    // and DBTimeStamp stamps are exempt. A DBTimeStamp "FileDate" keeps its plain "yyyy-MM-dd
    // HH:mm:ss" text.
    const QSqlRecord record = query.record();
    QList<bool> out(record.count(), false);
    for (int i = 0; i < record.count(); ++i) {
        const int type = fieldTypeCode(query, i);
        if (!isDateType(type))
            continue;
        const QString name = record.fieldName(i);
        const bool stamp = name == QLatin1String("FileDate") || name == QLatin1String("UpdDate");
        out[i] = !(stamp && (type == FieldType::Date || type == FieldType::DBTimeStamp));
    }
    return out;
}

void appendRow(FlexGrid *grid, const QString &text, int beforeRow = -1)
{
    grid->addItem(text, beforeRow);
    // With beforeRow -1 the mark goes on the last row; otherwise it goes on beforeRow.
    grid->setRowData(beforeRow < 0 ? grid->rows() - 1 : beforeRow, LoadedMark);
}

// LoadFG and FGLoad differ only in the date handling and the label.
bool loadBelowFixedRows(FlexGrid *grid, const QString &pvSQL, bool showDates,
                        const QString &routine)
{
    // Returns true only when at least one record was added and fetching did not fail. An empty
    // result still clears the rows below the fixed ones. The column count comes from the first
    // record. Rows added before a failed fetch stay in the grid.
    if (!grid)
        return false;
    ErrInfo err;
    bool loaded = false;
    bool failed = false;
    QSqlQuery query;
    if (!runOnMain(pvSQL, query, err)) {
        failed = true;
    } else {
        grid->setRedraw(false);
        grid->setRows(grid->fixedRows());
        if (query.next()) {
            const int n = query.record().count();
            grid->setCols(n);
            const QList<bool> viaDisplay =
                showDates ? displayDateFields(query) : QList<bool>(n, false);
            QString text;
            do {
                text.clear();
                for (int i = 0; i < n; ++i) {
                    const QVariant value = query.value(i);
                    text += viaDisplay.at(i) ? DBDateDisp(value) : plainFieldText(value);
                    text += u'\t';
                }
                appendRow(grid, text);
            } while (query.next());
            // Tells the end of the data from a failed fetch, since next() answers false for both.
            failed = fetchFailed(query, err);
            loaded = !failed;
        } else {
            failed = fetchFailed(query, err);
        }
    }
    if (failed)
        WriteErrLog(routine + QStringLiteral("\r\npvSQL:") + pvSQL, err);
    // Runs after failures too, so the result set is released in every case.
    query.finish();
    grid->setRedraw(true);
    // Puts the cursor on row 1 when it exists.
    if (grid->rows() >= 2)
        grid->setRow(1);
    return loaded;
}

} // namespace

bool LoadFG(FlexGrid *grid, const QString &pvSQL)
{
    return loadBelowFixedRows(grid, pvSQL, true, QStringLiteral("LoadFG"));
}

bool FGLoad(FlexGrid *grid, const QString &pvSQL)
{
    return loadBelowFixedRows(grid, pvSQL, false, QStringLiteral("FGLoad"));
}

bool FGLoadRST(FlexGrid *grid, QSqlQuery &pRST)
{
    if (!grid)
        return false;
    ErrInfo err;
    const bool open = pRST.isActive() && pRST.isSelect();
    // Takes a query already on a record, or one still before its first row, which is advanced.
    // Rows before the current record are not loaded.
    const bool onRecord = open && (pRST.isValid() || (pRST.at() == QSql::BeforeFirstRow
                                                      && pRST.next()));
    if (!onRecord) {
        if (open && fetchFailed(pRST, err))
            WriteErrLog(QStringLiteral("FGLoadRST"), err);
        grid->setRedraw(true);
        return false;
    }

    grid->setRedraw(false);
    // Keeps a single fixed row, which then receives the field names; types come from
    // fieldTypeCode.
    grid->setRows(1);
    const QSqlRecord record = pRST.record();
    const int n = record.count();
    grid->setCols(n);
    for (int i = 0; i < n; ++i)
        grid->setColDataType(i, fieldTypeCode(pRST, i));
    for (int i = 0; i < n; ++i)
        grid->setTextMatrix(0, i, record.fieldName(i));
    QString text;
    do {
        text.clear();
        for (int i = 0; i < n; ++i) {
            text += plainFieldText(pRST.value(i));
            text += u'\t';
        }
        appendRow(grid, text);
    } while (pRST.next());
    const bool failed = fetchFailed(pRST, err);
    if (failed)
        WriteErrLog(QStringLiteral("FGLoadRST"), err);
    grid->setRedraw(true);
    return !failed;
}

bool FGLoadRow(FlexGrid *grid, const QString &pvSQL)
{
    if (!grid || grid->row() < 0)
        return false;
    const QString label = QStringLiteral("basADOFG_FGLoadRow");
    ErrInfo err;
    QSqlQuery query;
    if (!runOnMain(pvSQL, query, err)) {
        WriteErrLog(label, err);
        grid->setRedraw(true);
        return false;
    }
    grid->setRedraw(false);
    if (!query.next()) {
        if (fetchFailed(query, err))
            WriteErrLog(label, err);
        query.finish();
        grid->setRedraw(true);
        return false;
    }

    // The current row is removed only once a first record exists, so an empty result leaves it in
    // place. For example, with current row 4 and three records, rows 4, 5 and 6 take its place and
    // the cursor ends on 6.
    int p = grid->row();
    grid->removeItem(p);
    const int n = query.record().count();
    QString text;
    do {
        text.clear();
        for (int i = 0; i < n; ++i) {
            text += plainFieldText(query.value(i));
            text += u'\t';
        }
        appendRow(grid, text, p);
        ++p;
    } while (query.next());
    // Rows inserted before a failed fetch stay in place.
    if (fetchFailed(query, err)) {
        WriteErrLog(label, err);
        query.finish();
        grid->setRedraw(true);
        return false;
    }
    grid->setRow(p - 1);
    query.finish();
    grid->setRedraw(true);
    return true;
}
