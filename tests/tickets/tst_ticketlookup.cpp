// Tests of the ticket number look-up without a window: the batches, sales batch, ticket and
// state it finds, and the plans of its statements, on SQLite and PostgreSQL.
#include "base/appcontext.h"
#include "platform/dbconnection.h"
#include "ticketdb.h"
#include "ticketfixture.h"
#include "tickets/ticketlookup.h"

#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

// Every "?" of a statement replaced by the next literal, for EXPLAIN.
QString withLiterals(QString sql, const QStringList &literals)
{
    // Each pass replaces the first "?" still left, so the literals fill the placeholders from left
    // to right. For example, {n, n, 7, 7} turns the first two "?" into 'GT00050' and the next two
    // into 7.
    for (const QString &literal : literals)
        sql.replace(sql.indexOf(u'?'), 1, literal);
    return sql;
}

// Returns the plan of the statement as one text line per step, read from the main connection. On
// failure it returns a single line containing "failed", which plans() checks for.
QStringList planOf(const QString &kind, const QString &sql)
{
    QStringList lines;
    QSqlQuery q;
    // Any kind other than "sqlite" is treated as PostgreSQL.
    const bool sqlite = kind == QLatin1String("sqlite");
    const QString explain =
        sqlite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ");
    db::Connection &conn = *app().MainConnection;
    // On tables this small the server would rather read them whole; asked
    // not to, it still does when no index serves. Set for the one
    // transaction, as a pooler may hand the next one to another session.
    db::Transaction transaction(conn);
    // Only on PostgreSQL does it begin the transaction and set the option. If either step fails,
    // it returns the "SET failed" line.
    if (!sqlite &&
        (!transaction.begin() || !conn.execute(QStringLiteral("SET LOCAL enable_seqscan = off"))))
        return {QStringLiteral("SET failed")};
    if (!conn.select(explain + sql, q))
        return {QStringLiteral("EXPLAIN failed")};
    // SQLite's EXPLAIN QUERY PLAN rows carry the step text in their fourth column. PostgreSQL's
    // EXPLAIN returns one text column per plan line.
    const int column = sqlite ? 3 : 0;
    while (q.next())
        lines << q.value(column).toString();
    // q was declared before the transaction, so it would be destroyed after it. Clearing it here
    // ends the statement while the transaction is still open.
    q = QSqlQuery();
    return lines;
}

} // namespace

class TestTicketLookup : public QObject
{
    Q_OBJECT

private slots:
    // Stops at once unless a PostgreSQL server is configured. It then builds the TicketDatabases
    // that every row of both tests uses.
    void initTestCase();

    void lookup_data();
    void lookup();
    void plans_data() { addDatabaseKindRows(); }
    void plans();

private:
    // Created once in initTestCase and kept for all rows. lookup() writes through its
    // database(kind) and reads its platform's error log.
    std::unique_ptr<TicketDatabases> m_dbs;
};

void TestTicketLookup::initTestCase()
{
    QVERIFY2(!TestDatabase::postgresServer().isEmpty(),
             "QV310_TEST_PG is not set: run the tests through scripts/test");
    m_dbs = std::make_unique<TicketDatabases>();
}

