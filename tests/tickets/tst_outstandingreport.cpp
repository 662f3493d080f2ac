// TestOutstandingReport: the outstanding tickets report's rows against figures counted
// from the same tickets in plain code, for a table of cases on SQLite and PostgreSQL; its
// statement count and the list's conditions.
#include "base/appcontext.h"
#include "testdb.h"
#include "ticketdb.h"
#include "tickets/outstandingreport.h"
#include "tickets/queryconditions.h"

#include <QMap>
#include <QTest>

#include <memory>
#include <tuple>

using namespace outstandingreport;

namespace {

// One TK_C batch: its number, type, description, first and last ticket number, and validity date
// in ISO form.
struct Issue
{
    QString csno, type, dscp, first, last, valid;
};
// One TK_H sales batch, matched to tickets by batch and csno. price is pasted into the insert
// unquoted and parsed into cents by countByHand.
struct Sale
{
    QString batch, csno, type, price, valid; // valid empty: none of its own
};
// One TK_I ticket. An empty taker writes '' and "-" writes NULL; countByHand treats both as not
// taken back.
struct Ticket
{
    QString no, csno, type, batch, taker; // taker "-": NULL
};
// The rows of the three tables for one data row. write stores them and countByHand counts them.
struct Case
{
    QList<Issue> issues;
    QList<Sale> sales;
    QList<Ticket> tickets;
};

// A fixed as-of date, passed to the report and used by countByHand, so expiry never depends on the
// clock.
const QDate today(2026, 6, 30);

// Quotes text as an SQL literal, doubling any quote inside, so O'K becomes 'O''K'.
QString lit(const QString &text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// Because of ok && ..., no statement runs after the first failing insert, and false is returned.
// Every batch gets count 10, price 0 and store A01, and every sale an empty number range.
bool write(const Case &c)
{
    bool ok = true;
    for (const Issue &i : c.issues)
        ok = ok && TicketDatabases::exec(
                       QStringLiteral("INSERT INTO TK_C (CSNO, TKType, TKDscp, TKNoB, TKNoE, "
                                      "TKDate, TKValidDate, TKCount, TKCountU, TKCountD, TKPrice, "
                                      "StoreID) VALUES (%1, %2, %3, %4, %5, '2026-01-01', %6, 10, "
                                      "0, 0, 0, 'A01')")
                           .arg(lit(i.csno), lit(i.type), lit(i.dscp), lit(i.first), lit(i.last),
                                lit(i.valid)));
    for (const Sale &s : c.sales)
        ok =
            ok && TicketDatabases::exec(
                      QStringLiteral("INSERT INTO TK_H (CSNO, TKBatch, TKType, TKNoB, TKNoE, "
                                     "TKValidDate, TKCount, TKPrice, TKAmt) VALUES (%1, %2, %3, "
                                     "'', '', %4, 0, %5, 0)")
                          .arg(lit(s.csno), lit(s.batch), lit(s.type),
                               s.valid.isEmpty() ? QStringLiteral("NULL") : lit(s.valid), s.price));
    for (const Ticket &t : c.tickets)
        ok = ok &&
             TicketDatabases::exec(
                 QStringLiteral("INSERT INTO TK_I (TKNo, CSNO, TKBatch, TKType, UStoreID, "
                                "TKPrice) VALUES (%1, %2, %3, %4, %5, 0)")
                     .arg(lit(t.no), lit(t.csno), lit(t.batch), lit(t.type),
                          t.taker == QLatin1String("-") ? QStringLiteral("NULL") : lit(t.taker)));
    return ok;
}

// The figures counted ticket by ticket, the way a clerk would with the lists.
OutstandingReport countByHand(const Case &c)
{
    OutstandingReport out;
    out.asOf = today;
    // Keyed by type, validity month and description. QMap keeps its keys sorted, so the rows come
    // out in that order, and the report must list them the same way because printed compares line
    // by line.
    QMap<std::tuple<QString, QString, QString>, OutstandingRow> rows;
    for (const Issue &i : c.issues) {
        bool any = false;
        for (const Ticket &t : c.tickets) {
            // A ticket belongs to a batch by csno and type, and when its number lies between first
            // and last as text. CG0020 under a GT batch or CG0101 beyond CG0100 is skipped.
            if (t.csno != i.csno || t.type != i.type || t.no < i.first || t.no > i.last)
                continue;
            any = true;
            const Sale *sale = nullptr;
            // When several sales share batch and csno, the last one wins. With none, sale stays
            // null.
            for (const Sale &s : c.sales) {
                if (s.batch == t.batch && s.csno == t.csno)
                    sale = &s;
            }
            // A sale's own date wins over the batch's. In the ownValid case tickets 1–4 fall in
            // 2027/03, while 5–6, whose sale has no date, fall in 2026/12.
            const QDate valid = QDate::fromString(
                sale && !sale->valid.isEmpty() ? sale->valid : i.valid, Qt::ISODate);
            OutstandingRow &row = rows[{i.type, valid.toString(QStringLiteral("yyyy/MM")), i.dscp}];
            row.tkType = i.type;
            row.tkDscp = i.dscp;
            row.validMonth = valid.toString(QStringLiteral("yyyy/MM"));
            // Every matching ticket counts as sold whether or not it was taken back. A ticket
            // whose sale is missing also counts in withoutSale.
            ++row.sold;
            if (!sale)
                ++out.withoutSale;
            // Taken back only for a taker that is neither empty nor "-". Such a ticket adds to
            // returned and to no outstanding or expired figure.
            if (!t.taker.isEmpty() && t.taker != QLatin1String("-")) {
                ++row.returned;
                continue;
            }
            // The amount is kept in whole cents, rounded, so 12.5 gives 1250. A ticket without a
            // sale is outstanding at 0.
            const qint64 cents = sale ? qRound64(sale->price.toDouble() * 100) : 0;
            ++row.outstanding;
            row.outstandingCents += cents;
            // Expired only strictly before today: valid 2026-06-29 is expired, but 2026-06-30, the
            // day itself, is not.
            if (valid < today) {
                ++row.expired;
                row.expiredCents += cents;
            }
        }
        // A batch with no tickets still gets a row of zeros under its own validity month, as in
        // "no sales".
        if (!any) {
            const QString month =
                QDate::fromString(i.valid, Qt::ISODate).toString(QStringLiteral("yyyy/MM"));
            OutstandingRow &row = rows[{i.type, month, i.dscp}];
            row.tkType = i.type;
            row.tkDscp = i.dscp;
            row.validMonth = month;
        }
    }
    out.rows = rows.values();
    for (const OutstandingRow &row : std::as_const(out.rows)) {
        out.total.add(row);
        // Set once any row's outstanding amount has a fraction of a unit, for example 1250 % 100 =
        // 50.
        out.cents = out.cents || row.outstandingCents % 100 != 0;
    }
    return out;
}

// Each row's cells joined by '|', then the total line and the note, so the comparison covers the
// formatted text as well as the numbers.
QStringList printed(const OutstandingReport &report)
{
    QStringList lines;
    for (const OutstandingRow &row : report.rows)
        lines << report.cells(row).join(u'|');
    lines << report.totalCells().join(u'|') << report.note();
    return lines;
}

// Numbers run from type+0001 to type+0100, so GT0001 to GT0100.
Issue issue(const QString &csno, const QString &type, const QString &valid,
            const QString &dscp = QStringLiteral("禮券"))
{
    return {csno, type, dscp, type + QStringLiteral("0001"), type + QStringLiteral("0100"), valid};
}

// Numbers are padded to four digits, so GT from 1 to 3 gives GT0001, GT0002 and GT0003. The
// default empty taker means sold and not taken back.
QList<Ticket> tickets(const QString &csno, const QString &type, const QString &batch, int from,
                      int to, const QString &taker = {})
{
    QList<Ticket> out;
    for (int n = from; n <= to; ++n)
        out << Ticket{type + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')), csno, type,
                      batch, taker};
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Case)

class TestOutstandingReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_dbs = std::make_unique<TicketDatabases>(); }
    void figures_data();
    void figures();
    void listConditions_data() { addDatabaseKindRows(); }
    void listConditions();
    void amounts();

private:
    std::unique_ptr<TicketDatabases> m_dbs;
};

