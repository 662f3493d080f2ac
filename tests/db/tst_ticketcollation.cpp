// TestTicketCollation: ticket and batch numbers compare and sort the same on
// SQLite, on PostgreSQL and on a PostgreSQL database whose own collation is a
// Chinese ICU one; older ticket tables are brought to the same collation.

#include "platform/dbconnection.h"
#include "schema.h"
#include "testdb.h"

#include <QSqlQuery>
#include <QTest>
#include <QUuid>

namespace {

// Sample numbers are picked so that byte order and locale order disagree: upper and lower case,
// leading zeros, numbers that are prefixes of others, '-', '_' and space, full-width Latin and
// ideographs. The first twelve entries also serve as the batch ends that fill writes.
const char *const ticketNumbers[] = {
    "A0001",   "A0002",  "A0010",  "A001",   "A01",      "A1",       "a0001",   "a001",
    "B0001",   "b0001",  "AB001",  "Ab001",  "A-001",    "A_001",    "A 001",   "0001",
    "001",     "1",      "9",      "10",     "Z999",     "z999",     "GT00001", "GTA00001",
    "GT99999", "甲0001", "乙0001", "Ａ0001", "B0000099", "B0000101", "b0000100"};

// The batch numbers differ in length and in whether a dash follows the first eight digits. In byte
// order '-' sorts below every digit, so a dashed number comes before an undashed one that shares
// its first eight characters.
const char *const batchNumbers[] = {"20261201-001",  "20261201-999",  "202612011000",
                                    "20261201-1000", "2026120110000", "20261202-001"};

// Connects to the server's "postgres" database, because a database cannot be dropped from a
// session that is connected to it. initTestCase and cleanupTestCase each open their own admin
// connection.
ConnectionPtr openAdmin()
{
    return db::Connection::open(QStringLiteral("Driver={PostgreSQL Unicode};") +
                                    TestDatabase::postgresServer() +
                                    QStringLiteral(";Database=postgres;"),
                                9, 0, nullptr);
}

// Doubles each single quote and wraps the text in quotes, so it's becomes 'it''s'. The copy is
// needed because QString::replace works in place and text is const.
QString literal(const QString &text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

} // namespace

// Every query runs on three connections over the same data. The SQLite answer is taken as the
// expected one, and both PostgreSQL databases must return the same rows in the same order.
class TestTicketCollation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void ranges_data();
    void ranges();
    void orders_data();
    void orders();
    void icuOrderDiffersWithoutTheColumnCollation();
    void olderTablesGetTheCollation();

private:
    bool fill(db::Connection &conn);
    QStringList column(db::Connection &conn, const QString &sql);

    std::unique_ptr<TestDatabase> m_sqlite;
    std::unique_ptr<TestDatabase> m_pg;
    // Stays empty until initTestCase builds the name; cleanupTestCase drops a database only when
    // it is set.
    QString m_icuName;
    // SQLite, the server's default database, the ICU database.
    std::vector<ConnectionPtr> m_conns;
};

// Stops at the first failed insert, logs the driver's message and returns false, so the QVERIFY in
// initTestCase fails.
bool TestTicketCollation::fill(db::Connection &conn)
{
    ErrInfo err;
    for (const char *no : ticketNumbers) {
        if (!conn.execute(QStringLiteral("INSERT INTO TK_I (TKNo, CSNO, TKType, UStoreID) VALUES "
                                         "(%1, 'X', 'T', '')")
                              .arg(literal(QString::fromUtf8(no))),
                          nullptr, &err)) {
            qWarning("%s", qPrintable(err.description));
            return false;
        }
    }
    // Batch k takes ticketNumbers[2k] and [2k+1] as its ends, so the six batches use entries 0 to
    // 11. The second batch, A0010 to A001, already has its first number above its last in byte
    // order, because A001 is a prefix of A0010.
    int n = 0;
    for (const char *csno : batchNumbers) {
        if (!conn.execute(QStringLiteral("INSERT INTO TK_C (CSNO, TKType, TKNoB, TKNoE, TKCount) "
                                         "VALUES (%1, 'T', %2, %3, 1)")
                              .arg(literal(QString::fromUtf8(csno)),
                                   literal(QString::fromUtf8(ticketNumbers[n])),
                                   literal(QString::fromUtf8(ticketNumbers[n + 1]))),
                          nullptr, &err)) {
            qWarning("%s", qPrintable(err.description));
            return false;
        }
        n += 2;
    }
    return true;
}

