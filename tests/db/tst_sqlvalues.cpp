// Tests of QuotText, QuotDate, dateAddSep, DBDateSave, DBDateDisp, and of text literals and
// values reaching SQLite, PostgreSQL and PostgreSQL with standard_conforming_strings off.
#include "base/appcontext.h"
#include "db/connection.h"
#include "db/sqlvalues.h"
#include "platform/dbconnection.h"
#include "scriptedplatform.h"
#include "testdb.h"

#include <QSqlQuery>
#include <QTest>

#include <map>
#include <memory>

// Quoting, substitution and date rows need no database; roundTrip writes and reads through a real
// connection per kind, reusing each database across its rows.
class TestSqlValues : public QObject
{
    Q_OBJECT

private slots:
    // Releases every cached database once all tests have run.
    void cleanupTestCase();

    void quotText_data();
    void quotText();
    void textLiteralForms_data();
    void textLiteralForms();
    void withValues_data();
    void withValues();
    void roundTrip_data();
    void roundTrip();
    void quotDate_data();
    void quotDate();
    void dateAddSep_data();
    void dateAddSep();
    void dbDateSave_data();
    void dbDateSave();
    void dbDateDisp_data();
    void dbDateDisp();

private:
    // One database per kind for the whole class: creating a PostgreSQL
    // database costs far more than a row.
    TestDatabase &database(const QString &kind);
    // Keyed by kind and filled on first use through database().
    std::map<QString, std::unique_ptr<TestDatabase>> m_databases;
};

void TestSqlValues::cleanupTestCase()
{
    m_databases.clear();
}

TestDatabase &TestSqlValues::database(const QString &kind)
{
    // operator[] inserts an empty pointer for a new kind, which the check then fills; later calls
    // return the same database.
    auto &slot = m_databases[kind];
    if (!slot)
        slot = std::make_unique<TestDatabase>(kind);
    return *slot;
}

void TestSqlValues::quotText_data()
{
    // QuotText trims, doubles each apostrophe and wraps the result, so " O'Neil " becomes
    // 'O''Neil'; a null or all-blank value gives '' and a number is quoted as its text.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("apostrophe and blanks")
        << QVariant(QStringLiteral(" O'Neil ")) << QStringLiteral("'O''Neil'");
    QTest::newRow("null") << QVariant() << QStringLiteral("''");
    QTest::newRow("number") << QVariant(42) << QStringLiteral("'42'");
    QTest::newRow("chinese") << QVariant(QStringLiteral("禮券 '特價'"))
                             << QStringLiteral("'禮券 ''特價'''");
    QTest::newRow("only blanks") << QVariant(QStringLiteral("   ")) << QStringLiteral("''");
}

void TestSqlValues::quotText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(QuotText(value), expected);
    // Only string rows also go through the QString overload, which must agree with the QVariant
    // one.
    if (value.typeId() == QMetaType::QString)
        QCOMPARE(QuotText(value.toString()), expected);
}

void TestSqlValues::textLiteralForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("escape");
    // The plain form only doubles apostrophes, while PostgresEscape also doubles each backslash
    // and adds E, so C:\tk becomes E'C:\\tk'.
    QTest::newRow("apostrophe") << "O'Neil"
                                << "'O''Neil'"
                                << "E'O''Neil'";
    QTest::newRow("backslash") << "C:\\tk"
                               << "'C:\\tk'"
                               << "E'C:\\\\tk'";
    // A backslash before an apostrophe splits the forms most: plain gives '\''' and the escape
    // form gives E'\\'''.
    QTest::newRow("backslash apostrophe") << "\\'"
                                          << "'\\'''"
                                          << "E'\\\\'''";
    QTest::newRow("trailing backslash") << "ab\\"
                                        << "'ab\\'"
                                        << "E'ab\\\\'";
    QTest::newRow("empty") << ""
                           << "''"
                           << "E''";
    QTest::newRow("chinese") << QStringLiteral("禮券") << QStringLiteral("'禮券'")
                             << QStringLiteral("E'禮券'");
}

void TestSqlValues::textLiteralForms()
{
    QFETCH(QString, text);
    QFETCH(QString, plain);
    QFETCH(QString, escape);
    QCOMPARE(db::textLiteral(text, db::TextQuoting::Plain), plain);
    QCOMPARE(db::textLiteral(text, db::TextQuoting::PostgresEscape), escape);
    // QuotText trims first, and writes the form of MainConnection's server.
    ScriptedPlatform platform;
    const QString padded = QStringLiteral("  ") + text + QStringLiteral(" ");
    QCOMPARE(QuotText(padded), plain);
    // After switching TextQuote both overloads give the E form, and an explicit quoting argument
    // overrides the setting.
    app().TextQuote = db::TextQuoting::PostgresEscape;
    QCOMPARE(QuotText(padded), escape);
    QCOMPARE(QuotText(QVariant(padded)), escape);
    QCOMPARE(QuotText(padded, db::TextQuoting::Plain), plain);
}

