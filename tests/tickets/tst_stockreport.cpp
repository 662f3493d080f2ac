// TestStockReport: stock ranges walked from sold numbers, report lines,
// columns and statements of the ticket stock report.

#include "tickets/stockreport.h"

#include <QTest>

using namespace stockreport;

class TestStockReport : public QObject
{
    Q_OBJECT

private slots:
    void walk_data();
    void walk();
    void walkNeedsNoNumbersBehindIt();
    void plusAndMinus_data();
    void plusAndMinus();
    void line();
    void lineRefusesATextCount();
    void statements();
    void columnsOfTheTable();
};

void TestStockReport::walk_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<int>("seqLens");
    QTest::addColumn<QStringList>("sold");
    // A walk gathers the unsold gaps between first and last, given the sold numbers in ascending
    // order. Each gap reads "from->to", and gaps are joined with CRLF.
    QTest::addColumn<QStringList>("ranges"); // empty list with ok false: abandoned
    QTest::addColumn<bool>("ok");

    const QString a1 = QStringLiteral("A00001"), a10 = QStringLiteral("A00010");
    auto l = [](std::initializer_list<const char *> items) {
        QStringList out;
        for (const char *s : items)
            out << QString::fromLatin1(s);
        return out;
    };
    // From A00001 to A00010 with 1, 2, 5, 6 and 9 sold, the gaps are 3–4, 7–8 and the single
    // number 10, written A00010->A00010.
    QTest::newRow("example") << a1 << a10 << 5
                             << l({"A00001", "A00002", "A00005", "A00006", "A00009"})
                             << l({"A00003->A00004", "A00007->A00008", "A00010->A00010"}) << true;
    QTest::newRow("none sold") << a1 << a10 << 5 << QStringList() << l({"A00001->A00010"}) << true;
    QTest::newRow("all sold") << a1 << QStringLiteral("A00003") << 5
                              << l({"A00001", "A00002", "A00003"}) << QStringList() << true;
    QTest::newRow("both ends sold")
        << a1 << a10 << 5 << l({"A00001", "A00010"}) << l({"A00002->A00009"}) << true;
    // Selling only A00002 leaves A00001 alone as a one-number gap before it.
    QTest::newRow("first sold one above the first")
        << a1 << a10 << 5 << l({"A00002"}) << l({"A00001->A00001", "A00003->A00010"}) << true;
    // With a width of 7 on an 8-character number, only the last seven characters are counted, so
    // the B prefix stays as it is.
    QTest::newRow("W 7 keeps the prefix")
        << QStringLiteral("B0000001") << QStringLiteral("B0000200") << 7
        << l({"B0000099", "B0000101"})
        << l({"B0000001->B0000098", "B0000100->B0000100", "B0000102->B0000200"}) << true;
    // A repeated sold number opens no gap, yet seen() still counts every add call, five here.
    QTest::newRow("repeated numbers")
        << a1 << a10 << 5 << l({"A00003", "A00003", "A00004", "A00004", "A00007"})
        << l({"A00001->A00002", "A00005->A00006", "A00008->A00010"}) << true;
    QTest::newRow("only the last sold")
        << a1 << a10 << 5 << l({"A00010"}) << l({"A00001->A00009"}) << true;
    // A99999 is the last number, so the final gap ends there without stepping past it.
    QTest::newRow("up to the top of the sequence")
        << QStringLiteral("A99990") << QStringLiteral("A99999") << 5 << l({"A99990", "A99998"})
        << l({"A99991->A99997", "A99999->A99999"}) << true;
    // A sold number shorter than the width stops the walk with ok false. The valid numbers before
    // it do not help.
    QTest::newRow("shorter than W abandons")
        << a1 << a10 << 5 << l({"A00002", "A12", "A00009"}) << QStringList() << false;
    QTest::newRow("shorter than W as first sold")
        << a1 << a10 << 5 << l({"A12"}) << QStringList() << false;
    // The number is only four characters for a width of 5. Finishing needs the number after 0001
    // to open the gap up to 0009, and that step fails.
    QTest::newRow("shorter than W at the end") << QStringLiteral("0001") << QStringLiteral("0009")
                                               << 5 << l({"0001"}) << QStringList() << false;
}

void TestStockReport::walk()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(int, seqLens);
    QFETCH(QStringList, sold);
    QFETCH(QStringList, ranges);
    QFETCH(bool, ok);

    StockRangeWalk walk(first, last, seqLens);
    bool going = true;
    // Once add returns false, the walk gets no further numbers and finish is not called.
    for (const QString &number : std::as_const(sold))
        going = going && walk.add(number);
    const bool finished = going && walk.finish();
    QCOMPARE(finished, ok);
    QCOMPARE(walk.failed(), !ok);
    if (!ok) {
        QVERIFY(!walk.errorString().isEmpty());
        // A failed walk refuses every later add, even a valid number.
        QVERIFY(!walk.add(first));
        return;
    }
    QCOMPARE(walk.seen(), sold.size());
    QCOMPARE(walk.ranges(), ranges.join(QStringLiteral("\r\n")));
}

// A short number that no range end is computed from does no harm.
void TestStockReport::walkNeedsNoNumbersBehindIt()
{
    // Both numbers are sold, so no gap end is ever computed and the four-character width problem
    // never arises.
    StockRangeWalk walk(QStringLiteral("0001"), QStringLiteral("0002"), 5);
    QVERIFY(walk.add(QStringLiteral("0001")));
    QVERIFY(walk.add(QStringLiteral("0002")));
    QVERIFY(walk.finish());
    QCOMPARE(walk.ranges(), QString());
}