// A failed select yields one entry starting with "error: ", so any comparison against a real
// result fails and shows the message. An empty result gives an empty list.
QStringList TestTicketCollation::column(db::Connection &conn, const QString &sql)
{
    QStringList out;
    QSqlQuery q;
    ErrInfo err;
    if (!conn.select(sql, q, &err)) {
        out << QStringLiteral("error: ") + err.description;
        return out;
    }
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// The ICU database is created only after both test databases exist, then given the same schemas
// and checked. All three are filled last, because fill needs the ticket tables.
void TestTicketCollation::initTestCase()
{
    const QStringList schemas{QStringLiteral("system"), QStringLiteral("tickets")};
    m_sqlite = std::make_unique<TestDatabase>(QStringLiteral("sqlite"), schemas);
    QVERIFY2(m_sqlite->isValid(), qPrintable(m_sqlite->error()));
    m_pg = std::make_unique<TestDatabase>(QStringLiteral("postgresql"), schemas);
    QVERIFY2(m_pg->isValid(), qPrintable(m_pg->error()));

    // A database whose own collation sorts by Chinese rules: lower and upper
    // case side by side, ideographs before Latin letters.
    ConnectionPtr admin = openAdmin();
    QVERIFY(admin);
    // The random suffix keeps runs from colliding. The Id128 form has only lowercase hex digits,
    // so the name works unquoted in CREATE and DROP DATABASE.
    m_icuName =
        QStringLiteral("qv310_t_icu_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    ErrInfo err;
    // Copying template0 lets the new database take locale settings different from the default
    // template's. ICU_LOCALE sets the database's default collation.
    QVERIFY2(admin->execute(QStringLiteral("CREATE DATABASE ") + m_icuName +
                                QStringLiteral(" TEMPLATE template0 ENCODING 'UTF8' "
                                               "LOCALE_PROVIDER icu ICU_LOCALE 'zh-Hant-TW' "
                                               "LOCALE 'C.UTF-8'"),
                            nullptr, &err),
             qPrintable(err.description));
    const QString icu = QStringLiteral("Driver={PostgreSQL Unicode};") +
                        TestDatabase::postgresServer() + QStringLiteral(";Database=") + m_icuName +
                        u';';

    m_conns.push_back(db::Connection::open(m_sqlite->connectionString(), 9, 0, nullptr));
    m_conns.push_back(db::Connection::open(m_pg->connectionString(), 9, 0, nullptr));
    m_conns.push_back(db::Connection::open(icu, 9, 0, nullptr));
    for (const ConnectionPtr &conn : m_conns)
        QVERIFY(conn);
    QString error;
    // Only the ICU database is given the schemas here; the other two received the schema names
    // when their TestDatabase was constructed.
    QVERIFY2(schema::apply(*m_conns[2], QStringLiteral("system"), &error), qPrintable(error));
    QVERIFY2(schema::apply(*m_conns[2], QStringLiteral("tickets"), &error), qPrintable(error));
    // Proves the ICU locale took effect; without it, agreement on index 2 would say nothing about
    // columns overriding an ICU default.
    QCOMPARE(column(*m_conns[2], QStringLiteral("SELECT daticulocale FROM pg_database WHERE "
                                                "datname = current_database()")),
             QStringList{QStringLiteral("zh-Hant-TW")});
    for (const ConnectionPtr &conn : m_conns)
        QVERIFY(fill(*conn));
}

// Connections close first. FORCE ends any session still open on the ICU database. The drop's
// result is ignored, and the drop is skipped if no admin connection opens.
void TestTicketCollation::cleanupTestCase()
{
    m_conns.clear();
    if (!m_icuName.isEmpty()) {
        if (ConnectionPtr admin = openAdmin())
            admin->execute(QStringLiteral("DROP DATABASE IF EXISTS ") + m_icuName +
                           QStringLiteral(" WITH (FORCE)"));
    }
    m_pg.reset();
    m_sqlite.reset();
}

void TestTicketCollation::ranges_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // In byte order 'Z' (0x5A) is below 'a' (0x61) and 'A' below 'Ａ', so the ranges Z..a and A..Ａ
    // are non-empty; a case- or width-folding order would change what they hold.
    const char *const rows[][2] = {{"A0001", "A0010"},
                                   {"A", "B"},
                                   {"A0001", "a0001"},
                                   {"0", "A"},
                                   {"a", "b"},
                                   {"B0001", "a0001"},
                                   {"A001", "A01"},
                                   {"1", "9"},
                                   {"GT00001", "GT99999"},
                                   {"Z", "a"},
                                   {"A-001", "A_001"},
                                   {"乙", "甲"},
                                   {"A", "Ａ"},
                                   {"B0000099", "B0000101"},
                                   {"A 001", "A0001"}};
    for (const auto &r : rows)
        QTest::addRow("%s..%s", r[0], r[1]) << QString::fromUtf8(r[0]) << QString::fromUtf8(r[1]);
}

// The sold-count form, the sales-batch form and the overlap form, as the
// screen and the reports write them.
void TestTicketCollation::ranges()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    // %1 always receives first and %2 receives last, even where %2 appears first, because
    // QString::arg replaces the lowest-numbered marker with its first argument. The third form
    // counts batches that overlap the range.
    const QStringList statements{
        QStringLiteral("Select count(*) as TRec from TK_I  Where CSNO = 'X'   and TKNO >= %1   "
                       "and TKNO <= %2   and TKType = 'T'"),
        QStringLiteral(" Select tkno from tk_i  where csno = 'X'   and TKNO >= %1   and TKNO <= "
                       "%2   and TKType = 'T' order by tkno "),
        QStringLiteral("Select count(*) from TK_C Where TKType = 'T' and TKNoB <= %2 and TKNoE >= "
                       "%1"),
        QStringLiteral("Select csno from TK_C Where TKNoB >= %1 and TKNoE <= %2 Order By csno")};
    for (const QString &statement : statements) {
        const QString sql = statement.arg(literal(first), literal(last));
        const QStringList expected = column(*m_conns[0], sql);
        // An empty reference also passes here, since value(0) of an empty list is an empty string;
        // both PostgreSQL databases must then be empty too.
        QVERIFY(!expected.value(0).startsWith(QLatin1String("error")));
        QCOMPARE(column(*m_conns[1], sql), expected);
        QCOMPARE(column(*m_conns[2], sql), expected);
    }
}

