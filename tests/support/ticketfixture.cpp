// ticketfixture: ticket data with known figures for the tests.
#include "ticketfixture.h"

#include "base/appcontext.h"
#include "platform/dbconnection.h"

namespace ticketfixture {

namespace {

// Quotes a text as an SQL literal by doubling each single quote, so O'Neil becomes 'O''Neil';
// backslashes are left as they are.
QString q(const QString &text)
{
    QString t = text;
    return u'\'' + t.replace(u'\'', QStringLiteral("''")) + u'\'';
}

} // namespace

bool exec(const QString &sql, QString *error)
{
    // err is preset so that a null MainConnection still reports "no connection"; the && keeps
    // execute from being called on a null connection.
    ErrInfo err{91, QStringLiteral("no connection")};
    if (app().MainConnection && app().MainConnection->execute(sql, nullptr, &err))
        return true;
    // error may be null; the failing statement follows the message after a newline so the test
    // output shows what was run.
    if (error)
        *error = err.description + QStringLiteral("\n") + sql;
    return false;
}

// GT and CG have fixed names; any other code gets 券 appended, so "MV" gives "MV券".
QString typeName(const QString &type)
{
    if (type == QLatin1String("GT"))
        return QStringLiteral("禮券");
    if (type == QLatin1String("CG"))
        return QStringLiteral("折價券");
    return type + QStringLiteral("券");
}

// Writes each type as an xxCODE row of CodeType 'TKType', then each store with its ID also as its
// name and zone '1'; the first failing insert stops the loop and leaves the rows already written
// in place.
bool insertCodes(const QStringList &types, const QStringList &stores, QString *error)
{
    for (const QString &type : types) {
        if (!exec(QStringLiteral("INSERT INTO xxCODE (CodeType, Code, Dscp, Remark) "
                                 "VALUES ('TKType', %1, %2, '')")
                      .arg(q(type), q(typeName(type))),
                  error))
            return false;
    }
    // Pre-incremented, so ListNo follows list order from 1: A01 1, A02 2, B01 3.
    int listNo = 0;
    for (const QString &store : stores) {
        if (!exec(QStringLiteral("INSERT INTO store (StoreID, StoreName, ZoneNo, ListNo) "
                                 "VALUES (%1, %1, '1', %2)")
                      .arg(q(store))
                      .arg(++listNo),
                  error))
            return false;
    }
    return true;
}

// Batch lists its fields in another order than the columns, so the mapping is here. Each arg call
// fills the lowest placeholders still left: the first fills %1 to %7, arg(b.count) fills %8
// unquoted, the last fills %9 and %10. TKCountU, TKCountD and TKPrice start at 0, FileDate is
// fixed and UpdDate is NULL.
bool insertBatch(const Batch &b, QString *error)
{
    return exec(
        QStringLiteral("INSERT INTO TK_C (CSNO, TKType, TKDscp, TKNoB, TKNoE, TKDate, "
                       "TKValidDate, TKCount, TKCountU, TKCountD, TKPrice, StoreID, "
                       "Remark, FileDate, UpdDate) VALUES (%1, %2, %3, %4, %5, %6, %7, "
                       "%8, 0, 0, 0, %9, %10, '2026-01-06 09:08:07', NULL)")
            .arg(q(b.csno), q(b.type), q(b.dscp), q(b.first), q(b.last), q(b.date), q(b.valid))
            .arg(b.count)
            .arg(q(b.store), q(b.remark)),
        error);
}

// numbers("GT", 1, 3, 5) gives GT00001, GT00002, GT00003; from > to gives an empty list, and a
// number wider than width is not cut.
QStringList numbers(const QString &prefix, int from, int to, int width)
{
    QStringList out;
    for (int n = from; n <= to; ++n)
        out << prefix + QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
    return out;
}

// Every ticket is sold in sales batch S1 on 2026-01-10 at A01. An empty list runs no statement and
// returns true.
bool insertTickets(const QString &csno, const QString &type, const QStringList &numbers,
                   int returned, int nullStore, QString *error)
{
    // A few hundred rows per statement keeps the fixture quick on both databases.
    for (qsizetype start = 0; start < numbers.size(); start += 200) {
        QStringList rows;
        for (qsizetype i = start; i < qMin(numbers.size(), start + 200); ++i) {
            // The position in the whole list picks UStoreID: with returned 4 and nullStore 1,
            // indices 0 to 3 get 'B01', index 4 gets NULL, and from index 5 on they get ''.
            const QString store = i < returned               ? QStringLiteral("'B01'")
                                  : i < returned + nullStore ? QStringLiteral("NULL")
                                                             : QStringLiteral("''");
            rows << QStringLiteral("(%1, %2, 'S1', %3, '2026-01-10', 'A01', %4, '', '', 0)")
                        .arg(q(numbers.at(i)), q(csno), q(type), store);
        }
        // Each statement carries up to 200 rows, so 120 numbers take one statement and 500 would
        // take three, starting at 0, 200 and 400; a failure stops before the later chunks.
        if (!exec(QStringLiteral("INSERT INTO TK_I (TKNo, CSNO, TKBatch, TKType, TKDateS, "
                                 "StoreID, UStoreID, DelMark, TKRemark, TKPrice) VALUES ") +
                      rows.join(QStringLiteral(", ")),
                  error))
            return false;
    }
    return true;
}

bool fillStandard(QString *error)
{
    // Fields in Batch order: csno, type, dscp, store, first, last, date, valid, remark, count. The
    // remark O'Neil checks quoting.
    const Batch batches[] = {
        {QStringLiteral("20260101-001"), QStringLiteral("GT"), QStringLiteral("禮券"),
         QStringLiteral("A01"), QStringLiteral("GT00001"), QStringLiteral("GT00100"),
         QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31"), QStringLiteral("年初"), 100},
        {QStringLiteral("20260101-002"), QStringLiteral("GT"), QStringLiteral("禮券"),
         QStringLiteral("A02"), QStringLiteral("GT00101"), QStringLiteral("GT00300"),
         QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31"), QString(), 200},
        {QStringLiteral("20260102-001"), QStringLiteral("CG"), QStringLiteral("折價券"),
         QStringLiteral("B01"), QStringLiteral("CG00001"), QStringLiteral("CG00300"),
         QStringLiteral("2026-01-02"), QStringLiteral("2026-06-30"), QStringLiteral("O'Neil"), 300},
        {QStringLiteral("20260103-001"), QStringLiteral("MV"), QStringLiteral("電影票"),
         QStringLiteral("B01"), QStringLiteral("MV0001"), QStringLiteral("MV0100"),
         QStringLiteral("2026-01-03"), QStringLiteral("2026-03-31"), QString(), 100},
        {QStringLiteral("20260103-002"), QStringLiteral("MV"), QStringLiteral("電影票"),
         QStringLiteral("C01"), QStringLiteral("MV0101"), QStringLiteral("MV0200"),
         QStringLiteral("2026-01-03"), QStringLiteral("2026-03-31"), QString(), 100},
        {QStringLiteral("20260104-001"), QStringLiteral("XX"), QStringLiteral("兌換券"),
         QStringLiteral("C01"), QStringLiteral("0001"), QStringLiteral("0100"),
         QStringLiteral("2026-01-04"), QStringLiteral("2026-12-31"), QString(), 100},
        {QStringLiteral("20260105-001"), QStringLiteral("GT"), QStringLiteral("禮券"),
         QStringLiteral("A01"), QStringLiteral("GT01001"), QStringLiteral("GT01500"),
         QStringLiteral("2026-01-05"), QStringLiteral("2027-01-04"), QString(), 500},
    };
    for (const Batch &b : batches) {
        if (!insertBatch(b, error))
            return false;
    }
    const QString gt = QStringLiteral("GT");
    // The && chain stops at the first failing step. 388 TK_I rows go in: 10, 3 under type CG, 2
    // beyond their batch, 50, 100, 99, 4 and 120. The two TK_H rows hold counts 10 and 11 at price
    // 500, so the amounts are 5000 and 5500.
    return insertTickets(QStringLiteral("20260101-001"), gt, numbers(gt, 1, 10, 5), 4, 1, error) &&
           insertTickets(QStringLiteral("20260101-002"), QStringLiteral("CG"),
                         numbers(gt, 101, 103, 5), 0, 0, error) &&
           insertTickets(QStringLiteral("20260101-002"), gt, numbers(gt, 301, 302, 5), 0, 0,
                         error) &&
           insertTickets(QStringLiteral("20260102-001"), QStringLiteral("CG"),
                         numbers(QStringLiteral("CG"), 1, 50, 5), 20, 0, error) &&
           insertTickets(QStringLiteral("20260103-001"), QStringLiteral("MV"),
                         numbers(QStringLiteral("MV"), 1, 100, 4), 0, 0, error) &&
           insertTickets(QStringLiteral("20260103-002"), QStringLiteral("MV"),
                         numbers(QStringLiteral("MV"), 101, 199, 4), 0, 0, error) &&
           insertTickets(QStringLiteral("20260104-001"), QStringLiteral("XX"),
                         {QStringLiteral("001"), QStringLiteral("0050"), QStringLiteral("0101"),
                          QStringLiteral("1")},
                         0, 0, error) &&
           insertTickets(QStringLiteral("20260105-001"), gt, numbers(gt, 1001, 1120, 5), 30, 0,
                         error) &&
           exec(QStringLiteral(
                    "INSERT INTO TK_H (CSNO, TKBatch, TKType, TKDscp, TKNoB, TKNoE, TKDateS, "
                    "StoreID, TKValidDate, TKCount, TKPrice, TKAmt, TKCust, Remark, FileDate) "
                    "VALUES ('20260101-001', 'S1', 'GT', '禮券', 'GT00001', 'GT00010', "
                    "'2026-01-10', 'A01', '2026-12-31', 10, 500, 5000, '王小明', '', "
                    "'2026-01-10 10:00:00'), "
                    "('20260101-001', 'S2', 'GT', '禮券', 'GT00095', 'GT00105', '2026-01-11', "
                    "'A01', '2026-12-31', 11, 500, 5500, '林美華', '', '2026-01-11 10:00:00')"),
                error);
}

bool fillLookup(QString *error)
{
    // If fillStandard fails, neither the extra batch nor the update runs.
    return fillStandard(error) &&
           insertBatch({QStringLiteral("20260106-001"), QStringLiteral("CG"),
                        QStringLiteral("折價券"), QStringLiteral("B02"), QStringLiteral("GT00041"),
                        QStringLiteral("GT00060"), QStringLiteral("2026-01-06"),
                        QStringLiteral("2026-12-31"), QString(), 20},
                       error) &&
           exec(QStringLiteral("UPDATE TK_I SET DelMark = 'D', TKRemark = '補發' "
                               "WHERE TKNo = 'GT00007'"),
                error);
}

} // namespace ticketfixture
