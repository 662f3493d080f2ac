// batchListSQL, batchTotalsSQL, readBatchTotals, saleCountSQL, useCountSQL,
// readCount, itemQuerySQL, baseSQL, rowRefreshSQL
#include "batchservice.h"

#include "db/sqlvalues.h"
#include "platform/dbconnection.h"
#include "tickets/queryconditions.h"

#include <QSqlQuery>

namespace {

// With hasStock the stock condition is joined to the caller's condition through addCondition;
// otherwise the condition passes unchanged, so the list and the totals filter alike.
QString filtered(const QString &where, bool hasStock)
{
    return hasStock ? addCondition(where, stockCondition()) : where;
}

// A NULL column reads as 0: Sum over no matching rows yields NULL in SQL, so a condition that
// selects no batches still gives zero totals.
qint64 number(const QVariant &value)
{
    return value.isNull() ? 0 : value.toLongLong();
}

} // namespace

QString batchListSQL(const db::Connection &connection, const QString &where, bool hasStock)
{
    // Each batch is one row already; the list needs no join to TK_I. The
    // audit stamps keep their names (PostgreSQL folds unquoted ones), so the
    // loader shows them with their time.
    const auto day = [&](const QString &column) { return connection.dialect().dayOnly(column); };
    const auto stamp = [&](const QString &column) {
        return connection.dialect().stampText(column);
    };
    // The condition text follows From TK_C directly with no separator added, so it brings its own
    // leading blank and keyword.
    return QStringLiteral("Select tk_c.rno, tk_c.csno , tk_c.storeid, tk_c.TKType, tk_c.TKDscp, ") +
           QStringLiteral(" tk_c.TKNoB, tk_c.TKNoE, ") + day(QStringLiteral("tk_c.TKDate")) +
           QStringLiteral(" as TKDate, ") + day(QStringLiteral("tk_c.TKValiddate")) +
           QStringLiteral(" as TKValiddate, ") + QStringLiteral(" tk_c.tkcount , tk_c.Remark , ") +
           stamp(QStringLiteral("tk_c.FileDate")) + QStringLiteral(" as \"FileDate\", ") +
           stamp(QStringLiteral("tk_c.UpdDate")) + QStringLiteral(" as \"UpdDate\" ") +
           QStringLiteral(" From TK_C") + filtered(where, hasStock) +
           QStringLiteral(" Order By tk_c.csno");
}

QString batchTotalsSQL(const QString &where, bool hasStock)
{
    // Two plain aggregates side by side: the batches, and their sold tickets
    // joined by number, type and range. No grouping per batch, so the
    // database may scan the tickets once and in parallel.
    const QString condition = filtered(where, hasStock);
    // Each subquery returns one row, so their cross join returns exactly one. A TK_I ticket counts
    // once for every listed batch whose number, type and text range it matches; a NULL UStoreID
    // compares unknown and falls to Else 0.
    return QStringLiteral("Select b.BatchCount, b.TKCount, t.SaleCount, t.UseCount From") +
           QStringLiteral(" (Select Count(*) as BatchCount, Sum(tk_c.TKCount) as TKCount") +
           QStringLiteral("  From TK_C") + condition + QStringLiteral(") b,") +
           QStringLiteral(" (Select Count(*) as SaleCount,") +
           QStringLiteral("  Sum(Case When i.UStoreID <> '' Then 1 Else 0 End) as UseCount") +
           QStringLiteral("  From TK_C Join TK_I i") +
           QStringLiteral("    On i.CSNO = tk_c.CSNO And i.TKType = tk_c.TKType") +
           QStringLiteral("   And i.TKNo >= tk_c.TKNoB And i.TKNo <= tk_c.TKNoE") + condition +
           QStringLiteral(") t");
}

bool readBatchTotals(db::Connection &connection, const QString &where, bool hasStock,
                     BatchTotals &totals, ErrInfo *err)
{
    // Builds the totals statement and reads it through the overload below.
    return readBatchTotals(connection, batchTotalsSQL(where, hasStock), totals, err);
}

