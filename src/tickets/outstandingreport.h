// OutstandingRow, OutstandingReport, outstandingSQL, runOutstandingReport, amountText: the
// report of tickets sold and still out, by type and validity month, without a window.
#pragma once

#include "platform/errinfo.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace outstandingreport {

inline const QString reportTitle = QStringLiteral("票券流通在外統計表");
inline const QString tableSeparators = QStringLiteral("|;");
inline const QString tableFormat =
    QStringLiteral("1100|2400|1100|>1300|>1300|>1500|>1800|>1300|>1800;");
inline const QString columnTitles =
    QStringLiteral("票券類型|票券名稱|有效年月|售出張數|回收張數|流通在外張數|流通在外金額|"
                   "已過期張數|已過期金額");
inline const QString totalCaption = QStringLiteral("合計");
constexpr int exportColumns = 9;
constexpr int fontSize = 10;

// One ticket type, name and validity month; amounts in hundredths.
struct OutstandingRow
{
    QString tkType;
    QString tkDscp;
    QString validMonth; // YYYY/MM, empty when the tickets have no validity date
    qint64 sold = 0;
    qint64 returned = 0;
    qint64 outstanding = 0;
    qint64 outstandingCents = 0;
    qint64 expired = 0;
    qint64 expiredCents = 0;

    void add(const OutstandingRow &other);
};

struct OutstandingReport
{
    QList<OutstandingRow> rows; // by type, then validity month, then name
    OutstandingRow total;
    qint64 withoutSale = 0; // sold tickets whose sales batch is not in TK_H
    QDate asOf;             // expired means a validity date before this day
    bool cents = false;     // some amount has hundredths: every amount shows two decimals

    // A row's nine cells as printed, the total row's, and the line under the table.
    QStringList cells(const OutstandingRow &row) const;
    QStringList totalCells() const;
    QString note() const;
    // "c1|...|c9;" in the table separators.
    static QString line(const QStringList &cells);
};

// Hundredths as money: whole numbers, or two decimals when asked.
QString amountText(qint64 cents, bool withCents);

// The one grouped statement over the batches of the list's conditions (the
// where text of the query screen, on tk_c, and its stock choice): per type,
// name and validity day the sold, returned and outstanding counts, the
// outstanding amount and the sold tickets without a sales batch.
QString outstandingSQL(const db::Connection &connection, const QString &where, bool hasStock);

struct OutstandingRunResult
{
    bool ok = false;
    ErrInfo error;
    OutstandingReport report;
};

OutstandingRunResult runOutstandingReport(db::Connection &connection, const QString &where,
                                          bool hasStock, const QDate &today);

} // namespace outstandingreport