void TestSqlValues::withValues_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("expected"); // empty: refused
    // Only marks outside quoted text, quoted names and comments are replaced: the first takes 1
    // and the last takes the text, which gets the E form because PostgresEscape is passed.
    QTest::newRow("marks in literals, names and comments stay")
        << "SELECT ?, '?''?', E'\\'?', \"a?\"\"b\", x -- ?\n, /* ? */ ?"
        << QVariantList{1, QStringLiteral("it's \\")}
        << "SELECT 1, '?''?', E'\\'?', \"a?\"\"b\", x -- ?\n, /* ? */ E'it''s \\\\'";
    // Dollar-quoted bodies, tagged or not, are skipped whole, while a$1 is read as an ordinary
    // name.
    QTest::newRow("dollar quotes") << "SELECT $$?$$, $t$ ' ? $t$, a$1, ?" << QVariantList{7}
                                   << "SELECT $$?$$, $t$ ' ? $t$, a$1, 7";
    // Null becomes NULL and a bool becomes TRUE; dates and date-times become quoted text, the
    // latter with milliseconds.
    QTest::newRow("kinds of values")
        << "VALUES (?, ?, ?, ?, ?, ?)"
        << QVariantList{QVariant(),
                        qint64(-12),
                        1.5,
                        true,
                        QDate(2024, 3, 5),
                        QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))}
        << "VALUES (NULL, -12, 1.5, TRUE, E'2024-03-05', E'2024-03-05 14:07:09.000')";
    // A mark inside a substituted value is not taken as a further mark.
    QTest::newRow("a value with a mark")
        << "SELECT ?, ?" << QVariantList{QStringLiteral("?"), 2} << "SELECT E'?', 2";
    // Too few or too many values both give empty text with ok false.
    QTest::newRow("too few values") << "SELECT ?, ?" << QVariantList{1} << "";
    QTest::newRow("too many values") << "SELECT ?" << QVariantList{1, 2} << "";
}

void TestSqlValues::withValues()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    QFETCH(QString, expected);
    bool ok = false;
    QCOMPARE(db::withValues(sql, values, db::TextQuoting::PostgresEscape, &ok), expected);
    // ok must be true exactly when a statement came back.
    QCOMPARE(ok, !expected.isEmpty());
}

void TestSqlValues::roundTrip_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("odbc");
    QTest::addColumn<QString>("text");
    // Texts that plain quoting alone could mishandle: apostrophes, backslashes,
    // backslash-apostrophe pairs that end a literal early in one of the two forms, escape
    // sequences, marks, dollar quotes and characters beyond the Basic Multilingual Plane.
    const struct
    {
        const char *name;
        QString text;
    } texts[] = {
        {"apostrophes", QStringLiteral("O'Neil's 'x'")},
        {"backslashes", QStringLiteral("C:\\tk\\new\\")},
        {"backslash apostrophe", QStringLiteral("\\'")},
        {"two backslashes apostrophe", QStringLiteral("\\\\'")},
        {"a backslash alone", QStringLiteral("\\")},
        {"trailing backslash", QStringLiteral("ends in a backslash\\")},
        {"remark attack", QStringLiteral("\\', now()); DELETE FROM xxPARAM; --")},
        {"condition attack", QStringLiteral("\\'; DELETE FROM xxPARAM; --")},
        {"doubled-apostrophe attack", QStringLiteral("x'; DELETE FROM xxPARAM; --")},
        {"escape sequences", QStringLiteral("\\101\\x41\\u0041\\n\\t")},
        {"quotes, marks and escapes", QStringLiteral("E'\\\\' '' \"?\" ? {fn user()} $$ $q$ %_")},
        {"unicode", QStringLiteral("票券 𠮷𪚥 😀 café")},
        {"padded", QStringLiteral("  \\ padded \\  ")},
        {"line break and tab", QStringLiteral("line\nbreak\ttab")},
    };
    // PostgresEscapesKind is the PostgreSQL database with standard_conforming_strings off, where
    // backslashes in ordinary literals act as escapes.
    const struct
    {
        const char *name;
        QString kind;
        bool odbc;
    } kinds[] = {
        {"sqlite", QStringLiteral("sqlite"), false},
        {"postgresql", QStringLiteral("postgresql"), false},
        {"postgresql-scs-off", PostgresEscapesKind, false},
        // ODBC sources are all "PG_SQL"; only a real PostgreSQL gets the E form.
        {"odbc sqlite", QStringLiteral("sqlite"), true},
        {"odbc postgresql-scs-off", PostgresEscapesKind, true},
    };
    // Rows are every kind crossed with every text, named kind: text.
    for (const auto &k : kinds) {
        for (const auto &t : texts) {
            // The SQLite ODBC driver takes statements in a single-byte code
            // page; what it does to other characters is not ours to test.
            if (k.odbc && k.kind == QLatin1String("sqlite") && qstrcmp(t.name, "unicode") == 0)
                continue;
            QTest::addRow("%s: %s", k.name, t.name) << k.kind << k.odbc << t.text;
        }
    }
}

