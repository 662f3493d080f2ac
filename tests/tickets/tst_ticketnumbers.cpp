/*
 * Table-driven checks of three helpers from tickets/ticketnumbers.h, with no application object
 * and no database. ticketCount is checked on pairs of first and last ticket numbers for a given
 * sequence length, including cases where the result is negative. seqLensSetting is checked on raw
 * parameter texts, for the value it settles on and whether it refuses. issueBatchNumber is checked
 * on the batch number it builds from a date text and a counter.
 */
#include "tickets/ticketnumbers.h"

#include <QTest>

class TestTicketNumbers : public QObject
{
    Q_OBJECT

private slots:
    void count_data();
    void count();
    void seqLensSetting_data();
    void seqLensSetting();
    void issueBatchNumber_data();
    void issueBatchNumber();
};

// Going by these rows, only the last seqLens characters of each number count, read as their
// leading digits. The prefix before them is ignored, and the result is last minus first plus one.
// For example, "A00001" to "A00500" with 5 gives 500 − 1 + 1 = 500.
void TestTicketNumbers::count_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<int>("seqLens");
    QTest::addColumn<qint64>("count");
    QTest::newRow("letter prefix") << "A00001"
                                   << "A00500" << 5 << qint64(500);
    QTest::newRow("digits only") << "0001"
                                 << "0100" << 5 << qint64(100);
    // With a length of 3 the parts are 999 and 001, so the count is 1 − 999 + 1 = −997. The wrap
    // of the prefix from 10 to 11 is not taken into account.
    QTest::newRow("sequence wraps the prefix") << "10999"
                                               << "11001" << 3 << qint64(-997);
    QTest::newRow("prefix change runs backwards") << "A99990"
                                                  << "B00009" << 5 << qint64(-99980);
    // The last five characters "AB001" and "AB009" start with letters, so neither yields digits,
    // and the expected result is 1.
    QTest::newRow("sequence starts with a letter") << "AB001"
                                                   << "AB009" << 5 << qint64(1);
    // The parts "12A" and "15A" are read up to the letter, as 12 and 15, giving 15 − 12 + 1 = 4.
    QTest::newRow("sequence part with trailing letter") << "X12A"
                                                        << "X15A" << 3 << qint64(4);
    // With numbers shorter than the sequence length, the whole text is the sequence: 99 − 12 + 1 =
    // 88.
    QTest::newRow("shorter than the sequence") << "12"
                                               << "99" << 5 << qint64(88);
    QTest::newRow("single ticket") << "GT00007"
                                   << "GT00007" << 5 << qint64(1);
    QTest::newRow("long sequence") << "C000000000001"
                                   << "C000000000123" << 12 << qint64(123);
    QTest::newRow("eighteen digits") << "X000000000000000001"
                                     << "X999999999999999999" << 18 << qint64(999999999999999999);
    // Longer sequences are taken as their last eighteen digits, never past 64 bits.
    QTest::newRow("beyond eighteen digits")
        << "A00000000000000000001"
        << "A99999999999999999999" << 25 << qint64(999999999999999999);
}

void TestTicketNumbers::count()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(int, seqLens);
    QFETCH(qint64, count);
    QCOMPARE(ticketCount(first, last, seqLens), count);
}

// Empty, zero and non-numeric texts fall back to 5 without a refusal. A number in front of other
// text is taken, as are blanks and a plus sign. Anything above 18 is held at 18 and refused, and a
// negative number falls back to 5 and is refused.
void TestTicketNumbers::seqLensSetting_data()
{
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<int>("seqLens");
    QTest::addColumn<bool>("refused");
    QTest::newRow("empty") << "" << 5 << false;
    QTest::newRow("zero") << "0" << 5 << false;
    QTest::newRow("seven") << "7" << 7 << false;
    QTest::newRow("blanks and sign") << " +12 " << 12 << false;
    QTest::newRow("leading number") << "6 digits" << 6 << false;
    QTest::newRow("not a number") << "many" << 5 << false;
    QTest::newRow("the bound") << "18" << 18 << false;
    QTest::newRow("above the bound") << "19" << 18 << true;
    QTest::newRow("beyond any integer") << "99999999999999999999999" << 18 << true;
    QTest::newRow("negative") << "-3" << 5 << true;
}

void TestTicketNumbers::seqLensSetting()
{
    QFETCH(QString, parameter);
    QFETCH(int, seqLens);
    QFETCH(bool, refused);
    const SeqLensSetting setting = ::seqLensSetting(parameter);
    QCOMPARE(setting.seqLens, seqLens);
    QCOMPARE(!setting.refusal.isEmpty(), refused);
    // A refusal must quote the setting as "TKSeqLens=" followed by the trimmed parameter. For " 19
    // " that means "TKSeqLens=19".
    if (refused)
        QVERIFY2(setting.refusal.contains(QStringLiteral("TKSeqLens=") + parameter.trimmed()),
                 qPrintable(setting.refusal));
}

// Up to 999 the counter is padded to three digits after a dash, as in "20240305-007". From 1000
// on, the digits follow the date with no dash, as in "202403051000".
void TestTicketNumbers::issueBatchNumber_data()
{
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("csno");
    QTest::newRow("7") << qint64(7) << "20240305-007";
    QTest::newRow("999") << qint64(999) << "20240305-999";
    QTest::newRow("1000") << qint64(1000) << "202403051000";
    QTest::newRow("10000") << qint64(10000) << "2024030510000";
}

void TestTicketNumbers::issueBatchNumber()
{
    QFETCH(qint64, number);
    QFETCH(QString, csno);
    QCOMPARE(::issueBatchNumber(QStringLiteral("20240305"), number), csno);
}

// The APPLESS variant runs with no QCoreApplication, which these pure helpers don't need.
QTEST_APPLESS_MAIN(TestTicketNumbers)
#include "tst_ticketnumbers.moc"