void TestStockReport::plusAndMinus_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("seqLens");
    QTest::addColumn<QString>("plus");
    QTest::addColumn<QString>("minus");
    // The last seqLens characters are the counter and the rest is a prefix kept unchanged. One is
    // added or taken away and the result is padded back to seqLens digits.
    QTest::newRow("plain") << QStringLiteral("A00005") << 5 << QStringLiteral("A00006")
                           << QStringLiteral("A00004");
    // The carry runs inside the counter: GT09999 becomes GT10000.
    QTest::newRow("carry") << QStringLiteral("GT09999") << 5 << QStringLiteral("GT10000")
                           << QStringLiteral("GT09998");
    // The counter may grow past the width: A99999 plus one gives A100000.
    QTest::newRow("more digits than W")
        << QStringLiteral("A99999") << 5 << QStringLiteral("A100000") << QStringLiteral("A99998");
    QTest::newRow("no prefix") << QStringLiteral("00100") << 5 << QStringLiteral("00101")
                               << QStringLiteral("00099");
    // With width 3 the tail is C12, which counts as 0. Plus gives AB001 and minus gives AB-001.
    QTest::newRow("letter in the tail")
        << QStringLiteral("ABC12") << 3 << QStringLiteral("AB001") << QStringLiteral("AB-001");
    // A number shorter than the width gives an empty string in both directions.
    QTest::newRow("shorter than W") << QStringLiteral("A12") << 5 << QString() << QString();
}

void TestStockReport::plusAndMinus()
{
    QFETCH(QString, number);
    QFETCH(int, seqLens);
    QFETCH(QString, plus);
    QFETCH(QString, minus);
    QCOMPARE(plusTicket(number, seqLens), plus);
    QCOMPARE(minusTicket(number, seqLens), minus);
}

void TestStockReport::line()
{
    // In this list row, the leading 17, the 年終 text and the two trailing empty fields do not
    // appear in the line text below.
    const StockBatch batch = StockBatch::fromListRow(
        {QStringLiteral("17"), QStringLiteral("20261201-001"), QStringLiteral("A01"),
         QStringLiteral("GT"), QStringLiteral("禮券"), QStringLiteral("A00001"),
         QStringLiteral("A00010"), QStringLiteral("2026/12/01"), QStringLiteral("2027/12/31"),
         QStringLiteral("10"), QStringLiteral("年終"), QString(), QString()});
    StockLine line;
    // Five sold out of a count of 10 puts 10, 5 and 5 in the count cells, followed by the gap text
    // as passed in.
    QVERIFY(makeStockLine(batch, 5, QStringLiteral("A00003->A00004\r\nA00010->A00010"), &line,
                          nullptr));
    QCOMPARE(line.cells.size(), lineCells);
    // Cells are joined with '|' and the line ends with ';'. The CRLF inside the gap cell is kept.
    QCOMPARE(line.text(),
             QStringLiteral("20261201-001|A01|GT|禮券|A00001|A00010|2026/12/01|2027/12/31|10|5|5|"
                            "A00003->A00004\r\nA00010->A00010;"));
    QVERIFY(exportColumns > lineCells);
}

void TestStockReport::lineRefusesATextCount()
{
    StockBatch batch;
    // A count that is not a number makes makeStockLine fail, and the error text quotes the value
    // it could not read.
    batch.tkCount = QStringLiteral("十");
    StockLine line;
    QString error;
    QVERIFY(!makeStockLine(batch, 0, QString(), &line, &error));
    QVERIFY(error.contains(QStringLiteral("十")));
}

void TestStockReport::statements()
{
    StockBatch batch;
    batch.csno = QStringLiteral("20261201-001");
    batch.tkType = QStringLiteral("G'T");
    // The leading space of the first number is trimmed, and the quote in the type is doubled
    // before the values go into the statements.
    batch.tkNoB = QStringLiteral(" A00001");
    batch.tkNoE = QStringLiteral("A00010");
    QCOMPARE(
        soldCountSql(batch),
        QStringLiteral(" Select count(*) as TKCountS from tk_i  where csno = '20261201-001'"
                       "   and TKNO >= 'A00001'   and TKNO <= 'A00010'   and TKType = 'G''T'"));
    // Uses the same filter as the count statement, ordered by tkno, as StockRangeWalk needs
    // ascending numbers.
    QCOMPARE(
        soldNumbersSql(batch),
        QStringLiteral(" Select tkno from tk_i  where csno = '20261201-001'   and TKNO >= "
                       "'A00001'   and TKNO <= 'A00010'   and TKType = 'G''T' order by tkno "));
}

void TestStockReport::columnsOfTheTable()
{
    const QList<Column> cols = columns();
    QCOMPARE(cols.size(), lineCells);
    QCOMPARE(cols.first().title, QStringLiteral("批次號"));
    QCOMPARE(cols.first().width, 1300);
    QCOMPARE(cols.last().title, QStringLiteral("庫存編號"));
    QCOMPARE(cols.last().width, 2800);
    // Only columns 8 to 10 are right-aligned: in the line text these are the count and the two
    // numbers after it.
    for (int i = 0; i < cols.size(); ++i)
        QCOMPARE(cols[i].rightAligned, i >= 8 && i <= 10);
}

QTEST_APPLESS_MAIN(TestStockReport)
#include "tst_stockreport.moc"