void TestTicketCollation::orders_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("tickets") << QStringLiteral("Select tkno from tk_i order by tkno");
    QTest::newRow("batches") << QStringLiteral("Select csno from TK_C Order By csno");
    QTest::newRow("first numbers") << QStringLiteral("Select TKNoB from TK_C Order By TKNoB");
    QTest::newRow("joined") << QStringLiteral(
        "Select c.csno from TK_C c join TK_I i on i.TKNo >= c.TKNoB and "
        "i.TKNo <= c.TKNoE Order By c.csno, i.tkno");
}

void TestTicketCollation::orders()
{
    QFETCH(QString, sql);
    const QStringList expected = column(*m_conns[0], sql);
    // With fewer than two rows every ordering agrees, so nothing about order would be tested.
    QVERIFY(expected.size() > 1);
    QCOMPARE(column(*m_conns[1], sql), expected);
    QCOMPARE(column(*m_conns[2], sql), expected);
}

// Without the columns' own collation the ICU database would answer
// differently: the agreement above comes from the schema.
void TestTicketCollation::icuOrderDiffersWithoutTheColumnCollation()
{
    // An empty %1 keeps the column's collation, while COLLATE "default" switches to the ICU
    // database default. In the count query, the clause on 'A0001' governs only the first
    // comparison.
    const QString order = QStringLiteral("Select tkno from tk_i order by tkno%1");
    const QString count =
        QStringLiteral("Select count(*) from TK_I Where TKNO >= 'A0001'%1 and TKNO <= 'a0001'");
    for (const QString &sql : {order, count}) {
        const QStringList bytewise = column(*m_conns[0], sql.arg(QString()));
        QVERIFY(!bytewise.value(0).startsWith(QLatin1String("error")));
        QCOMPARE(column(*m_conns[2], sql.arg(QString())), bytewise);
        // Matching SQLite without the clause and differing with it shows that the agreement comes
        // from the column collation.
        QVERIFY(column(*m_conns[2], sql.arg(QStringLiteral(" COLLATE \"default\""))) != bytewise);
    }
}

