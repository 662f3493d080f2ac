// stateWord, LookupBatch::stateText, TicketLookup::stateText, lookupInputError, batchLookupSQL,
// saleLookupSQL, ticketLookupSQL, TicketLookupStatements, lookupTicket
#include "ticketlookup.h"

#include "batchcodes.h"
#include "batchentry.h"
#include "db/sqlvalues.h"
#include "platform/dbconnection.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Characters as the database counts them.
qsizetype charCount(const QString &text)
{
    return text.toUcs4().size();
}

QString text(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

// The columns of an issue batch, and the test that its numbers have the
// number's length and reach up to it; the first number is the caller's.
const QString batchColumns =
    QStringLiteral("b.RNo, b.CSNO, b.TKType, b.TKDscp, b.StoreID, b.TKNoB, b.TKNoE, "
                   "b.TKDate, b.TKValidDate");
const QString holdsRest =
    QStringLiteral(" b.TKNoE >= ? And length(b.TKNoB) = ? And length(b.TKNoE) = ?");

} // namespace

QString stateWord(TicketState state)
{
    switch (state) {
    case TicketState::NotIssued:
        return QStringLiteral("未發行");
    case TicketState::InStock:
        return QStringLiteral("庫存");
    case TicketState::Sold:
        return QStringLiteral("已售出");
    case TicketState::TakenBack:
        return QStringLiteral("已回收");
    }
    return {};
}

QString LookupBatch::stateText() const
{
    return expired ? stateWord(state) + u' ' + expiredWord : stateWord(state);
}

QString TicketLookup::stateText() const
{
    if (batches.isEmpty())
        return stateWord(TicketState::NotIssued);
    QStringList states;
    for (const LookupBatch &b : batches)
        states << b.stateText();
    return states.join(QStringLiteral(" / "));
}

QString lookupInputError(const QString &number, const QString &type)
{
    const QString n = normalTicketNumber(number);
    if (n.isEmpty())
        return QStringLiteral("請輸入票號");
    if (charCount(n) > TicketNumberWidth)
        return QStringLiteral("票號不可超過%1個字元").arg(TicketNumberWidth);
    if (charCount(type.trimmed()) > TicketTypeWidth)
        return QStringLiteral("票券類型不可超過%1個字元").arg(TicketTypeWidth);
    return {};
}

QString batchLookupSQL(bool typeGiven)
{
    // Per type, the batch starting last at or before the number: one step
    // down the (TKType, TKNoB, TKNoE) index.
    const QString candidate =
        QStringLiteral("(Select x.RNo From TK_C x Where x.TKType = %1 And x.TKNoB <= ?"
                       " Order By x.TKNoB Desc Limit 1)");
    if (typeGiven) {
        return QStringLiteral("Select ") + batchColumns + QStringLiteral(" From TK_C b") +
               QStringLiteral(" Where b.RNo = ") + candidate.arg(QStringLiteral("?")) +
               QStringLiteral(" And") + holdsRest;
    }
    // The types present, each found by one step along the same index. The
    // candidates come as a list, not a join: given statistics, SQLite would
    // filter a join through a pass over the whole table.
    return QStringLiteral("With Recursive types(t) As (Select Min(TKType) From TK_C") +
           QStringLiteral(" Union All Select (Select Min(c.TKType) From TK_C c") +
           QStringLiteral(" Where c.TKType > types.t) From types Where types.t Is Not Null)") +
           QStringLiteral(" Select ") + batchColumns + QStringLiteral(" From TK_C b") +
           QStringLiteral(" Where b.RNo In (Select ") + candidate.arg(QStringLiteral("types.t")) +
           QStringLiteral(" From types) And") + holdsRest + QStringLiteral(" Order By b.CSNO");
}

QString saleLookupSQL()
{
    return QStringLiteral("Select h.TKBatch, h.TKDateS, h.StoreID, h.TKCust, h.TKNoB, h.TKNoE") +
           QStringLiteral(" From TK_H h Where h.RNo = (Select x.RNo From TK_H x") +
           QStringLiteral(" Where x.CSNO = ? And x.TKType = ? And x.TKNoB <= ?") +
           QStringLiteral(" Order By x.TKNoB Desc Limit 1)") +
           QStringLiteral(" And h.TKNoE >= ? And length(h.TKNoB) = ? And length(h.TKNoE) = ?");
}

