// TestReportDocument: documents with tables that break over pages, stamps on
// finished pages and grids, read back from PDFs and printers with pdftotext.

#include "document/reportdocument.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

namespace {

// The four column titles, separated by '|', the column separator that setTableSeparators("|;")
// sets for these tables.
const QString titles = QStringLiteral("批次號|票券起號|發行張數|庫存編號");
// Column widths in document units, separated by '|' and closed by ';', with an alignment mark on
// the third column.
const QString format = QStringLiteral("1500|1500|>1200|3000;");
const QColor yellow(255, 255, 0);

QString nfkc(const QString &text)
{
    // NFKC folds compatibility and full-width forms, so text read back by pdftotext compares with
    // pageText even when the PDF maps glyphs to other code points.
    return text.normalized(QString::NormalizationForm_KC);
}

// The characters of a text without its white space, sorted: what two
// extractions of one page must share whatever their spacing and order.
QString characters(const QString &text)
{
    // White space is dropped and the rest sorted, so only the multiset of characters is compared,
    // not column spacing or line order.
    QString out;
    for (const QChar c : nfkc(text)) {
        if (!c.isSpace())
            out += c;
    }
    std::sort(out.begin(), out.end());
    return out;
}

QString squeezed(const QString &text)
{
    // Like characters but keeps the order, so substring checks still work across columns while
    // ignoring the spaces pdftotext inserts.
    QString out;
    for (const QChar c : nfkc(text)) {
        if (!c.isSpace())
            out += c;
    }
    return out;
}

QStringList pdfPages(const QString &file)
{
    QProcess p;
    // The layout mode keeps each table row on one line.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                          QStringLiteral("UTF-8"), file, QStringLiteral("-")});
    // On a timeout or a non-zero exit, the result is a single page holding the error text, so the
    // page-count checks fail and show why.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {QStringLiteral("pdftotext failed: ") + QString::fromUtf8(p.readAllStandardError())};
    // pdftotext ends every page with a form feed, which leaves an empty piece after the last
    // split; it is removed.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Page footer stamps, as a preview window puts them once the document ends.
void stampPages(ReportDocument &doc)
{
    // The page count is read once, before any page is reopened, so every stamp shows the same
    // total, as in "頁次:1/2".
    const int pages = doc.pageCount();
    for (int page = 1; page <= pages; ++page) {
        QVERIFY(doc.openPage(page));
        doc.setFontName(QStringLiteral("標楷體"));
        doc.setFontSize(8);
        doc.setFontBold(true);
        // The footer line sits 150 units into the bottom margin, below the area tables fill.
        doc.setCurrentY(doc.pageHeight() - doc.marginBottom() + 150);
        doc.setTextAlign(Qt::AlignLeft);
        doc.setCurrentX(doc.marginLeft());
        // The left, centred and right texts share one line; pageText joins them with tabs.
        doc.text(QStringLiteral("程式編號:QV310"));
        doc.setTextAlign(Qt::AlignHCenter);
        doc.text(QStringLiteral("示範門市"));
        doc.setTextAlign(Qt::AlignRight);
        doc.text(QStringLiteral("頁次:%1/%2").arg(page).arg(pages));
        doc.closePage();
    }
}

// The page is painted scaled onto an 850 by 1100 image, and the document y range is mapped to
// image rows in proportion. For example, a range starting at a quarter of the page height starts
// at row 275. Exact yellow pixels are then counted across the full width.
int yellowPixels(const ReportDocument &doc, int page, qreal fromY, qreal toY)
{
    QImage image(850, 1100, QImage::Format_RGB32);
    QPainter painter(&image);
    doc.renderPage(painter, page, QRectF(0, 0, image.width(), image.height()));
    painter.end();
    const int y0 = int(fromY / doc.pageHeight() * image.height());
    const int y1 = int(toY / doc.pageHeight() * image.height());
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == yellow.rgb() ? 1 : 0;
    }
    return n;
}

} // namespace

class TestReportDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void twoPagesReadBackFromPdf();
    void printerGetsThePagesAsked();
    void landscapePaper();
    void tableFormats_data();
    void tableFormats();
    void gridAsItLooks();
    void rowTallerThanAPage_data();
    void rowTallerThanAPage();
    void stampsOnlyOnPagesThatExist();
    void rowsAsCellsOnAnotherThread();
    void pagesKeptOnDisk_data();
    void pagesKeptOnDisk();