// Every case is added once per kind and named "kind: case". Each row carries the number and type
// as typed, the day to judge validity by, and the expected results.
void TestTicketLookup::lookup_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QDate>("today");
    // Per batch holding the number: batch number and state.
    QTest::addColumn<QStringList>("batches");
    // Of the first batch: sales batch and customer; the single ticket's
    // selling store, taking-back store, deletion mark and remark.
    QTest::addColumn<QString>("sale");
    // The ticket's four fields joined by "|", or empty when no ticket is found. "A01||D|補發" means
    // selling store A01, no taking-back store, deletion mark D and that remark.
    QTest::addColumn<QString>("ticket");

    const QDate feb(2026, 2, 1);
    const QString none;
    for (const char *kind : {"sqlite", "postgresql"}) {
        const QString k = QString::fromLatin1(kind);
        // The lambda captures kind and k by reference, so each row it adds carries the kind of the
        // current loop pass.
        const auto row = [&](const char *name, const char *number, const char *type, QDate today,
                             const QStringList &batches, const QString &sale,
                             const QString &ticket) {
            QTest::addRow("%s: %s", kind, name)
                << k << QString::fromUtf8(number) << QString::fromUtf8(type) << today << batches
                << sale << ticket;
        };
        row("in stock", "GT00050", "GT", feb, {QStringLiteral("20260101-001 庫存")}, none, none);
        row("sold", "GT00006", "", feb, {QStringLiteral("20260101-001 已售出")},
            QStringLiteral("S1 王小明"), QStringLiteral("A01|||"));
        row("sold, no taking-back store", "GT00005", "", feb,
            {QStringLiteral("20260101-001 已售出")}, QStringLiteral("S1 王小明"),
            QStringLiteral("A01|||"));
        // The blanks and lower case in both number and type must not matter. lookup() expects
        // found.number to be " gt00002 " trimmed and upper-cased, that is "GT00002".
        row("taken back, typed in lower case with blanks", " gt00002 ", " gt ", feb,
            {QStringLiteral("20260101-001 已回收")}, QStringLiteral("S1 王小明"),
            QStringLiteral("A01|B01||"));
        row("deletion mark", "GT00007", "", feb, {QStringLiteral("20260101-001 已售出")},
            QStringLiteral("S1 王小明"), QStringLiteral("A01||D|補發"));
        // The batch itself still shows as in stock, yet a sales batch is expected for the number,
        // with no single ticket.
        row("sales batch sticking out of the issue batch", "GT00097", "", feb,
            {QStringLiteral("20260101-001 庫存")}, QStringLiteral("S2 林美華"), none);
        row("sold under another type", "GT00101", "", feb, {QStringLiteral("20260101-002 庫存")},
            none, none);
        // When no batch holds the number, the list is empty and lookup() checks only the overall
        // state text.
        row("outside every batch, sold all the same", "GT00301", "", feb, {}, none, none);
        // "001" is compared as text with ranges that are longer, so no batch matches it.
        row("within a range as a text, of another length", "001", "", feb, {}, none, none);
        // Without a type, both batches holding GT00050 are listed in this order. With "CG" only
        // the second one remains.
        row("held by two types, no type given", "GT00050", "", feb,
            {QStringLiteral("20260101-001 庫存"), QStringLiteral("20260106-001 庫存")}, none, none);
        row("held by two types, one given", "GT00050", "CG", feb,
            {QStringLiteral("20260106-001 庫存")}, none, none);
        row("type that holds nothing", "GT00050", "MV", feb, {}, none, none);
        // On 2026-04-01 the batch shows as expired. On 2026-03-31 (the row further down) it does
        // not, so the validity date itself still counts as valid.
        row("sold and expired", "MV0150", "", QDate(2026, 4, 1),
            {QStringLiteral("20260103-002 已售出 已過期")}, none, QStringLiteral("A01|||"));
        row("in stock and expired", "MV0200", "", QDate(2026, 4, 1),
            {QStringLiteral("20260103-002 庫存 已過期")}, none, none);
        row("on its validity date", "MV0200", "", QDate(2026, 3, 31),
            {QStringLiteral("20260103-002 庫存")}, none, none);
        // Quotes in both number and type must reach the statements as plain values. The row
        // expects no batch, and therefore the not-issued state.
        row("apostrophes", "GT'00001' OR '1'='1", "G'T", feb, {}, none, none);
    }
}