void TestSqlValues::roundTrip()
{
    QFETCH(QString, kind);
    QFETCH(bool, odbc);
    QFETCH(QString, text);
    ScriptedPlatform platform;
    TestDatabase &db = database(kind);
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    // An ODBC row reaches the same database through the ODBC form of its connection string.
    const QString cs = odbc ? db.odbcConnectionString() : db.connectionString();
    // ConnectADO replaces MainConnection, and SetDBType then sets DatabaseKind, checked just
    // below, and TextQuote, checked at the end.
    QVERIFY2(ConnectADO(cs, app().MainConnection), qPrintable(platform.errorLog()));
    SetDBType(app().MainConnection.get(), cs);
    db::Connection &conn = *app().MainConnection;
    // The expected driver is QODBC for any ODBC row, and otherwise QPSQL or QSQLITE according to
    // the server.
    QCOMPARE(conn.driverName(), odbc              ? QStringLiteral("QODBC")
                                : db.isPostgres() ? QStringLiteral("QPSQL")
                                                  : QStringLiteral("QSQLITE"));
    QCOMPARE(app().DatabaseKind,
             odbc || db.isPostgres() ? QStringLiteral("PG_SQL") : QStringLiteral("SQLITE"));
    // Confirms each PostgreSQL kind really has the standard_conforming_strings setting it stands
    // for.
    if (db.isPostgres()) {
        QSqlQuery q;
        QVERIFY(conn.select(QStringLiteral("SHOW standard_conforming_strings"), q) && q.next());
        QCOMPARE(q.value(0).toString(),
                 kind == PostgresEscapesKind ? QStringLiteral("off") : QStringLiteral("on"));
    }

    // The database is shared by every row of the class, so the table is emptied first; the keep
    // row then shows that no text removed other rows.
    QVERIFY(conn.execute(QStringLiteral("DELETE FROM xxPARAM")));
    QVERIFY(conn.execute(
        QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES ('keep', 'kept')")));

    // Written into the statement by QuotText.
    int rows = 0;
    ErrInfo err;
    // The same quoted literal goes into the insert and the WHERE clause; exactly one row must
    // match, holding the trimmed text.
    QVERIFY2(conn.execute(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES "
                                         "('quoted', ") +
                              QuotText(text) + u')',
                          &rows, &err),
             qPrintable(err.description));
    QCOMPARE(rows, 1);
    QSqlQuery q;
    QVERIFY(
        conn.select(QStringLiteral("SELECT ParamID, ParamValue FROM xxPARAM WHERE ParamValue = ") +
                        QuotText(text),
                    q));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("quoted"));
    QCOMPARE(q.value(1).toString(), text.trimmed());
    QVERIFY(!q.next());

    // Bound, or written in by the connection: as it stands, untrimmed.
    QVERIFY2(conn.execute(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES (?, ?)"),
                          {QStringLiteral("bound"), text}, &rows, &err),
             qPrintable(err.description));
    QCOMPARE(rows, 1);
    QVERIFY(conn.select(QStringLiteral("SELECT ParamValue FROM xxPARAM WHERE ParamID = ? AND "
                                       "ParamValue = ?"),
                        {QStringLiteral("bound"), text}, q));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), text);
    // The query is reset so its result set is released before the next statement.
    q = QSqlQuery();

    QVERIFY(conn.select(QStringLiteral("SELECT ParamID FROM xxPARAM ORDER BY ParamID"), q));
    QStringList ids;
    while (q.next())
        ids << q.value(0).toString();
    // Exactly these three ids, in order, show that no text deleted rows or added extra ones.
    QCOMPARE(ids, (QStringList{QStringLiteral("bound"), QStringLiteral("keep"),
                               QStringLiteral("quoted")}));
    q = QSqlQuery();
    // The E form where the server is PostgreSQL, however it is reached.
    QCOMPARE(app().TextQuote,
             db.isPostgres() ? db::TextQuoting::PostgresEscape : db::TextQuoting::Plain);
    // MainConnection is dropped so the next row connects afresh with its own connection string.
    app().MainConnection.reset();
}