private:
    // Seventy rows, every tenth with a two-line range cell, fill two pages. Stamps are added when
    // the document ends, and the second endDoc must not end it again.
    void buildTwoPages(ReportDocument &doc);
    QTemporaryDir m_dir;
};

void TestReportDocument::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestReportDocument::buildTwoPages(ReportDocument &doc)
{
    doc.setMarginTop(1200);
    doc.setMarginBottom(1000);
    doc.setFontName(QStringLiteral("標楷體"));
    doc.setFontSize(10);
    doc.setPageHeader(QStringLiteral("左側|檔案資料查詢列印|右側"));
    int ended = 0;
    connect(&doc, &ReportDocument::documentEnded, &doc, [&doc, &ended] {
        ++ended;
        stampPages(doc);
    });
    doc.startDoc();
    doc.setTableSeparators(QStringLiteral("|;"));
    // The titles go in as a first row that has no titles of its own. Each data row then passes
    // titles, so the table can repeat them at the top of a new page.
    QVERIFY(doc.addTable(format, QString(), titles + u';', QColor(), yellow));
    for (int i = 1; i <= 70; ++i) {
        // Only every tenth row gets ranges. For i = 10 the cell holds "A01000->A01009" and
        // "B01000->B01009" on two lines.
        const QString ranges = i % 10 == 0 ? QStringLiteral("A%1->A%2\r\nB%1->B%2")
                                                 .arg(i * 100, 5, 10, QLatin1Char('0'))
                                                 .arg(i * 100 + 9, 5, 10, QLatin1Char('0'))
                                           : QString();
        // For i = 7 the row is "20261201-007|GT00700|70|;", with an empty last cell.
        const QString line = QStringLiteral("20261201-%1|GT%2|%3|%4;")
                                 .arg(i, 3, 10, QLatin1Char('0'))
                                 .arg(i * 100, 5, 10, QLatin1Char('0'))
                                 .arg(i * 10)
                                 .arg(ranges);
        QVERIFY(doc.addTable(format, titles, line, yellow, QColor(), true));
    }
    doc.endDoc();
    doc.endDoc();
    QCOMPARE(ended, 1);
}

void TestReportDocument::twoPagesReadBackFromPdf()
{
    ReportDocument doc;
    buildTwoPages(doc);
    QCOMPARE(doc.pageCount(), 2);

    // The table's titles stand again, shaded, at the top of page 2.
    const QString second = doc.pageText(2);
    // pageText joins the cells of a line with tabs, so the repeated titles appear tab-separated.
    QVERIFY(second.contains(titles.split(u'|').join(u'\t')));
    QVERIFY(second.indexOf(QStringLiteral("批次號")) < second.indexOf(QStringLiteral("20261201")));
    QVERIFY(second.contains(QStringLiteral("20261201-070")));
    QVERIFY(!doc.pageText(1).contains(QStringLiteral("20261201-070")));
    // The 400 units under page 2's top margin must hold more than 1000 yellow pixels, which is the
    // shading of the repeated title row.
    QVERIFY(yellowPixels(doc, 2, doc.marginTop(), doc.marginTop() + 400) > 1000);
    QVERIFY(doc.pageText(1).startsWith(QStringLiteral("左側\t檔案資料查詢列印\t右側\n")));
    QVERIFY(doc.pageText(2).endsWith(QStringLiteral("程式編號:QV310\t示範門市\t頁次:2/2")));

    const QString pdf = m_dir.filePath(QStringLiteral("two.pdf"));
    QString error;
    QVERIFY2(doc.writePdf(pdf, &error), qPrintable(error));
    const QStringList pages = pdfPages(pdf);
    QCOMPARE(pages.size(), 2);
    for (int page = 1; page <= 2; ++page) {
        // pdftotext spaces and orders text differently from pageText, so only the characters of
        // each page are compared.
        QCOMPARE(characters(pages[page - 1]), characters(doc.pageText(page)));
        const QString text = squeezed(pages[page - 1]);
        QVERIFY2(text.contains(QStringLiteral("頁次:%1/2").arg(page)), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("程式編號:QV310")));
        QVERIFY(text.contains(QStringLiteral("檔案資料查詢列印")));
        QVERIFY(text.contains(QStringLiteral("批次號票券起號發行張數庫存編號")));
    }
    QVERIFY(squeezed(pages[0]).contains(QStringLiteral("A01000->A01009")));
    // Row 70 squeezed: batch, start number GT07000 and count 700 run together, with an empty range
    // cell.
    QVERIFY(squeezed(pages[1]).contains(QStringLiteral("20261201-070GT07000700")));
}

