/*
 * Checks the pieces of the ticket query screen that turn typed search fields into SQL: the Where
 * clause built from a QueryConditions value, the rule that ticket numbers need a ticket type, and
 * the full statement with its optional stock condition. Each test function starts from a fresh
 * application context with a Gregorian slash-separated calendar and single-quoted dates.
 * Individual rows then swap in another calendar or date quote. The expected strings are matched
 * exactly, spaces included, so any change to the clause's spacing shows up here.
 */
#include "base/appcontext.h"
#include "tickets/queryconditions.h"

#include <QTest>

class TestQueryConditions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void where_data();
    void where();
    void needsType_data();
    void needsType();
    void checkQuery();
};

void TestQueryConditions::init()
{
    // Runs before every test function, so a calendar or date quote set by one data row never leaks
    // into the next row.
    resetAppContext();
    app().Calendar = QStringLiteral("YYYY/MM/DD");
    app().DateSep = QStringLiteral("/");
    app().DateQuote = QStringLiteral("'");
}

void TestQueryConditions::where_data()
{
    QTest::addColumn<QString>("calendar");
    QTest::addColumn<QString>("dateQuote");
    QTest::addColumn<QStringList>("fields"); // type, store, date from, date to, first, last
    QTest::addColumn<QString>("expected");

    // Every expected clause starts with " Where  1 = 1 ", so each condition can be appended with "
    // And " whether or not another one came before it.
    const QString gregorian = QStringLiteral("YYYY/MM/DD");
    const QString quote = QStringLiteral("'");
    QTest::newRow("no condition") << gregorian << quote << QStringList(6)
                                  << QStringLiteral(" Where  1 = 1 ");
    // The first number is compared with TKNoE and the last with TKNoB. A batch is therefore kept
    // when its own range overlaps the typed range, not only when it lies inside it.
    QTest::newRow("type and first number")
        << gregorian << quote
        << QStringList{QStringLiteral("A"), {}, {}, {}, QStringLiteral("100"), {}}
        << QStringLiteral(" Where  1 = 1 ") + QStringLiteral(" And tk_c.TKType = ") +
               QStringLiteral("'A'") + QStringLiteral(" And tk_c.TKNoE >= ") +
               QStringLiteral("'100'");
    // The store is trimmed and its single quote is doubled, so " O'K " becomes the literal 'O''K'.
    QTest::newRow("store with a quote")
        << gregorian << quote << QStringList{{}, QStringLiteral(" O'K "), {}, {}, {}, {}}
        << QStringLiteral(" Where  1 = 1  And tk_c.StoreID = 'O''K'");
    // Conditions come out in a fixed order: type, store, from date, to date, first number, last
    // number. Dates are rewritten from 2026/12/01 to 2026-12-01.
    QTest::newRow("every field, in order")
        << gregorian << quote
        << QStringList{QStringLiteral("GT"),         QStringLiteral("A01"),
                       QStringLiteral("2026/12/01"), QStringLiteral("2026/12/31"),
                       QStringLiteral("GT00100"),    QStringLiteral("GT00200")}
        << QStringLiteral(" Where  1 = 1  And tk_c.TKType = 'GT' And tk_c.StoreID = 'A01'"
                          " And tk_c.TKDate >= '2026-12-01' And tk_c.TKDate <= '2026-12-31'"
                          " And tk_c.TKNoE >= 'GT00100' And tk_c.TKNoB <= 'GT00200'");
    // Whitespace-only fields add no condition, so this row yields the same clause as an empty
    // QStringList(6).
    QTest::newRow("blank fields count as empty")
        << gregorian << quote
        << QStringList{QStringLiteral("  "), {}, {}, {}, {}, QStringLiteral(" ")}
        << QStringLiteral(" Where  1 = 1 ");
    // Dates typed in the Republic of China calendar reach the database as
    // Gregorian dates.
    QTest::newRow("republic calendar")
        << QStringLiteral("CC/MM/DD") << quote
        << QStringList{{}, {}, QStringLiteral("99/12/01"), {}, {}, {}}
        << QStringLiteral(" Where  1 = 1  And tk_c.TKDate >= '2010-12-01'");
    // With TO_DATE as the date quote, the date keeps its slashes and is wrapped in a TO_DATE call
    // with a time of midnight and an explicit format string.
    QTest::newRow("oracle dates") << gregorian << QStringLiteral("TO_DATE")
                                  << QStringList{{}, {}, {}, QStringLiteral("2026/12/31"), {}, {}}
                                  << QStringLiteral(
                                         " Where  1 = 1  And tk_c.TKDate <= "
                                         "TO_DATE('2026/12/31 00:00:00','YYYY/MM/DD HH24:MI:SS')");
}

void TestQueryConditions::where()
{
    QFETCH(QString, calendar);
    QFETCH(QString, dateQuote);
    QFETCH(QStringList, fields);
    QFETCH(QString, expected);
    app().Calendar = calendar;
    app().DateQuote = dateQuote;
    // The six fields are passed in the order named in the column comment of where_data.
    const QueryConditions c{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
    QCOMPARE(buildQueryWhere(c), expected);
}

void TestQueryConditions::needsType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<bool>("refused");
    // refused is what needsTicketType returns. A first or last number given without a ticket type
    // is refused.
    QTest::newRow("only the last number")
        << QString() << QString() << QStringLiteral("100") << true;
    QTest::newRow("only the first number") << QString() << QStringLiteral("1") << QString() << true;
    // A type of only spaces counts as no type, so the number is still refused.
    QTest::newRow("blank type") << QStringLiteral(" ") << QStringLiteral("1") << QString() << true;
    QTest::newRow("with a type") << QStringLiteral("A") << QStringLiteral("1") << QString()
                                 << false;
    // A last number of only spaces counts as no number, so no type is needed.
    QTest::newRow("no numbers") << QString() << QString() << QStringLiteral("  ") << false;
}

void TestQueryConditions::needsType()
{
    QFETCH(QString, type);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(bool, refused);
    QueryConditions c;
    c.TKType = type;
    c.TKNoB = first;
    c.TKNoE = last;
    QCOMPARE(needsTicketType(c), refused);
}

void TestQueryConditions::checkQuery()
{
    const QString w = QStringLiteral(" Where  1 = 1  And tk_c.TKType = 'A'");
    // Without the stock flag the clause is only prefixed with the select on TK_C. With the flag,
    // stockCondition() is added after one more " And ".
    QCOMPARE(checkQuerySQL(w, false), QStringLiteral("Select tk_c.csno From TK_C") + w);
    QCOMPARE(checkQuerySQL(w, true), QStringLiteral("Select tk_c.csno From TK_C") + w +
                                         QStringLiteral(" And ") + stockCondition());
    // A close request hands back no condition at all.
    QCOMPARE(addCondition(QString(), QStringLiteral("x = 1")), QStringLiteral(" Where x = 1"));
}

QTEST_GUILESS_MAIN(TestQueryConditions)
#include "tst_queryconditions.moc"