// QMap sorts the cases by name, so the rows run alphabetically within each database kind.
void TestOutstandingReport::figures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Case>("data");
    QMap<QString, Case> cases;
    const QString c1 = QStringLiteral("C1"), c2 = QStringLiteral("C2"), c3 = QStringLiteral("C3");
    const QString gt = QStringLiteral("GT"), cg = QStringLiteral("CG");
    const QString s1 = QStringLiteral("S1"), s2 = QStringLiteral("S2");

    cases[QStringLiteral("no sales")] = {{issue(c1, gt, QStringLiteral("2026-12-31"))}, {}, {}};
    cases[QStringLiteral("all taken back")] = {{issue(c1, gt, QStringLiteral("2026-12-31"))},
                                               {{s1, c1, gt, QStringLiteral("100"), {}}},
                                               tickets(c1, gt, s1, 1, 5, QStringLiteral("B01"))};
    Case noSale{{issue(c1, gt, QStringLiteral("2026-12-31"))},
                {{s1, c1, gt, QStringLiteral("100"), {}}},
                tickets(c1, gt, s1, 1, 3)};
    // Tickets 4–5 name a sales batch that no sale has, so they count in withoutSale and stay
    // outstanding at 0.
    noSale.tickets << tickets(c1, gt, QStringLiteral("LOST"), 4, 5);
    cases[QStringLiteral("a ticket without a sales batch")] = noSale;
    Case ownValid{{issue(c1, gt, QStringLiteral("2026-12-31"))},
                  {{s1, c1, gt, QStringLiteral("100"), QStringLiteral("2027-03-15")},
                   {s2, c1, gt, QStringLiteral("100"), {}}},
                  tickets(c1, gt, s1, 1, 4)};
    ownValid.tickets << tickets(c1, gt, s2, 5, 6);
    cases[QStringLiteral("a sales batch with its own validity date")] = ownValid;
    cases[QStringLiteral("expired on the day before")] = {
        {issue(c1, gt, QStringLiteral("2026-12-31"))},
        {{s1, c1, gt, QStringLiteral("50"), QStringLiteral("2026-06-29")}},
        tickets(c1, gt, s1, 1, 3)};
    cases[QStringLiteral("expired on the day")] = {
        {issue(c1, gt, QStringLiteral("2026-12-31"))},
        {{s1, c1, gt, QStringLiteral("50"), QStringLiteral("2026-06-30")}},
        tickets(c1, gt, s1, 1, 3)};
    cases[QStringLiteral("outstanding at 0 price")] = {
        {issue(c1, gt, QStringLiteral("2026-01-31"))},
        {{s1, c1, gt, QStringLiteral("0"), {}}},
        tickets(c1, gt, s1, 1, 3)};
    // C1's tickets 11–14 were taken back by A02, while C2's ticket 8 has a NULL taker and stays
    // outstanding. C3's sale carries its own date, which moves its tickets from 2026/05 to
    // 2026/09.
    Case several{{issue(c1, gt, QStringLiteral("2026-05-31")),
                  issue(c2, gt, QStringLiteral("2026-08-31")),
                  issue(c3, cg, QStringLiteral("2026-05-31"), QStringLiteral("折價券"))},
                 {{s1, c1, gt, QStringLiteral("500"), {}},
                  {s1, c2, gt, QStringLiteral("12.5"), {}},
                  {s2, c3, cg, QStringLiteral("30"), QStringLiteral("2026-09-01")}},
                 tickets(c1, gt, s1, 1, 10)};
    several.tickets << tickets(c1, gt, s1, 11, 14, QStringLiteral("A02"))
                    << tickets(c2, gt, s1, 1, 7) << tickets(c2, gt, s1, 8, 8, QStringLiteral("-"))
                    << tickets(c3, cg, s2, 1, 20)
                    // Another type's numbers, and numbers beyond the range, are not the batch's.
                    << tickets(c1, cg, s1, 20, 21) << tickets(c3, cg, s2, 101, 102);
    cases[QStringLiteral("several types and months")] = several;

    for (const QString &kind : {QStringLiteral("sqlite"), QStringLiteral("postgresql")}) {
        for (auto it = cases.cbegin(); it != cases.cend(); ++it)
            QTest::newRow(qPrintable(kind + u' ' + it.key())) << kind << it.value();
    }
}

