#include "base/appcontext.h"
#include "db/sqlvalues.h"
#include "scriptedplatform.h"

#include <QTest>

class TestSqlValues : public QObject
{
    Q_OBJECT

private slots:
    void quotText_data();
    void quotText();
    void quotDate_data();
    void quotDate();
    void dateAddSep_data();
    void dateAddSep();
    void dbDateSave_data();
    void dbDateSave();
    void dbDateDisp_data();
    void dbDateDisp();
};

void TestSqlValues::quotText_data()
{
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
    if (value.typeId() == QMetaType::QString)
        QCOMPARE(QuotText(value.toString()), expected);
}

void TestSqlValues::quotDate_data()
{
    QTest::addColumn<QString>("dateQuote");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    const QDateTime midnight(QDate(2024, 3, 5), QTime(0, 0));
    const QDateTime afternoon(QDate(2024, 3, 5), QTime(14, 7, 9));
    QTest::newRow("apostrophe midnight") << "'" << QVariant(midnight) << "'2024-03-05'";
    QTest::newRow("apostrophe time") << "'" << QVariant(afternoon) << "'2024-03-05 14:07:09'";
    QTest::newRow("apostrophe date value") << "'" << QVariant(QDate(2024, 3, 5)) << "'2024-03-05'";
    QTest::newRow("apostrophe text")
        << "'" << QVariant(QStringLiteral("2024/03/05")) << "'2024-03-05'";
    QTest::newRow("hash midnight") << "#" << QVariant(midnight) << "#2024/03/05 00:00:00#";
    QTest::newRow("hash time") << "#" << QVariant(afternoon) << "#2024/03/05 14:07:09#";
    QTest::newRow("oracle") << "TO_DATE" << QVariant(afternoon)
                            << "TO_DATE('2024/03/05 14:07:09','YYYY/MM/DD HH24:MI:SS')";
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
    QTest::newRow("roc") << "CC/MM/DD"
                         << "98/05/01"
                         << "2009/05/01";
    QTest::newRow("roc invalid day") << "CC/MM/DD"
                                     << "98/02/30"
                                     << "";
    QTest::newRow("roc wrong length") << "CC/MM/DD"
                                      << "113/03/05"
                                      << "";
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
    QTest::newRow("dashes keep separators") << "yyyy-MM-dd"
                                            << "2024-03-05"
                                            << "2024-03-05";
    QTest::newRow("dashes upper") << "YYYY-MM-DD"
                                  << "2024-03-05"
                                  << "2024-03-05";
    QTest::newRow("two-digit year") << "YY/MM/DD"
                                    << "24/03/05"
                                    << "2024/03/05";
    QTest::newRow("two-digit year invalid") << "YY/MM/DD"
                                            << "24/04/31"
                                            << "";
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
    QTest::newRow("roc two digits") << "CC/MM/DD"
                                    << "/" << d2009 << ""
                                    << "98/05/01";
    QTest::newRow("roc three digits") << "CC/MM/DD"
                                      << "/" << d2024 << ""
                                      << "113/03/05";
    QTest::newRow("gregorian") << "YYYY/MM/DD"
                               << "/" << d2024 << ""
                               << "2024/03/05";
    QTest::newRow("gregorian dash sep") << "YYYY/MM/DD"
                                        << "-" << d2024 << ""
                                        << "2024-03-05";
    QTest::newRow("two-digit year") << "YY/MM/DD"
                                    << "/" << d2024 << ""
                                    << "24/03/05";
    QTest::newRow("ccmmdd") << "YYYY/MM/DD"
                            << "/" << d2024 << "CCMMDD"
                            << "1130305";
    QTest::newRow("yymmdd") << "YYYY/MM/DD"
                            << "/" << d2024 << "YYMMDD"
                            << "240305";
    QTest::newRow("year month") << "YYYY/MM/DD"
                                << "-" << d2024 << "YYYY/MM"
                                << "2024/03";
    QTest::newRow("pattern") << "YYYY/MM/DD"
                             << "/" << d2024 << "yyyy-mm-dd"
                             << "2024-03-05";
    QTest::newRow("text from sqlite")
        << "YYYY/MM/DD"
        << "/" << QVariant(QStringLiteral("2024-03-05 14:07:09")) << ""
        << "2024/03/05";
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