void TestSqlValues::quotDate_data()
{
    QTest::addColumn<QString>("dateQuote");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    // DateQuote picks the form. With apostrophes a midnight time is dropped and the date uses
    // dashes. With # the date uses slashes and always carries the time. With TO_DATE the text is
    // wrapped with its format mask.
    const QDateTime midnight(QDate(2024, 3, 5), QTime(0, 0));
    const QDateTime afternoon(QDate(2024, 3, 5), QTime(14, 7, 9));
    QTest::newRow("apostrophe midnight") << "'" << QVariant(midnight) << "'2024-03-05'";
    QTest::newRow("apostrophe time") << "'" << QVariant(afternoon) << "'2024-03-05 14:07:09'";
    QTest::newRow("apostrophe date value") << "'" << QVariant(QDate(2024, 3, 5)) << "'2024-03-05'";
    // Slashed text is parsed as a date as well.
    QTest::newRow("apostrophe text")
        << "'" << QVariant(QStringLiteral("2024/03/05")) << "'2024-03-05'";
    QTest::newRow("hash midnight") << "#" << QVariant(midnight) << "#2024/03/05 00:00:00#";
    QTest::newRow("hash time") << "#" << QVariant(afternoon) << "#2024/03/05 14:07:09#";
    QTest::newRow("oracle") << "TO_DATE" << QVariant(afternoon)
                            << "TO_DATE('2024/03/05 14:07:09','YYYY/MM/DD HH24:MI:SS')";
    // Empty text, unparsable text, an impossible day such as 30 February and null all give
    // unquoted NULL.
    QTest::newRow("empty text") << "'" << QVariant(QString()) << "NULL";
    QTest::newRow("not a date") << "'" << QVariant(QStringLiteral("abc")) << "NULL";
    QTest::newRow("invalid day") << "'" << QVariant(QStringLiteral("2024/02/30")) << "NULL";
    QTest::newRow("null") << "'" << QVariant() << "NULL";
}

void TestSqlValues::quotDate()
{
    QFETCH(QString, dateQuote);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    ScriptedPlatform platform;
    app().DateQuote = dateQuote;
    QCOMPARE(QuotDate(value), expected);
}

void TestSqlValues::dateAddSep_data()
{
    QTest::addColumn<QString>("sep");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Six or eight digits are split as 2+2+2 or 4+2+2 around DateSep, already separated text stays
    // as it is, and the other lengths shown give empty text.
    QTest::newRow("six digits") << "/"
                                << "980501"
                                << "98/05/01";
    QTest::newRow("eight digits") << "/"
                                  << "20240305"
                                  << "2024/03/05";
    QTest::newRow("dash separator") << "-"
                                    << "20240305"
                                    << "2024-03-05";
    QTest::newRow("already separated") << "/"
                                       << "2024/03/05"
                                       << "2024/03/05";
    QTest::newRow("seven characters") << "/"
                                      << "2024035"
                                      << "";
    QTest::newRow("empty") << "/"
                           << ""
                           << "";
}

void TestSqlValues::dateAddSep()
{
    QFETCH(QString, sep);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    ScriptedPlatform platform;
    app().DateSep = sep;
    QCOMPARE(::dateAddSep(text), expected);
}