void TestOutstandingReport::figures()
{
    QFETCH(QString, kind);
    QFETCH(Case, data);
    QString error;
    QVERIFY2(m_dbs->use(kind, &error), qPrintable(error));
    QVERIFY(write(data));

    // The where text matches every batch, and with no stock choice every written batch is reported
    // as of today.
    const OutstandingRunResult result =
        runOutstandingReport(*app().MainConnection, QStringLiteral(" Where  1 = 1 "), false, today);
    QVERIFY2(result.ok, qPrintable(result.error.description));
    QCOMPARE(printed(result.report), printed(countByHand(data)));
}

void TestOutstandingReport::listConditions()
{
    QFETCH(QString, kind);
    QString error;
    QVERIFY2(m_dbs->use(kind, &error), qPrintable(error));
    QVERIFY2(ticketfixture::fillStandard(&error), qPrintable(error));
    app().Calendar = QStringLiteral("YYYY/MM/DD");
    app().DateSep = QStringLiteral("/");

    // The batches of type GT: 10 and 120 sold, 4 and 30 of them taken back; their
    // sales batch S1 is only in TK_H for the first batch, at 500 a ticket.
    QueryConditions gt;
    gt.TKType = QStringLiteral("GT");
    OutstandingRunResult result = runOutstandingReport(*app().MainConnection, buildQueryWhere(gt),
                                                       false, QDate(2026, 12, 31));
    QVERIFY2(result.ok, qPrintable(result.error.description));
    // sold is 130 = 10 + 120, and returned is 34 = 4 + 30, which leaves 96 outstanding. The 120 of
    // the second batch have no sale, so they are outstanding at 0; only the first batch's 6 add
    // 50000 cents each.
    QCOMPARE(result.report.total.sold, 130);
    QCOMPARE(result.report.total.returned, 34);
    QCOMPARE(result.report.total.outstanding, 96);
    QCOMPARE(result.report.withoutSale, 120);
    QCOMPARE(result.report.total.outstandingCents, 6 * 50000);
    QCOMPARE(result.report.total.expired, 0);
    QStringList months;
    for (const OutstandingRow &row : std::as_const(result.report.rows))
        months << row.tkType + u' ' + row.validMonth;
    QCOMPARE(months, QStringList({QStringLiteral("GT 2026/12"), QStringLiteral("GT 2027/01")}));

    // The stock choice and a day later: the first two batches' tickets expired.
    result =
        runOutstandingReport(*app().MainConnection, buildQueryWhere(gt), true, QDate(2027, 1, 1));
    QVERIFY(result.ok);
    QCOMPARE(result.report.total.sold, 130);
    QCOMPARE(result.report.total.expired, 6);
}