QString ticketLookupSQL()
{
    // Should a ticket have been recorded twice, the latest record counts.
    return QStringLiteral("Select StoreID, TKDateS, UStoreID, TKDateU, DelMark, TKRemark,") +
           QStringLiteral(" TKBatch From TK_I Where CSNO = ? And TKType = ? And TKNo = ?") +
           QStringLiteral(" Order By RNo Desc Limit 1");
}

bool TicketLookupStatements::run(Statement statement, const QVariantList &values, ErrInfo *err)
{
    QSqlQuery &q = m_queries[statement];
    const auto sqlOf = [statement] {
        return statement == Sale     ? saleLookupSQL()
               : statement == Ticket ? ticketLookupSQL()
                                     : batchLookupSQL(statement == BatchesOfOneType);
    };
    // Where the connection writes values into the text, a prepared statement
    // would live in the server session, which a pooler need not keep.
    if (!m_connection.bindsValues())
        return m_connection.select(sqlOf(), values, q, err);
    bool &prepared = m_prepared[statement];
    const auto attempt = [&](ErrInfo &e) {
        if (!prepared) {
            const QString sql = sqlOf();
            q = QSqlQuery(m_connection.database());
            q.setForwardOnly(true);
            if (!q.prepare(m_connection.dialect().statement(sql))) {
                e = db::errorOf(q.lastError());
                return false;
            }
            prepared = true;
        }
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        if (!q.exec()) {
            e = db::errorOf(q.lastError());
            // Prepared anew next time, in case the failure took the statement along.
            prepared = false;
            return false;
        }
        return true;
    };
    return m_connection.retryOnLock(attempt, err);
}

bool TicketLookupStatements::lookup(const QString &number, const QString &type, const QDate &today,
                                    TicketLookup &result, ErrInfo *err)
{
    result = {};
    result.number = normalTicketNumber(number);
    result.type = type.trimmed();
    // A type in another letter case is the code the list writes so; one the
    // list lacks is looked up as typed.
    if (!result.type.isEmpty()) {
        const CodeMatch code = matchTicketType(m_connection, result.type);
        if (code.found())
            result.type = code.entry.code;
    }
    const QString &n = result.number;
    const qint64 length = charCount(n);

    QVariantList values;
    if (!result.type.isEmpty())
        values << result.type;
    values << n << n << length << length;
    const Statement batches = result.type.isEmpty() ? BatchesOfAllTypes : BatchesOfOneType;
    if (!run(batches, values, err))
        return false;
    QSqlQuery &q = m_queries[batches];
    while (q.next()) {
        LookupBatch b;
        b.RNo = q.value(0).toLongLong();
        b.CSNO = text(q.value(1));
        b.TKType = text(q.value(2));
        b.TKDscp = text(q.value(3));
        b.StoreID = text(q.value(4));
        b.TKNoB = text(q.value(5));
        b.TKNoE = text(q.value(6));
        b.TKDate = q.value(7);
        b.TKValidDate = q.value(8);
        const std::optional<QDateTime> valid = readDateValue(b.TKValidDate);
        b.expired = valid && valid->date() < today;
        result.batches << b;
    }
    // Done with the rows: SQLite keeps the database locked for a statement
    // that has rows left.
    q.finish();

    for (LookupBatch &b : result.batches) {
        if (!run(Sale, {b.CSNO, b.TKType, n, n, length, length}, err))
            return false;
        QSqlQuery &h = m_queries[Sale];
        if (h.next()) {
            b.sale = LookupSale{text(h.value(0)), h.value(1),       text(h.value(2)),
                                text(h.value(3)), text(h.value(4)), text(h.value(5))};
        }
        h.finish();
        if (!run(Ticket, {b.CSNO, b.TKType, n}, err))
            return false;
        QSqlQuery &i = m_queries[Ticket];
        if (i.next()) {
            b.ticket =
                LookupTicket{text(i.value(0)), i.value(1),       text(i.value(2)), i.value(3),
                             text(i.value(4)), text(i.value(5)), text(i.value(6))};
        }
        i.finish();
        b.state = !b.ticket               ? TicketState::InStock
                  : b.ticket->takenBack() ? TicketState::TakenBack
                                          : TicketState::Sold;
    }
    return true;
}

bool lookupTicket(db::Connection &connection, const QString &number, const QString &type,
                  const QDate &today, TicketLookup &result, ErrInfo *err)
{
    TicketLookupStatements statements(connection);
    return statements.lookup(number, type, today, result, err);
}