void TestReportDocument::printerGetsThePagesAsked()
{
    ReportDocument doc;
    buildTwoPages(doc);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = m_dir.filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(pdf);
    // The from and to pages are both 2, so only the second page is printed.
    QVERIFY(doc.print(printer, 2, 2));
    const QStringList pages = pdfPages(pdf);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(characters(pages[0]), characters(doc.pageText(2)));
    // A range starting past the last page makes print fail.
    QVERIFY(!doc.print(printer, 3, 2));
}

void TestReportDocument::landscapePaper()
{
    ReportDocument doc;
    doc.setOrientation(QPageLayout::Landscape);
    QVERIFY(doc.pageWidth() > doc.pageHeight());
    doc.startDoc();
    doc.text(QStringLiteral("票卷庫存統計表"));
    doc.endDoc();
    const QString pdf = m_dir.filePath(QStringLiteral("wide.pdf"));
    QVERIFY(doc.writePdf(pdf));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY(info.waitForFinished(60000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    // pdfinfo's page size in points must be reported as A4, and the width must come out larger
    // than the height.
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts \\(A4\\)"))
            .match(out);
    QVERIFY2(size.hasMatch(), qPrintable(out));
    QVERIFY(size.captured(1).toDouble() > size.captured(2).toDouble());
    QCOMPARE(squeezed(pdfPages(pdf).value(0)), QStringLiteral("票卷庫存統計表"));
}

void TestReportDocument::tableFormats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("ok");
    QTest::newRow("widths and alignments") << QStringLiteral("1300|<900|^900|>900;") << true;
    QTest::newRow("no closing mark") << QStringLiteral("1300|900") << true;
    // An empty format is rejected, as are letters, an empty column between separators and
    // separators other than '|'. A format without the closing ';' is accepted.
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("letters") << QStringLiteral("abc;") << false;
    QTest::newRow("empty column") << QStringLiteral("1300||900;") << false;
    QTest::newRow("other separators") << QStringLiteral("1300#900;") << false;
}

void TestReportDocument::tableFormats()
{
    QFETCH(QString, format);
    QFETCH(bool, ok);
    ReportDocument doc;
    doc.startDoc();
    QCOMPARE(doc.addTable(format, QString(), QStringLiteral("a|b;")), ok);
    // A rejected format leaves a message in errorString; an accepted one leaves it empty.
    QCOMPARE(doc.errorString().isEmpty(), ok);
}

void TestReportDocument::gridAsItLooks()
{
    QStandardItemModel model(200, 3);
    model.setHorizontalHeaderLabels(
        {QStringLiteral("批次號"), QStringLiteral("序號"), QStringLiteral("發行張數")});
    for (int row = 0; row < model.rowCount(); ++row) {
        model.setItem(row, 0, new QStandardItem(QStringLiteral("B%1").arg(row + 1)));
        model.setItem(row, 1, new QStandardItem(QStringLiteral("hidden%1").arg(row)));
        auto *count = new QStandardItem(QString::number((row + 1) * 100));
        count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        model.setItem(row, 2, count);
    }
    ReportDocument doc;
    doc.setPageHeader(QStringLiteral("|檔案資料查詢列印|"));
    doc.setHeaderFontSize(16);
    doc.startDoc();
    // Wider than the paper and in the arranged order: the count first.
    doc.renderGrid(model, {{2, 9000}, {1, 0}, {0, 9000}});
    doc.endDoc();
    QVERIFY(doc.pageCount() >= 2);
    const QString first = doc.pageText(1);
    // The page header comes first, then the column titles in the arranged order, then the first
    // data row.
    QVERIFY(first.startsWith(QStringLiteral("檔案資料查詢列印\n發行張數\t批次號\n100\tB1\n")));
    QVERIFY(!first.contains(QStringLiteral("hidden")));
    // The last page repeats the column titles, and it ends with the last row.
    QVERIFY(doc.pageText(doc.pageCount()).contains(QStringLiteral("發行張數\t批次號\n")));
    QVERIFY(doc.pageText(doc.pageCount()).endsWith(QStringLiteral("20000\tB200")));

    // An empty grid still gives a page with its header.
    QStandardItemModel empty(0, 2);
    empty.setHorizontalHeaderLabels({QStringLiteral("甲"), QStringLiteral("乙")});
    // Starting again on the same document discards the earlier grid's pages, so exactly one page
    // remains.
    doc.startDoc();
    doc.renderGrid(empty, {{0, 1000}, {1, 1000}});
    doc.endDoc();
    QCOMPARE(doc.pageCount(), 1);
    QCOMPARE(doc.pageText(1), QStringLiteral("檔案資料查詢列印\n甲\t乙"));
}

void TestReportDocument::rowTallerThanAPage_data()
{
    QTest::addColumn<bool>("grid");
    QTest::newRow("table") << false;
    QTest::newRow("grid") << true;
}

// GT00001..GT01000 with every third ticket sold: 334 stock ranges in one
// cell, several pages tall. Every one reaches the PDF, once, and the rows
// around it stay whole.
void TestReportDocument::rowTallerThanAPage()
{
    QFETCH(bool, grid);
    QStringList ranges;
    // n runs 1, 4, ..., 1000, giving 334 ranges. qMin keeps the last one inside the series as
    // GT01000->GT01000.
    for (int n = 1; n <= 1000; n += 3)
        ranges << QStringLiteral("GT%1->GT%2")
                      .arg(n, 5, 10, QLatin1Char('0'))
                      .arg(qMin(n + 1, 1000), 5, 10, QLatin1Char('0'));
    QCOMPARE(ranges.size(), 334);
    const QList<QStringList> rows{{QStringLiteral("20261201-001"), QStringLiteral("GT00001"),
                                   QStringLiteral("1000"), ranges.join(QStringLiteral("\r\n"))},
                                  {QStringLiteral("20261201-002"), QStringLiteral("GT02001"),
                                   QStringLiteral("50"), QStringLiteral("GT02001->GT02050")}};

    ReportDocument doc;
    doc.setOrientation(QPageLayout::Landscape);
    doc.setFontName(QStringLiteral("標楷體"));
    doc.setFontSize(9);
    doc.startDoc();
    QStandardItemModel model(0, 4);
    if (grid) {
        model.setHorizontalHeaderLabels(titles.split(u'|'));
        for (const QStringList &row : rows) {
            QList<QStandardItem *> items;
            for (const QString &cell : row)
                items << new QStandardItem(cell);
            model.appendRow(items);
        }
        doc.renderGrid(model, {{0, 1500}, {1, 1500}, {2, 1200}, {3, 3000}});
    } else {
        doc.setTableSeparators(QStringLiteral("|;"));
        QVERIFY(doc.addTable(format, QString(), titles + u';', QColor(), yellow));
        for (const QStringList &row : rows)
            QVERIFY(doc.addTable(format, titles, row.join(u'|') + u';', yellow, QColor(), true));
    }
    doc.endDoc();
    // The one tall cell spreads the first row over at least four pages.
    QVERIFY(doc.pageCount() >= 4);

    const QString pdf = m_dir.filePath(QStringLiteral("tall.pdf"));
    QString error;
    QVERIFY2(doc.writePdf(pdf, &error), qPrintable(error));
    const QStringList pages = pdfPages(pdf);
    QCOMPARE(pages.size(), doc.pageCount());
    const QString all = squeezed(pages.join(QString()));
    // A count of exactly one catches a range lost at a page break as well as one printed twice.
    for (const QString &range : std::as_const(ranges))
        QVERIFY2(all.count(range) == 1, qPrintable(range));
    for (int page = 1; page <= pages.size(); ++page) {
        const QString text = squeezed(pages[page - 1]);
        // Every page, including those that only continue the tall row, starts with the column
        // titles.
        QVERIFY2(text.startsWith(QStringLiteral("批次號票券起號發行張數庫存編號")),
                 qPrintable(text.left(80)));
        QCOMPARE(characters(pages[page - 1]), characters(doc.pageText(page)));
    }
    QVERIFY(
        squeezed(pages.last()).endsWith(QStringLiteral("20261201-002GT0200150GT02001->GT02050")));
}

void TestReportDocument::stampsOnlyOnPagesThatExist()
{
    ReportDocument doc;
    doc.startDoc();
    doc.text(QStringLiteral("本文"));
    doc.endDoc();
    // openPage accepts only 1 to pageCount; 0 and 2 fail and set errorString.
    QVERIFY(!doc.openPage(0));
    QVERIFY(!doc.openPage(2));
    QVERIFY(!doc.errorString().isEmpty());
    QVERIFY(doc.openPage(1));
    doc.setCurrentY(400);
    doc.setTextAlign(Qt::AlignHCenter);
    doc.text(QStringLiteral("示範門市"));
    doc.closePage();
    QCOMPARE(doc.pageCount(), 1);
    // The stamp written later at y 400 comes first in pageText, ahead of the body line.
    QCOMPARE(doc.pageText(1), QStringLiteral("示範門市\n本文"));

    QImage logo(48, 48, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QVERIFY(doc.openPage(1));
    doc.drawPicture(logo, QRectF(800, 500, 720, 720));
    doc.closePage();
    QImage page(595, 842, QImage::Format_RGB32);
    QPainter painter(&page);
    doc.renderPage(painter, 1, QRectF(0, 0, page.width(), page.height()));
    painter.end();
    // Document point (1100, 800) lies inside the logo rectangle, which spans 800 to 1520 across
    // and 500 to 1220 down. Scaled onto the page image, it must read red.
    QCOMPARE(QColor(page.pixel(int(1100.0 / doc.pageWidth() * page.width()),
                               int(800.0 / doc.pageHeight() * page.height()))),
             QColor(Qt::red));
}

// Rows given as cells and laid out on a thread of their own (as the stock
// report does) break into the same pages with the same texts as the rows
// given as text on the main thread.
void TestReportDocument::rowsAsCellsOnAnotherThread()
{
    QList<QStringList> rows;
    for (int i = 1; i <= 120; ++i) {
        QStringList ranges;
        for (int r = 0; r < i % 7; ++r)
            ranges << QStringLiteral("GT%1->GT%2").arg(i * 100 + r * 3).arg(i * 100 + r * 3 + 1);
        rows << QStringList{QStringLiteral("20261201-%1").arg(i, 3, 10, QLatin1Char('0')),
                            i % 2 ? QStringLiteral("禮券") : QStringLiteral("電影票 第%1批").arg(i),
                            QString::number(i * 10), ranges.join(QStringLiteral("\r\n"))};
    }
    // Both documents start the same way, so only how their rows are given differs.
    auto start = [](ReportDocument &doc) {
        doc.setOrientation(QPageLayout::Landscape);
        doc.setFontName(QStringLiteral("標楷體"));
        doc.setFontSize(9);
        doc.setTableSeparators(QStringLiteral("|;"));
        doc.startDoc();
        doc.addTable(format, QString(), titles + u';', QColor(), yellow);
    };
    ReportDocument asText;
    start(asText);
    for (const QStringList &row : std::as_const(rows))
        QVERIFY(asText.addTable(format, titles, row.join(u'|') + u';', yellow, QColor(), true));
    asText.endDoc();

    ReportDocument asCells;
    start(asCells);
    bool ok = true;
    // Only this thread touches asCells until the join, and endDoc runs on the main thread
    // afterwards.
    std::thread layout([&] {
        for (const QStringList &row : std::as_const(rows))
            ok = asCells.addTableRows(format, titles, {row}, yellow, QColor(), true) && ok;
    });
    layout.join();
    QVERIFY(ok);
    asCells.endDoc();

    QVERIFY(asText.pageCount() >= 3);
    QCOMPARE(asCells.pageCount(), asText.pageCount());
    for (int page = 1; page <= asText.pageCount(); ++page)
        QCOMPARE(asCells.pageText(page), asText.pageText(page));
}

void TestReportDocument::pagesKeptOnDisk_data()
{
    QTest::addColumn<bool>("tempFolderUsable");
    QTest::newRow("temporary file") << true;
    // No file can be made: the pages stay in memory, whole.
    QTest::newRow("no temporary folder") << false;
}

// A document whose finished pages went to a file reads, paints and prints
// the same as one that kept them in memory, stamps and logo included.
void TestReportDocument::pagesKeptOnDisk()
{
    QFETCH(bool, tempFolderUsable);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Qt's temporary path follows TMPDIR on Unix. It points either at a fresh folder or at a
    // folder that does not exist, and the scope guard restores the old value even when a check
    // returns early.
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv(
        "TMPDIR",
        (tempFolderUsable ? dir.path() : dir.path() + QStringLiteral("/missing")).toLocal8Bit());
    auto restore = qScopeGuard([&] { qputenv("TMPDIR", tmpdir); });

    QImage logo(48, 48, QImage::Format_RGB32);
    logo.fill(Qt::red);
    auto build = [&](ReportDocument &doc) {
        doc.startDoc();
        doc.addTable(format, QString(), titles + u';', QColor(), yellow);
        for (int i = 1; i <= 150; ++i) {
            // For i = 1 the row is "B1|GT1000|10|GT1000->GT1004\r\nGT1007->GT1009;", with two
            // range lines.
            const QString row = QStringLiteral("B%1|GT%2|%3|GT%2->GT%4\r\nGT%5->GT%6;")
                                    .arg(i)
                                    .arg(i * 1000)
                                    .arg(i * 10)
                                    .arg(i * 1000 + 4)
                                    .arg(i * 1000 + 7)
                                    .arg(i * 1000 + 9);
            QVERIFY(doc.addTable(format, titles, row, yellow, QColor(), true));
        }
        doc.endDoc();
        stampPages(doc);
        for (int page = 1; page <= doc.pageCount(); ++page) {
            QVERIFY(doc.openPage(page));
            doc.drawPicture(logo, QRectF(800, 500, 720, 720));
            doc.closePage();
        }
    };
    ReportDocument inMemory;
    build(inMemory);
    QVERIFY(!inMemory.pagesOnDisk());
    ReportDocument spilled;
    // A limit of 0 sends finished pages to a temporary file whenever one can be created.
    spilled.setPageMemoryLimit(0);
    build(spilled);
    QCOMPARE(spilled.pagesOnDisk(), tempFolderUsable);

    QVERIFY(inMemory.pageCount() >= 3);
    QCOMPARE(spilled.pageCount(), inMemory.pageCount());
    for (int page = 1; page <= inMemory.pageCount(); ++page) {
        QCOMPARE(spilled.pageText(page), inMemory.pageText(page));
        QImage a(425, 550, QImage::Format_RGB32), b(425, 550, QImage::Format_RGB32);
        QPainter pa(&a), pb(&b);
        inMemory.renderPage(pa, page, QRectF(0, 0, a.width(), a.height()));
        spilled.renderPage(pb, page, QRectF(0, 0, b.width(), b.height()));
        pa.end();
        pb.end();
        // The comparison is pixel for pixel, so stamps and logo must come back from the file
        // exactly.
        QVERIFY2(a == b, qPrintable(QStringLiteral("page %1 paints differently").arg(page)));
        QVERIFY(yellowPixels(spilled, page, 0, spilled.pageHeight()) > 0);
    }
    QVERIFY(spilled.pageText(spilled.pageCount())
                .contains(QStringLiteral("頁次:%1/%1").arg(spilled.pageCount())));

    // A new document starts empty, without the old one's file.
    spilled.startDoc();
    spilled.text(QStringLiteral("新文件"));
    spilled.endDoc();
    QVERIFY(!spilled.pagesOnDisk());
    QCOMPARE(spilled.pageCount(), 1);
    QCOMPARE(spilled.pageText(1), QStringLiteral("新文件"));
}

QTEST_MAIN(TestReportDocument)
#include "tst_reportdocument.moc"