void TestOutstandingReport::amounts()
{
    // amountText takes cents. Without the cents flag it prints whole units (123400 gives 1234);
    // with it, two decimals, so 5 gives 0.05 and -250 gives -2.50.
    QCOMPARE(amountText(123400, false), QStringLiteral("1234"));
    QCOMPARE(amountText(123450, true), QStringLiteral("1234.50"));
    QCOMPARE(amountText(5, true), QStringLiteral("0.05"));
    QCOMPARE(amountText(-250, true), QStringLiteral("-2.50"));
    OutstandingReport report;
    report.asOf = QDate(2026, 6, 30);
    report.withoutSale = 3;
    // Joins the cells with '|' and ends the line with ';'.
    QCOMPARE(OutstandingReport::line({QStringLiteral("a"), QStringLiteral("b")}),
             QStringLiteral("a|b;"));
    // The note carries the as-of date in year/month/day form.
    QVERIFY(report.note().contains(QStringLiteral("2026/06/30")));
    QCOMPARE(report.totalCells().first(), QStringLiteral("合計"));
    // The title line has as many '|'-separated titles as exportColumns says.
    QCOMPARE(columnTitles.split(u'|').size(), exportColumns);
}

QTEST_GUILESS_MAIN(TestOutstandingReport)
#include "tst_outstandingreport.moc"
