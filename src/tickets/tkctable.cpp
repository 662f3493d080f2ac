// TKCRecord, ADD_TK_C, UPD_TK_C, buildAddTKCSQL, buildUpdTKCSQL: rows of TK_C.
#include "tkctable.h"

#include "base/appcontext.h"
#include "db/sqlvalues.h"
#include "platform/dbconnection.h"

#include <QSqlQuery>

namespace {

QString number(double value)
{
    // Up to 15 significant digits with no trailing zeros, so 12.5 is written "12.5" and 100 is
    // written "100".
    return QString::number(value, 'g', 15);
}

// The new number is the first column of the first row returned. An empty result is reported as
// error 3021.
bool readNewRNo(QSqlQuery &q, TKCRecord &record, ErrInfo &err)
{
    if (!q.next()) {
        err = {3021, QStringLiteral("無法取得新增記錄的序號")};
        return false;
    }
    record.RNo = q.value(0).toLongLong();
    return true;
}

} // namespace

// The column list and the VALUES list must stay in the same order, 14 entries each. RNo is left to
// the database, and FileDate takes the database's current time rather than record.FileDate.
QString buildAddTKCSQL(const TKCRecord &r)
{
    const QString sep = QStringLiteral(", ");
    return QStringLiteral("INSERT INTO TK_C ( ") + QStringLiteral(" CSNO, ") +
           QStringLiteral(" TKType, ") + QStringLiteral(" TKDscp, ") + QStringLiteral(" TKNoB, ") +
           QStringLiteral(" TKNoE, ") + QStringLiteral(" TKDate, ") +
           QStringLiteral(" TKValidDate, ") + QStringLiteral(" TKCount, ") +
           QStringLiteral(" TKCountU, ") + QStringLiteral(" TKCountD, ") +
           QStringLiteral(" TKPrice, ") + QStringLiteral(" StoreID, ") +
           QStringLiteral(" Remark, ") + QStringLiteral(" FileDate ") +
           QStringLiteral(" ) VALUES ( ") + QuotText(r.CSNO) + sep + QuotText(r.TKType) + sep +
           QuotText(r.TKDscp) + sep + QuotText(r.TKNoB) + sep + QuotText(r.TKNoE) + sep +
           QuotDate(r.TKDate) + sep + QuotDate(r.TKValidDate) + sep + QString::number(r.TKCount) +
           sep + QString::number(r.TKCountU) + sep + QString::number(r.TKCountD) + sep +
           number(r.TKPrice) + sep + QuotText(r.StoreID) + sep + QuotText(r.Remark) + sep +
           app().NowSQL + QStringLiteral(") ");
}

QString buildUpdTKCSQL(const TKCRecord &r)
{
    const QString sep = QStringLiteral(", ");
    return QStringLiteral("UPDATE TK_C SET ") + QStringLiteral(" CSNO = ") + QuotText(r.CSNO) +
           sep + QStringLiteral(" TKType = ") + QuotText(r.TKType) + sep +
           QStringLiteral(" TKDscp = ") + QuotText(r.TKDscp) + sep + QStringLiteral(" TKNoB = ") +
           QuotText(r.TKNoB) + sep + QStringLiteral(" TKNoE = ") + QuotText(r.TKNoE) + sep +
           QStringLiteral(" TKDate = ") + QuotDate(r.TKDate) + sep +
           QStringLiteral(" TKValidDate = ") + QuotDate(r.TKValidDate) + sep +
           QStringLiteral(" TKCount = ") + QString::number(r.TKCount) + sep +
           QStringLiteral(" TKCountU = ") + QString::number(r.TKCountU) + sep +
           QStringLiteral(" TKCountD = ") + QString::number(r.TKCountD) + sep +
           QStringLiteral(" TKPrice = ") + number(r.TKPrice) + sep + QStringLiteral(" StoreID = ") +
           QuotText(r.StoreID) + sep + QStringLiteral(" Remark = ") + QuotText(r.Remark) + sep +
           QStringLiteral(" FileDate =  FileDate ") + sep + QStringLiteral(" UpdDate =  ") +
           app().NowSQL + QStringLiteral(" WHERE RNo = ") + QString::number(r.RNo);
}

bool ADD_TK_C(TKCRecord &record, db::Connection &connection, ErrInfo &err)
{
    QSqlQuery q;
    // An empty text means the dialect has no insert-returning form. In that case the insert and
    // the read-back run as two statements below.
    const QString returning =
        connection.dialect().insertReturning(buildAddTKCSQL(record), QStringLiteral("RNo"));
    if (!returning.isEmpty()) {
        if (!connection.select(returning, q, &err))
            return false;
        return readNewRNo(q, record, err);
    }
    // The new record number is the session's last one, which holds only
    // inside one transaction when a pooler shares sessions.
    db::Transaction own(connection);
    // When the caller already has a transaction open, the insert and the read-back run inside it,
    // and nothing is begun or committed here.
    const bool ownTransaction = !connection.inTransaction();
    if (ownTransaction && !own.begin(&err))
        return false;
    if (!connection.execute(buildAddTKCSQL(record), nullptr, &err))
        return false;
    // NewRNoSQL must run on the same connection right after the insert, so that it sees this row's
    // number.
    if (!connection.select(app().NewRNoSQL, q, &err) || !readNewRNo(q, record, err))
        return false;
    // Releases the query, and with it its result set, before the commit.
    q = QSqlQuery();
    // Inside the caller's transaction this returns true without committing. A failed commit of
    // this function's own transaction comes back in err.
    return !ownTransaction || own.commit(&err);
}

bool UPD_TK_C(const TKCRecord &record, db::Connection &connection, ErrInfo &err, int *changed)
{
    // A single statement, so it takes part in whatever transaction the caller has open; none is
    // begun here.
    return connection.execute(buildUpdTKCSQL(record), changed, &err);
}