void TestTicketLookup::lookup()
{
    QFETCH(QString, kind);
    QFETCH(QString, number);
    QFETCH(QString, type);
    QFETCH(QDate, today);
    QFETCH(QStringList, batches);
    QFETCH(QString, sale);
    QFETCH(QString, ticket);

    USE_DATABASE(*m_dbs, kind);
    QString error;
    // The look-up data is refilled for each row, so the write to TK_C by an earlier row does not
    // carry over.
    QVERIFY2(ticketfixture::fillLookup(&error), qPrintable(error));

    // The statements run once for another number first, as the window runs
    // them again for each number typed.
    TicketLookupStatements statements(*app().MainConnection);
    TicketLookup found;
    ErrInfo err;
    // The result of this first look-up is overwritten by the second. A lookup that kept earlier
    // batches in found would make the list comparison below fail.
    QVERIFY2(statements.lookup(QStringLiteral("GT00002"), type, today, found, &err),
             qPrintable(err.description));
    QVERIFY2(statements.lookup(number, type, today, found, &err), qPrintable(err.description));
    // Between look-ups the statements hold no lock: another workstation writes.
    QVERIFY(m_dbs->database(kind).execute(QStringLiteral("UPDATE TK_C SET UpdDate = NULL")));
    QCOMPARE(found.number, number.trimmed().toUpper());
    QStringList shown;
    // Each batch shows as its CSNO, a blank and its state text, for example "20260101-001 庫存".
    for (const LookupBatch &b : std::as_const(found.batches))
        shown << b.CSNO + u' ' + b.stateText();
    QCOMPARE(shown, batches);
    if (batches.isEmpty()) {
        QCOMPARE(found.stateText(), QStringLiteral("未發行"));
        return;
    }
    // Only the first batch's sales batch and ticket are compared, even when two batches are
    // listed.
    const LookupBatch &first = found.batches.first();
    QCOMPARE(first.sale ? first.sale->TKBatch + u' ' + first.sale->TKCust : QString(), sale);
    const QString shownTicket = first.ticket
                                    ? QStringList{first.ticket->StoreID, first.ticket->UStoreID,
                                                  first.ticket->DelMark, first.ticket->TKRemark}
                                          .join(u'|')
                                    : QString();
    QCOMPARE(shownTicket, ticket);
    // Every ticket the fixture provides for these numbers was sold on 2026-01-10.
    if (first.ticket)
        QCOMPARE(first.ticket->TKDateS.toDate(), QDate(2026, 1, 10));
    // A look-up that succeeds must also have written nothing to the platform's error log.
    QVERIFY(m_dbs->platform.errorLog().isEmpty());
}

// Each statement finds its rows through an index, whatever the size of the
// tables: no step reads a whole ticket table.
void TestTicketLookup::plans()
{
    QFETCH(QString, kind);
    USE_DATABASE(*m_dbs, kind);
    // The number is passed as an SQL literal, quotes included.
    const QString n = QStringLiteral("'GT00050'");
    // batchLookupSQL(true) takes the type before the number. The sales look-up takes a CSNO and a
    // type before the same four values, and the ticket look-up takes CSNO, type and number.
    const QStringList statements{
        withLiterals(batchLookupSQL(false), {n, n, QStringLiteral("7"), QStringLiteral("7")}),
        withLiterals(batchLookupSQL(true),
                     {QStringLiteral("'GT'"), n, n, QStringLiteral("7"), QStringLiteral("7")}),
        withLiterals(saleLookupSQL(), {QStringLiteral("'20260101-001'"), QStringLiteral("'GT'"), n,
                                       n, QStringLiteral("7"), QStringLiteral("7")}),
        withLiterals(ticketLookupSQL(),
                     {QStringLiteral("'20260101-001'"), QStringLiteral("'GT'"), n}),
    };
    const bool postgres = kind == QLatin1String("postgresql");
    for (const QString &sql : statements) {
        const QStringList plan = planOf(kind, sql);
        const QString text = plan.join(u'\n');
        // An empty plan or a "failed" line fails the row, with the statement shown.
        QVERIFY2(!plan.isEmpty() && !text.contains(QLatin1String("failed")), qPrintable(sql));
        for (const QString &line : plan) {
            const QString step = line.trimmed();
            // On PostgreSQL, any sequential scan of a tk_ table counts, the names being folded to
            // lower case. On SQLite, any step starting with "SCAN " counts, except scans of types
            // or of a constant row.
            const bool wholeTable = postgres
                                        ? step.contains(QLatin1String("Seq Scan on tk_"))
                                        : step.startsWith(QLatin1String("SCAN ")) &&
                                              !step.startsWith(QLatin1String("SCAN types")) &&
                                              !step.startsWith(QLatin1String("SCAN CONSTANT ROW"));
            QVERIFY2(!wholeTable, qPrintable(text + QStringLiteral("\n") + sql));
        }
    }
}

// Runs the tests under a QCoreApplication, with no window system.
QTEST_GUILESS_MAIN(TestTicketLookup)
#include "tst_ticketlookup.moc"
