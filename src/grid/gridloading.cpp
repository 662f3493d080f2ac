// LoadFG, readFGRows, FGLoad, FGLoadRST, FGLoadRow, addRecordRows: filling list grids from
// the database.
#include "gridloading.h"

#include "base/appcontext.h"
#include "base/errlog.h"
#include "db/sqlvalues.h"
#include "fieldtext.h"
#include "flexgrid/flexgrid.h"
#include "platform/dbconnection.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

constexpr int LoadedMark = 9;

bool runOnMain(const QString &sql, QSqlQuery &query, ErrInfo &err)
{
    db::Connection *connection = app().MainConnection.get();
    if (!connection) {
        err = db::notConnected();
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

// Turns records into row cells. With dates on, date fields go through
// DBDateDisp, except the audit stamps "FileDate" and "UpdDate" when they carry
// a time (their time matters).
class RecordReader
{
public:
    RecordReader(const QSqlQuery &query, bool showDates)
    {
        const QSqlRecord record = query.record();
        m_fields = record.count();
        m_viaDisplay.fill(false, m_fields);
        for (int i = 0; showDates && i < m_fields; ++i) {
            const int type = fieldTypeCode(query, i);
            if (!isDateType(type))
                continue;
            const QString name = record.fieldName(i);
            const bool stamp =
                name == QLatin1String("FileDate") || name == QLatin1String("UpdDate");
            m_viaDisplay[i] =
                !(stamp && (type == FieldType::Date || type == FieldType::DBTimeStamp));
        }
    }

    QStringList cells(const QSqlQuery &query)
    {
        QStringList out;
        out.reserve(m_fields);
        for (int i = 0; i < m_fields; ++i) {
            const QVariant value = query.value(i);
            out.append(m_viaDisplay.at(i) ? displayDate(value) : plainFieldText(value));
        }
        return out;
    }

private:
    // A list repeats few dates; the display text depends only on the value
    // and the settings, which stay put during a load.
    QString displayDate(const QVariant &value)
    {
        const QString key = plainFieldText(value);
        auto it = m_dates.constFind(key);
        if (it == m_dates.constEnd())
            it = m_dates.insert(key, DBDateDisp(value));
        return it.value();
    }

    int m_fields = 0;
    QList<bool> m_viaDisplay;
    QHash<QString, QString> m_dates;
};

// Adds one record's row and marks it as loaded. This is the row text (each
// value followed by a tab) given to addItem; when no value holds the
// separator, its pieces are the values themselves and go in without the
// round trip through one text.
void addRecord(FlexGrid *grid, QStringList cells, int beforeRow = -1)
{
    bool plain = grid->cellSeparator() == u'\t';
    for (qsizetype i = 0; plain && i < cells.size(); ++i)
        plain = !cells.at(i).contains(u'\t');
    if (plain) {
        grid->addRow(std::move(cells), beforeRow);
    } else {
        QString text;
        for (const QString &cell : std::as_const(cells)) {
            text += cell;
            text += u'\t';
        }
        grid->addItem(text, beforeRow);
    }
    grid->setRowData(beforeRow < 0 ? grid->rows() - 1 : beforeRow, LoadedMark);
}

// LoadFG and FGLoad differ only in the date handling and the label.
bool loadBelowFixedRows(FlexGrid *grid, const QString &pvSQL, bool showDates,
                        const QString &routine)
{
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
            grid->setCols(query.record().count());
            addRecordRows(grid, query, showDates, -1, err);
            failed = err.isSet();
            loaded = !failed;
        } else {
            failed = fetchFailed(query, err);
        }
    }
    if (failed)
        WriteErrLog(routine + QStringLiteral("\r\npvSQL:") + pvSQL, err);
    query.finish();
    grid->setRedraw(true);
    if (grid->rows() >= 2)
        grid->setRow(1);
    return loaded;
}

} // namespace

int addRecordRows(FlexGrid *grid, QSqlQuery &query, bool showDates, int beforeRow, ErrInfo &err)
{
    if (!query.isValid() || !grid)
        return 0;
    RecordReader reader(query, showDates);
    int added = 0;
    do {
        addRecord(grid, reader.cells(query), beforeRow < 0 ? -1 : beforeRow + added);
        ++added;
    } while (query.next());
    fetchFailed(query, err);
    return added;
}

bool LoadFG(FlexGrid *grid, const QString &pvSQL)
{
    return loadBelowFixedRows(grid, pvSQL, true, QStringLiteral("LoadFG"));
}

FGRows readFGRows(const QString &pvSQL)
{
    FGRows out;
    out.sql = pvSQL;
    QSqlQuery query;
    if (!runOnMain(pvSQL, query, out.error))
        return out;
    out.ran = true;
    if (query.next()) {
        out.cols = query.record().count();
        RecordReader reader(query, true);
        do {
            out.rows.append(reader.cells(query));
        } while (query.next());
    }
    fetchFailed(query, out.error);
    query.finish();
    return out;
}

bool LoadFG(FlexGrid *grid, FGRows rows)
{
    if (!grid)
        return false;
    if (rows.ran) {
        grid->setRedraw(false);
        grid->setRows(grid->fixedRows());
        // A fetch that failed part-way keeps the rows before it, as a
        // direct load does.
        if (!rows.rows.isEmpty()) {
            grid->setCols(rows.cols);
            for (QStringList &cells : rows.rows)
                addRecord(grid, std::move(cells));
        }
    }
    if (rows.error.isSet())
        WriteErrLog(QStringLiteral("LoadFG\r\npvSQL:") + rows.sql, rows.error);
    grid->setRedraw(true);
    if (grid->rows() >= 2)
        grid->setRow(1);
    return !rows.rows.isEmpty() && !rows.error.isSet();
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
    const bool onRecord =
        open && (pRST.isValid() || (pRST.at() == QSql::BeforeFirstRow && pRST.next()));
    if (!onRecord) {
        if (open && fetchFailed(pRST, err))
            WriteErrLog(QStringLiteral("FGLoadRST"), err);
        grid->setRedraw(true);
        return false;
    }

    grid->setRedraw(false);
    grid->setRows(1);
    const QSqlRecord record = pRST.record();
    const int n = record.count();
    grid->setCols(n);
    for (int i = 0; i < n; ++i)
        grid->setColDataType(i, fieldTypeCode(pRST, i));
    for (int i = 0; i < n; ++i)
        grid->setTextMatrix(0, i, record.fieldName(i));
    addRecordRows(grid, pRST, false, -1, err);
    const bool failed = err.isSet();
    if (failed)
        WriteErrLog(QStringLiteral("FGLoadRST"), err);
    grid->setRedraw(true);
    return !failed;
}

bool FGLoadRow(FlexGrid *grid, const QString &pvSQL)
{
    if (!grid || grid->row() < 0)
        return false;
    const QString label = QStringLiteral("basADOFG_FGLoadRow"); // verbatim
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

    const int p = grid->row();
    grid->removeItem(p);
    const int added = addRecordRows(grid, query, false, p, err);
    query.finish();
    if (err.isSet()) {
        WriteErrLog(label, err);
        grid->setRedraw(true);
        return false;
    }
    grid->setRow(p + added - 1);
    grid->setRedraw(true);
    return true;
}