void TestSqlValues::dbDateSave_data()
{
    QTest::addColumn<QString>("calendar");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // CC/MM/DD counts years from the ROC era, so year 98 plus 1911 gives 2009/05/01; an impossible
    // day gives empty text.
    QTest::newRow("roc") << "CC/MM/DD"
                         << "98/05/01"
                         << "2009/05/01";
    QTest::newRow("roc invalid day") << "CC/MM/DD"
                                     << "98/02/30"
                                     << "";
    // Saving accepts only the two-digit era year, so 113/03/05 fails even though DBDateDisp writes
    // 113.
    QTest::newRow("roc wrong length") << "CC/MM/DD"
                                      << "113/03/05"
                                      << "";
    // Gregorian input must be zero-padded, made of digits, and a real date, so 2024/02/29 passes
    // while 2023/02/29 and month 13 fail.
    QTest::newRow("gregorian") << "YYYY/MM/DD"
                               << "2024/03/05"
                               << "2024/03/05";
    QTest::newRow("gregorian short") << "YYYY/MM/DD"
                                     << "2024/3/5"
                                     << "";
    QTest::newRow("gregorian leap day") << "YYYY/MM/DD"
                                        << "2024/02/29"
                                        << "2024/02/29";
    QTest::newRow("gregorian no leap") << "YYYY/MM/DD"
                                       << "2023/02/29"
                                       << "";
    QTest::newRow("gregorian month 13") << "YYYY/MM/DD"
                                        << "2024/13/01"
                                        << "";
    QTest::newRow("gregorian not digits") << "YYYY/MM/DD"
                                          << "abcd/ef/gh"
                                          << "";
    // A dash calendar, in either letter case, keeps its dashes in the saved text.
    QTest::newRow("dashes keep separators") << "yyyy-MM-dd"
                                            << "2024-03-05"
                                            << "2024-03-05";
    QTest::newRow("dashes upper") << "YYYY-MM-DD"
                                  << "2024-03-05"
                                  << "2024-03-05";
    // A two-digit year is read as 20xx, so 24 becomes 2024; April 31 still fails.
    QTest::newRow("two-digit year") << "YY/MM/DD"
                                    << "24/03/05"
                                    << "2024/03/05";
    QTest::newRow("two-digit year invalid") << "YY/MM/DD"
                                            << "24/04/31"
                                            << "";
    // A lower-case pattern with dots still reads slashed input and writes slashes.
    QTest::newRow("pattern calendar") << "yy.mm.dd"
                                      << "24/03/05"
                                      << "2024/03/05";
}

void TestSqlValues::dbDateSave()
{
    QFETCH(QString, calendar);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    ScriptedPlatform platform;
    app().Calendar = calendar;
    app().DateSep = QStringLiteral("/");
    QCOMPARE(DBDateSave(text), expected);
}

void TestSqlValues::dbDateDisp_data()
{
    QTest::addColumn<QString>("calendar");
    QTest::addColumn<QString>("sep");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    const QVariant d2009(QDate(2009, 5, 1));
    const QVariant d2024(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    // With an empty format the Calendar decides; the era year is the Gregorian year minus 1911, so
    // 2009 gives 98 and 2024 gives 113, three digits.
    QTest::newRow("roc two digits") << "CC/MM/DD"
                                    << "/" << d2009 << ""
                                    << "98/05/01";
    QTest::newRow("roc three digits") << "CC/MM/DD"
                                      << "/" << d2024 << ""
                                      << "113/03/05";
    QTest::newRow("gregorian") << "YYYY/MM/DD"
                               << "/" << d2024 << ""
                               << "2024/03/05";
    // DateSep replaces the calendar's separator in the display.
    QTest::newRow("gregorian dash sep") << "YYYY/MM/DD"
                                        << "-" << d2024 << ""
                                        << "2024-03-05";
    QTest::newRow("two-digit year") << "YY/MM/DD"
                                    << "/" << d2024 << ""
                                    << "24/03/05";
    // A format argument overrides the calendar: CCMMDD gives 113 then 0305 with no separator,
    // YYMMDD gives 240305, and YYYY/MM keeps its own slash even with DateSep set to a dash.
    QTest::newRow("ccmmdd") << "YYYY/MM/DD"
                            << "/" << d2024 << "CCMMDD"
                            << "1130305";
    QTest::newRow("yymmdd") << "YYYY/MM/DD"
                            << "/" << d2024 << "YYMMDD"
                            << "240305";
    QTest::newRow("year month") << "YYYY/MM/DD"
                                << "-" << d2024 << "YYYY/MM"
                                << "2024/03";
    // A lower-case pattern is written as given, dashes included.
    QTest::newRow("pattern") << "YYYY/MM/DD"
                             << "/" << d2024 << "yyyy-mm-dd"
                             << "2024-03-05";
    // Text in SQLite's date-time form is parsed, and its time is dropped.
    QTest::newRow("text from sqlite")
        << "YYYY/MM/DD"
        << "/" << QVariant(QStringLiteral("2024-03-05 14:07:09")) << ""
        << "2024/03/05";
    // Null and unparsable values both give empty text.
    QTest::newRow("null") << "YYYY/MM/DD"
                          << "/" << QVariant() << ""
                          << "";
    QTest::newRow("not a date") << "YYYY/MM/DD"
                                << "/" << QVariant(QStringLiteral("abc")) << ""
                                << "";
}

void TestSqlValues::dbDateDisp()
{
    QFETCH(QString, calendar);
    QFETCH(QString, sep);
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    ScriptedPlatform platform;
    app().Calendar = calendar;
    app().DateSep = sep;
    QCOMPARE(DBDateDisp(value, format), expected);
}

QTEST_GUILESS_MAIN(TestSqlValues)
#include "tst_sqlvalues.moc"