void TestTicketCollation::olderTablesGetTheCollation()
{
    TestDatabase database(QStringLiteral("postgresql"));
    QVERIFY2(database.isValid(), qPrintable(database.error()));
    ConnectionPtr conn = db::Connection::open(database.connectionString(), 9, 0, nullptr);
    QVERIFY(conn);
    QVERIFY(conn->execute(QStringLiteral("SET client_min_messages = warning")));
    // The ticket tables as the first set-up made them, with a sold ticket.
    QString script = schema::scriptText(schema::Kind::PostgreSQL, QStringLiteral("tickets"));
    // Without the clause the columns take the database default, so the later apply has to change
    // them in place.
    script.replace(QStringLiteral(" COLLATE \"C\""), QString());
    for (const QString &statement : schema::statementsOf(script)) {
        if (!statement.startsWith(QLatin1String("DO")))
            QVERIFY(conn->execute(statement));
    }
    QVERIFY(conn->execute(
        QStringLiteral("INSERT INTO TK_I (TKNo, CSNO, TKType) VALUES ('A0001', 'X', 'T')")));
    // information_schema returns lowercase names, because unquoted identifiers are folded to lower
    // case.
    const QString collations = QStringLiteral(
        "SELECT table_name || '.' || column_name FROM information_schema.columns WHERE "
        "table_schema = current_schema() AND collation_name = 'C' ORDER BY 1");
    QVERIFY(column(*conn, collations).isEmpty());

    QString error;
    // The apply must convert existing columns while keeping both the row and the three named
    // indexes.
    QVERIFY2(schema::apply(*conn, QStringLiteral("tickets"), &error), qPrintable(error));
    QCOMPARE(column(*conn, collations),
             QStringList({QStringLiteral("tk_c.csno"), QStringLiteral("tk_c.tknob"),
                          QStringLiteral("tk_c.tknoe"), QStringLiteral("tk_h.csno"),
                          QStringLiteral("tk_h.tknob"), QStringLiteral("tk_h.tknoe"),
                          QStringLiteral("tk_i.csno"), QStringLiteral("tk_i.tkno")}));
    QCOMPARE(column(*conn, QStringLiteral("SELECT TKNo FROM TK_I")),
             QStringList{QStringLiteral("A0001")});
    QCOMPARE(column(*conn, QStringLiteral("SELECT count(*) FROM pg_indexes WHERE indexname IN "
                                          "('tk_i_csno', 'tk_i_tkno', 'tk_c_range')")),
             QStringList{QStringLiteral("3")});
    // Running the set-up again changes nothing.
    QVERIFY2(schema::apply(*conn, QStringLiteral("tickets"), &error), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestTicketCollation)
#include "tst_ticketcollation.moc"
