// OutstandingRow::add, OutstandingReport (cells, totalCells, note, line), amountText,
// outstandingSQL, runOutstandingReport
#include "outstandingreport.h"

#include "db/sqlvalues.h"
#include "platform/dbconnection.h"
#include "platform/dialect.h"
#include "tickets/queryconditions.h"

#include <QMap>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <tuple>

namespace outstandingreport {

namespace {

qint64 whole(const QVariant &value)
{
    // PostgreSQL answers sums as numeric texts, SQLite as integers or reals.
    return value.isNull() ? 0 : qint64(std::llround(value.toDouble()));
}

} // namespace

void OutstandingRow::add(const OutstandingRow &other)
{
    sold += other.sold;
    returned += other.returned;
    outstanding += other.outstanding;
    outstandingCents += other.outstandingCents;
    expired += other.expired;
    expiredCents += other.expiredCents;
}

QString amountText(qint64 cents, bool withCents)
{
    if (!withCents)
        return QString::number(cents / 100);
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    const qint64 magnitude = cents < 0 ? -cents : cents;
    return sign + QString::number(magnitude / 100) + u'.' +
           QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QStringList OutstandingReport::cells(const OutstandingRow &row) const
{
    return {row.tkType,
            row.tkDscp,
            row.validMonth,
            QString::number(row.sold),
            QString::number(row.returned),
            QString::number(row.outstanding),
            amountText(row.outstandingCents, cents),
            QString::number(row.expired),
            amountText(row.expiredCents, cents)};
}

QStringList OutstandingReport::totalCells() const
{
    OutstandingRow sum = total;
    sum.tkType = totalCaption;
    return cells(sum);
}

QString OutstandingReport::note() const
{
    return QStringLiteral("統計日期: %1, 過期指有效日期早於統計日期; 無售出批次資料的票券: %2 "
                          "張 (以單價 0 計入)")
        .arg(asOf.toString(QStringLiteral("yyyy/MM/dd")))
        .arg(withoutSale);
}

QString OutstandingReport::line(const QStringList &cells)
{
    return cells.join(tableSeparators.at(0)) + tableSeparators.at(1);
}

QString outstandingSQL(const db::Connection &connection, const QString &where, bool hasStock)
{
    const db::Dialect &dialect = connection.dialect();
    const QString condition = hasStock ? addCondition(where, stockCondition()) : where;
    const QString inRange = QStringLiteral("i.CSNO = tk_c.CSNO And i.TKType = tk_c.TKType") +
                            QStringLiteral(" And i.TKNo >= tk_c.TKNoB And i.TKNo <= tk_c.TKNoE");
    // The sold tickets first, per issue batch and sales batch validity date:
    // few enough groups that the server hashes them, where grouping every
    // ticket by type, name and day sorted them on disk. The sold tickets are
    // joined inward, so PostgreSQL may scan them in parallel.
    const QString perBatch =
        QStringLiteral("Select tk_c.RNo, h.TKValidDate as SaleValid, Count(*) as SaleCount,") +
        QStringLiteral(" Sum(Case When i.UStoreID <> '' Then 1 Else 0 End) as UseCount,") +
        QStringLiteral(" Sum(Case When i.UStoreID <> '' Then 0 Else Coalesce(h.TKPrice, 0)") +
        QStringLiteral(" End) as OutAmount,") +
        QStringLiteral(" Sum(Case When h.RNo Is Null Then 1 Else 0 End) as NoSaleCount") +
        QStringLiteral(" From TK_C Join TK_I i On ") + inRange +
        QStringLiteral(" Left Join TK_H h On h.TKBatch = i.TKBatch And h.CSNO = i.CSNO") +
        condition + QStringLiteral(" Group By tk_c.RNo, h.TKValidDate");
    // The sales batch's validity date where it has one, else the issue
    // batch's; a batch without sold tickets gives its type and month zeros.
    const QString validDay =
        dialect.dayOnly(QStringLiteral("Coalesce(sold.SaleValid, tk_c.TKValidDate)"));
    return QStringLiteral("Select tk_c.TKType, tk_c.TKDscp, ") + validDay +
           QStringLiteral(" as ValidDay, Coalesce(Sum(sold.SaleCount), 0) as SaleCount,") +
           QStringLiteral(" Coalesce(Sum(sold.UseCount), 0) as UseCount,") +
           QStringLiteral(" Coalesce(Sum(sold.SaleCount - sold.UseCount), 0) as OutCount,") +
           QStringLiteral(" Coalesce(Sum(sold.OutAmount), 0) as OutAmount,") +
           QStringLiteral(" Coalesce(Sum(sold.NoSaleCount), 0) as NoSaleCount") +
           QStringLiteral(" From TK_C Left Join (") + perBatch +
           QStringLiteral(") sold On sold.RNo = tk_c.RNo") + condition +
           QStringLiteral(" Group By tk_c.TKType, tk_c.TKDscp, ") + validDay;
}

OutstandingRunResult runOutstandingReport(db::Connection &connection, const QString &where,
                                          bool hasStock, const QDate &today)
{
    OutstandingRunResult result;
    result.report.asOf = today;
    // The room the grouping wants is given for this one transaction: a pooler
    // may hand the session to another workstation next.
    const QString room = connection.dialect().groupingRoom();
    const bool ownTransaction = !room.isEmpty() && !connection.inTransaction();
    db::Transaction transaction(connection);
    if (ownTransaction &&
        (!transaction.begin(&result.error) || !connection.execute(room, nullptr, &result.error)))
        return result;
    QSqlQuery q(connection.database());
    if (!connection.select(outstandingSQL(connection, where, hasStock), q, &result.error))
        return result;
    // Days fold into months here; the day decides whether they expired.
    QMap<std::tuple<QString, QString, QString>, OutstandingRow> rows;
    while (q.next()) {
        OutstandingRow part;
        part.tkType = q.value(0).toString();
        part.tkDscp = q.value(1).toString();
        const std::optional<QDateTime> valid = readDateValue(q.value(2));
        part.validMonth = valid ? valid->date().toString(QStringLiteral("yyyy/MM")) : QString();
        part.sold = whole(q.value(3));
        part.returned = whole(q.value(4));
        part.outstanding = whole(q.value(5));
        // Hundredths from the sum, so no rounding is done per ticket.
        part.outstandingCents = std::llround(q.value(6).toDouble() * 100);
        if (valid && valid->date() < today) {
            part.expired = part.outstanding;
            part.expiredCents = part.outstandingCents;
        }
        result.report.withoutSale += whole(q.value(7));
        OutstandingRow &row = rows[{part.tkType, part.validMonth, part.tkDscp}];
        row.tkType = part.tkType;
        row.tkDscp = part.tkDscp;
        row.validMonth = part.validMonth;
        row.add(part);
        result.report.total.add(part);
        if (part.outstandingCents % 100 != 0)
            result.report.cents = true;
    }
    if (q.lastError().isValid()) {
        result.error = db::errorOf(q.lastError());
        return result;
    }
    q = QSqlQuery();
    if (ownTransaction && !transaction.commit(&result.error))
        return result;
    result.report.rows = rows.values();
    result.ok = true;
    return result;
}

} // namespace outstandingreport