bool readBatchTotals(db::Connection &connection, const QString &sql, BatchTotals &totals,
                     ErrInfo *err)
{
    QSqlQuery q;
    if (!connection.select(sql, q, err))
        return false;
    // Reset first, so a query that returns no row leaves every figure at zero, not at stale
    // values.
    totals = {};
    if (q.next()) {
        // Read by position in the select order BatchCount, TKCount, SaleCount, UseCount, which
        // differs from the field order of BatchTotals.
        totals.batches = number(q.value(0));
        totals.issued = number(q.value(1));
        totals.sold = number(q.value(2));
        totals.returned = number(q.value(3));
    }
    return true;
}

QString saleCountSQL(const QString &csno, const QString &first, const QString &last,
                     const QString &type)
{
    // Every value is quoted, so the range is a text comparison: with first A001 and last A010,
    // A005 counts, and so does A0010, since it sorts between them character by character.
    return QStringLiteral("Select count(*) as TRec from TK_I ") + QStringLiteral(" Where CSNO = ") +
           QuotText(csno) + QStringLiteral("   and TKNO >= ") + QuotText(first) +
           QStringLiteral("   and TKNO <= ") + QuotText(last) + QStringLiteral("   and TKType = ") +
           QuotText(type);
}

QString useCountSQL(const QString &csno, const QString &first, const QString &last,
                    const QString &type)
{
    // The extra condition joins the sale count's Where, so returned tickets are always a subset of
    // the sold ones.
    return saleCountSQL(csno, first, last, type) + QStringLiteral("   and UStoreID <> '' ");
}

bool readCount(db::Connection &connection, const QString &sql, qint64 &count, ErrInfo *err)
{
    QSqlQuery q;
    if (!connection.select(sql, q, err))
        return false;
    // No row counts as 0, and a NULL first column also becomes 0 through number.
    count = q.next() ? number(q.value(0)) : 0;
    return true;
}

QString itemQuerySQL(const QString &csno, const QString &first, const QString &last,
                     const QString &type)
{
    // TKNOB and TKNOE must both lie within first..last, so a sales batch crossing either end of
    // the range is left out.
    return QStringLiteral("Select RNO , CSNO , TKBatch ,TKType , TKDscp , ") +
           QStringLiteral(" TKNoB , TKNoE , TKDateS , StoreID , ") +
           QStringLiteral(" TKValidDate , TKCount , TKPrice ,TKAmt ,") +
           QStringLiteral(" TKCust , TEL1 , TEL2 , Mobile ,ZIP , ") +
           QStringLiteral(" ADDR1 , ADDR2 , Remark , FileDate ,") +
           QStringLiteral(" UpdDate from TK_H") + QStringLiteral(" Where CSNO = ") +
           QuotText(csno) + QStringLiteral("   and TKNOB >= ") + QuotText(first) +
           QStringLiteral("   and TKNOE >= ") + QuotText(first) +
           QStringLiteral("   and TKNOB <= ") + QuotText(last) +
           QStringLiteral("   and TKNOE <= ") + QuotText(last) +
           QStringLiteral("   and TKType = ") + QuotText(type) + QStringLiteral(" Order by TKNoB ");
}

QString baseSQL()
{
    // The trailing blank after TK_C lets rowRefreshSQL append its Where directly; unlike
    // batchListSQL, dates and stamps come back unconverted.
    return QStringLiteral("SELECT rno ,CSNO , StoreID , TKType,TKDscp,") +
           QStringLiteral(" TKNoB ,TKNoE,TKDate,TKValiddate,") +
           QStringLiteral(" TKCount,Remark ,FileDate,UpdDate FROM TK_C ");
}

QString rowRefreshSQL(const QString &base, qint64 rno)
{
    // The record number goes in as a plain, unquoted integer.
    return base + QStringLiteral(" Where RNo = ") + QString::number(rno);
}
