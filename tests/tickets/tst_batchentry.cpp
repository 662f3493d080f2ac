// Tests of what the data page's fields make of their entries.
#include "tickets/batchentry.h"

#include "scriptedplatform.h"
#include "base/appcontext.h"

#include <QTest>

class TestBatchEntry : public QObject
{
    Q_OBJECT

private slots:
    void ticketNumbers();
    void dates_data();
    void dates();
    void prices();
    void statements();
    void ktwValidDate_data();
    void ktwValidDate();
    void rowMarks();
};

void TestBatchEntry::ticketNumbers()
{
    // Blanks are trimmed at both ends and letters upper-cased.
    QCOMPARE(normalTicketNumber(QStringLiteral("  ab12 ")), QStringLiteral("AB12"));
    // Full-width letters become full-width capitals; full-width digits stay full-width and are not
    // turned into ASCII.
    QCOMPARE(normalTicketNumber(QStringLiteral("ｇｔ０１")), QStringLiteral("ＧＴ０１"));
    // A null entry stays empty.
    QCOMPARE(normalTicketNumber(QString()), QString());
}

void TestBatchEntry::dates_data()
{
    // The date format written to app().Calendar for the row, which checkedDate() follows.
    QTest::addColumn<QString>("calendar");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("kept");
    const QString g = QStringLiteral("YYYY/MM/DD");
    QTest::newRow("eight digits") << g << "20240305" << true << "2024/03/05";
    QTest::newRow("with separators") << g << "2024/03/05" << true << "2024/03/05";
    // An entry that is empty or only blanks is accepted and kept exactly as typed, blanks
    // included.
    QTest::newRow("blank") << g << "   " << true << "   ";
    QTest::newRow("empty") << g << "" << true << "";
    QTest::newRow("30 February") << g << "20240230" << false << "";
    QTest::newRow("month 13") << g << "2024/13/01" << false << "";
    // Under the YYYY/MM/DD format, seven digits are refused.
    QTest::newRow("seven digits") << g << "1130305" << false << "";
    QTest::newRow("single-digit month") << g << "2024/3/05" << false << "";
    QTest::newRow("letters") << g << "abcdefgh" << false << "";
    QTest::newRow("full-width digits") << g << "２０２４０３０５" << false << "";
    QTest::newRow("SQL") << g << "2024'; --" << false << "";
    // Six digits are accepted under CC/MM/DD and given separators; a 30 February is refused there
    // too.
    QTest::newRow("ROC six digits") << "CC/MM/DD"
                                    << "980501" << true << "98/05/01";
    QTest::newRow("ROC 30 February") << "CC/MM/DD"
                                     << "980230" << false << "";
}

void TestBatchEntry::dates()
{
    QFETCH(QString, calendar);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(QString, kept);
    ScriptedPlatform platform;
    app().Calendar = calendar;
    app().DateSep = QStringLiteral("/");
    // An empty optional means the entry was refused.
    const std::optional<QString> result = checkedDate(typed);
    QCOMPARE(result.has_value(), accepted);
    if (accepted)
        QCOMPARE(*result, kept);
}

void TestBatchEntry::prices()
{
    // Surrounding blanks, a minus sign, a decimal point and an exponent are all accepted.
    for (const char *text : {"0", "12", " 12.5 ", "-3", "1e3"})
        QVERIFY2(isNumberText(QString::fromLatin1(text)), text);
    // Grouping commas, a doubled sign and trailing letters are refused.
    for (const char *text : {"12a", "abc", "1,2,3", "--1"})
        QVERIFY2(!isNumberText(QString::fromLatin1(text)), text);
    QCOMPARE(numberOnlyError, QStringLiteral("只能輸入數字.."));
    QCOMPARE(dateFormatError, QStringLiteral("日期格式錯誤"));
}

void TestBatchEntry::statements()
{
    // The statements are compared character for character, spacing included.
    QCOMPARE(ticketTypePickSQL(),
             QStringLiteral("select Code , dscp from xxcode  where Left(codetype,6) = 'TKType'   "
                            "and ( remark = '' or remark = code ) "));
    QCOMPARE(storePickSQL(),
             QStringLiteral("Select StoreID from store order by zoneno , listno  "));
    // The batch number is trimmed, and each apostrophe in the ticket numbers is doubled.
    QCOMPARE(usageDetailSQL(QStringLiteral(" 20240305-001 "), QStringLiteral("A'001"),
                            QStringLiteral("A'009"), QStringLiteral("CG")),
             QStringLiteral(" Select i.TKNo ,i.StoreID , i.TKDateS , i.UStoreID , i.TKDateU , "
                            "i.DelMark , i.TKRemark , h.Remark  From TK_I i left join TK_H h on ( "
                            "i.TKBatch = h.TKBatch and i.CSNO = h.CSNO )   Where i.CSNO = "
                            "'20240305-001'   and i.TKNO >= 'A''001'   and i.TKNO <= 'A''009'   "
                            "and i.TKType = 'CG' Order by i.TKNO "));
    QCOMPARE(usageDetailTitles,
             QStringLiteral("券號|售出店別|售出日|回收店別|回收日|| 備 註 | 銷售備註"));
}

void TestBatchEntry::ktwValidDate_data()
{
    QTest::addColumn<QDate>("issue");
    QTest::addColumn<QDate>("valid");
    // Each row fits adding three months, clamped to the month's end, then taking off one day: 31
    // January 2018 goes to 30 April, then 29 April; 30 November 2023 goes to 29 February 2024,
    // then 28 February.
    QTest::newRow("15 January") << QDate(2018, 1, 15) << QDate(2018, 4, 14);
    QTest::newRow("31 January") << QDate(2018, 1, 31) << QDate(2018, 4, 29);
    QTest::newRow("30 November") << QDate(2023, 11, 30) << QDate(2024, 2, 28);
    QTest::newRow("1 March") << QDate(2024, 3, 1) << QDate(2024, 5, 31);
}

void TestBatchEntry::ktwValidDate()
{
    QFETCH(QDate, issue);
    QFETCH(QDate, valid);
    // Qualified with :: because the slot of the same name hides the free function inside the
    // class.
    QCOMPARE(::ktwValidDate(issue), valid);
}

void TestBatchEntry::rowMarks()
{
    // Pairs of the row mark before an edit and the mark expected after it.
    const std::pair<int, int> marks[] = {{1, 1}, {9, 2}, {2, 2}, {-1, -1}, {0, 1}, {5, 1}};
    for (const auto &[before, after] : marks)
        QCOMPARE(rowMarkAfterEdit(before), after);
}

QTEST_GUILESS_MAIN(TestBatchEntry)
#include "tst_batchentry.moc"
