// Tests of the report preview window: page stamps read back from a PDF,
// paging, printing through the platform, export buttons, CSV, XLS and PDF
// files read back, the stock report's tallest rows whole in the PDF, and
// exports that fail half-way keeping the file they were to replace.
#include "base/appcontext.h"
#include "document/reportdocument.h"
#include "filesizelimit.h"
#include "flexgrid/flexgrid.h"
#include "reports/printwindow.h"
#include "scriptedplatform.h"
#include "tickets/stockreport.h"
#include "xlstools.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTest>

namespace {

// Compatibility normalisation (NFKC) folds full-width forms, such as full-width colons and digits,
// into their plain forms, and all whitespace is dropped. Text taken from the PDF therefore matches
// regardless of line breaks, spacing and character width. Both sides of every comparison go
// through this.
QString squeezed(const QString &text)
{
    QString out;
    for (const QChar c : text.normalized(QString::NormalizationForm_KC)) {
        if (!c.isSpace())
            out += c;
    }
    return out;
}

// Runs the text extractor with UTF-8 output to standard output and splits on form feeds, one entry
// per page. On a timeout or a non-zero exit it returns a single entry holding the error text, so a
// page-count check fails with that text shown.
QStringList pdfPages(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {QStringLiteral("pdftotext failed: ") + QString::fromUtf8(p.readAllStandardError())};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    // A form feed after the last page leaves an empty trailing piece; dropping it keeps the list
    // size equal to the page count.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QPushButton *button(frmPrint &w, const char *name)
{
    return w.findChild<QPushButton *>(QString::fromLatin1(name));
}

// A document of the given number of pages, built as a report routine does.
void buildPages(frmPrint &w, int pages, const QString &title)
{
    // ResetPage comes first, as in a report routine; fvHeader and fvProgID supply the title and
    // program-ID stamps that the tests read back.
    w.ResetPage();
    w.fvHeader = title;
    w.fvProgID = QStringLiteral("QV310");
    ReportDocument *doc = w.vsp();
    doc->startDoc();
    for (int page = 1; page <= pages; ++page) {
        // newPage is called only before the second and later pages, so the document has exactly
        // pages pages with one paragraph each.
        if (page > 1)
            doc->newPage();
        doc->paragraph(QStringLiteral("內容第%1頁").arg(page));
    }
    doc->endDoc();
}

} // namespace

class TestPrintWindow : public QObject
{
    Q_OBJECT

private slots:
    void stampsReadBackFromPdf();
    void logo_data();
    void logo();
    void pagingAndScreenReaderText();
    void printingGoesThroughThePlatform();
    void exportButtons_data();
    void exportButtons();
    void addFGLine();
    void manyLinesReadBack();
    void csvReadBack();
    void xlsReadBack_data();
    void xlsReadBack();
    void cancelledDialogsWriteNothing();
    void cancelledPrintIsQuiet();
    void stockRangesAllInThePdf();
    void failedExportKeepsTheOldFile_data();
    void failedExportKeepsTheOldFile();
};

void TestPrintWindow::stampsReadBackFromPdf()
{
    ScriptedPlatform platform;
    app().CustName = QStringLiteral("示範門市");
    frmPrint w;
    buildPages(w, 2, QStringLiteral("測試報表"));
    QCOMPARE(w.windowTitle(), QStringLiteral("報表預覽畫面"));
    QCOMPARE(w.vsp()->pageCount(), 2);

    const QString pdf = platform.tempPath() + QStringLiteral("/out/測試報表.pdf");
    QDir().mkpath(platform.tempPath() + QStringLiteral("/out"));
    // saveAnswers queues the file name that the scripted save dialog hands back.
    platform.saveAnswers << pdf;
    w.cmdSavePDF_Click();
    QCOMPARE(platform.saveDialogs.size(), 1);
    QCOMPARE(platform.saveDialogs[0].title, QStringLiteral("存檔PDF"));
    QCOMPARE(platform.saveDialogs[0].proposedName, QStringLiteral("測試報表"));
    // The filter is a pipe-separated list of description and pattern pairs, with a trailing pipe.
    QCOMPARE(platform.saveDialogs[0].filter, QStringLiteral("pdf檔案(*.pdf)|*.pdf|所有檔案|*.*|"));

    const QStringList pages = pdfPages(pdf);
    QCOMPARE(pages.size(), 2);
    // The system's short form, Taiwan's where no locale is set.
    const QLocale system = QLocale::system();
    const QLocale locale =
        system.language() == QLocale::C ? QLocale(QLocale::Chinese, QLocale::Taiwan) : system;
    // The print date comes from the platform's clock, so the scripted time fixes the expected
    // stamp.
    const QString date = locale.toString(platform.clock.date(), QLocale::ShortFormat);
    for (int page = 1; page <= 2; ++page) {
        const QString text = squeezed(pages[page - 1]);
        for (const QString &expected :
             {QStringLiteral("示範門市"), QStringLiteral("測試報表"),
              QStringLiteral("列印時間:") + date, QStringLiteral("程式編號:QV310"),
              QStringLiteral("頁次:%1/2").arg(page), QStringLiteral("內容第%1頁").arg(page)})
            QVERIFY2(text.contains(squeezed(expected)), qPrintable(expected + u'\n' + text));
        // The customer name must appear exactly twice on each page, neither missing nor repeated
        // further.
        QCOMPARE(text.count(squeezed(QStringLiteral("示範門市"))), 2);
    }
    QVERIFY(platform.errorLog().isEmpty());
}

void TestPrintWindow::logo_data()
{
    QTest::addColumn<QByteArray>("file"); // "png", "broken" or "missing"
    QTest::addColumn<bool>("drawn");
    QTest::newRow("picture") << QByteArray("png") << true;
    QTest::newRow("unreadable file") << QByteArray("broken") << false;
    QTest::newRow("missing file") << QByteArray("missing") << false;
}

// The logo stands at 800,500 twips at its own size; without one the corner
// stays blank and the window still starts.
void TestPrintWindow::logo()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, drawn);
    ScriptedPlatform platform;
    app().LogoFile = platform.tempPath() + QStringLiteral("/logo.png");
    if (file == "png") {
        QImage picture(32, 32, QImage::Format_RGB32);
        picture.fill(Qt::red);
        picture.setDotsPerMeterX(3780); // 96 dpi: 480 twips a side
        picture.setDotsPerMeterY(3780);
        QVERIFY(picture.save(app().LogoFile));
    } else if (file == "broken") {
        QVERIFY(xlstools::writeFile(app().LogoFile, "not a picture"));
    }
    frmPrint w;
    QCOMPARE(w.windowTitle(), QStringLiteral("報表預覽畫面"));
    buildPages(w, 1, QStringLiteral("標題"));
    const ReportDocument *doc = w.vsp();
    // The page is rendered at a tenth of its twip size, so one pixel is ten twips. The logo at
    // 800,500 twips starts at pixel 80,50, and its 480-twip side covers 48 pixels.
    QImage page(int(doc->pageWidth() / 10), int(doc->pageHeight() / 10), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    doc->renderPage(painter, 1, QRectF(0, 0, page.width(), page.height()));
    painter.end();
    // Inside the logo's square and just outside it, in tenths of twips.
    QCOMPARE(page.pixelColor(80 + 24, 50 + 24) == QColor(Qt::red), drawn);
    // x = 140 lies past the square's right edge at 128, so red there would mean that the logo is
    // drawn larger than its own size.
    QVERIFY(page.pixelColor(80 + 60, 50 + 24) != QColor(Qt::red));
    QVERIFY(platform.errorLog().isEmpty());
    QVERIFY(platform.boxes.isEmpty());
}

void TestPrintWindow::pagingAndScreenReaderText()
{
    ScriptedPlatform platform;
    frmPrint w;
    buildPages(w, 3, QString());
    // The page view's accessible description carries the shown page's text and stamps, which
    // identifies the page on screen.
    const auto description = [&] { return squeezed(w.pageView()->accessibleDescription()); };
    QCOMPARE(w.vsp()->pageShown(), 1);
    QVERIFY(description().contains(squeezed(QStringLiteral("頁次:1/3"))));
    QVERIFY(description().contains(squeezed(QStringLiteral("內容第1頁"))));

    // Previous on the first page and Next on the last page stay where they are and do not wrap.
    w.cmdPrevious_Click();
    QCOMPARE(w.vsp()->pageShown(), 1);
    w.cmdNext_Click();
    QCOMPARE(w.vsp()->pageShown(), 2);
    QVERIFY(description().contains(squeezed(QStringLiteral("內容第2頁"))));
    w.cmdLast_Click();
    QCOMPARE(w.vsp()->pageShown(), 3);
    w.cmdNext_Click();
    QCOMPARE(w.vsp()->pageShown(), 3);
    QVERIFY(description().contains(squeezed(QStringLiteral("頁次:3/3"))));
    w.cmdFirst_Click();
    QCOMPARE(w.vsp()->pageShown(), 1);

    // The strip toggles the zoom between the automatic mode and 80 percent.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.vsp()->zoomMode(), ReportDocument::ZoomAutomatic);
    // A click at 2,2 in the vsFrame strip switches to 80 percent, and toggleZoom switches back.
    QTest::mouseClick(w.findChild<QWidget *>(QStringLiteral("vsFrame")), Qt::LeftButton, {},
                      QPoint(2, 2));
    QCOMPARE(w.vsp()->zoomMode(), ReportDocument::ZoomPercentage);
    QCOMPARE(w.vsp()->zoom(), 80);
    w.toggleZoom();
    QCOMPARE(w.vsp()->zoomMode(), ReportDocument::ZoomAutomatic);

    // Esc leaves: the window is hidden, not destroyed, and keeps its pages.
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(w.isHidden());
    QCOMPARE(w.vsp()->pageCount(), 3);
}

void TestPrintWindow::printingGoesThroughThePlatform()
{
    ScriptedPlatform platform;
    frmPrint w;
    // No pages yet: no printer dialog.
    w.cmdSetupPrinter_Click();
    QCOMPARE(platform.printerSetups, 0);

    buildPages(w, 3, QStringLiteral("列印"));
    w.cmdPrint_Click();
    // Printing shows the hourglass and then restores the default pointer. The platform receives a
    // PDF, whose page count is read back.
    QCOMPARE(platform.pointers, (QList<platform::MousePointer>{platform::MousePointer::Hourglass,
                                                               platform::MousePointer::Default}));
    QCOMPARE(platform.printouts.size(), 1);
    QCOMPARE(platform.printouts[0].pages, 3);
    QCOMPARE(pdfPages(platform.printouts[0].pdf).size(), 3);
    // The Print button is enabled again once printing is over.
    QVERIFY(button(w, "cmdPrint")->isEnabled());

    w.cmdNext_Click();
    // After Next, Print page prints only the shown page, so from and to are both 2.
    w.cmdPrintPage_Click();
    QCOMPARE(platform.printouts.size(), 2);
    QCOMPARE(platform.printouts[1].from, 2);
    QCOMPARE(platform.printouts[1].to, 2);
    const QStringList one = pdfPages(platform.printouts[1].pdf);
    QCOMPARE(one.size(), 1);
    QVERIFY(squeezed(one[0]).contains(squeezed(QStringLiteral("頁次:2/3"))));

    // The queued answers give the setup dialog's results: a refused setup prints nothing, and an
    // accepted one prints the whole document.
    platform.printerSetupAnswers << false << true;
    w.cmdSetupPrinter_Click();
    QCOMPARE(platform.printouts.size(), 2);
    w.cmdSetupPrinter_Click();
    QCOMPARE(platform.printerSetups, 2);
    QCOMPARE(platform.printouts.size(), 3);
    QCOMPARE(platform.printouts[2].pages, 3);

    // A refusing printer is reported under the button's label, with the
    // pointer back before the box.
    platform.printerFails = true;
    QList<platform::MousePointer> pointerAtBox;
    // onBox records the pointer at the moment the box appears, which shows that the default
    // pointer was back first.
    platform.onBox = [&](const ScriptedPlatform::Box &) {
        pointerAtBox << platform.pointers.last();
    };
    w.cmdPrint_Click();
    platform.onBox = {};
    QCOMPARE(pointerAtBox, QList<platform::MousePointer>{platform::MousePointer::Default});
    // The error log names the handler that failed.
    QVERIFY(platform.errorLog().contains(QStringLiteral("cmdPrint_Click")));
    QVERIFY(button(w, "cmdPrint")->isEnabled());
    w.cmdPrintPage_Click();
    QVERIFY(platform.errorLog().contains(QStringLiteral("cmdPrintPage_Click")));
    // Each failed print gives one box, two in all.
    QCOMPARE(platform.boxes.size(), 2);
}

void TestPrintWindow::exportButtons_data()
{
    QTest::addColumn<QList<int>>("resets"); // 0 means ResetPage without a count
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("cols");
    // A cols value of -1 skips the column check on a fresh window. A reset without a count hides
    // the CSV and XLS buttons and leaves 100 export columns. The last reset decides.
    QTest::newRow("fresh window") << QList<int>{} << false << -1;
    QTest::newRow("with a count") << QList<int>{15} << true << 15;
    QTest::newRow("without a count") << QList<int>{0} << false << 100;
    QTest::newRow("without after with") << QList<int>{15, 0} << false << 100;
    QTest::newRow("with after without") << QList<int>{0, 3} << true << 3;
}

void TestPrintWindow::exportButtons()
{
    QFETCH(QList<int>, resets);
    QFETCH(bool, shown);
    QFETCH(int, cols);
    ScriptedPlatform platform;
    frmPrint w;
    for (int count : resets) {
        if (count > 0)
            w.ResetPage(count);
        else
            w.ResetPage();
    }
    QCOMPARE(!button(w, "cmdSaveDoc")->isHidden(), shown);
    QCOMPARE(!button(w, "cmdSaveXLS")->isHidden(), shown);
    QVERIFY(!button(w, "cmdSavePDF")->isHidden());
    QCOMPARE(button(w, "cmdSaveXLS")->text(), QStringLiteral("存檔XLS"));
    QCOMPARE(button(w, "cmdSaveDoc")->text(), QStringLiteral("存檔CSV"));
    QCOMPARE(button(w, "cmdPrint")->text(), QStringLiteral("&P 列印"));
    QCOMPARE(button(w, "cmdNext")->toolTip(), QStringLiteral("下一頁"));
    if (cols > 0) {
        QCOMPARE(w.exportColumns(), cols);
        QCOMPARE(w.exportRowCount(), 0);
    }
}

void TestPrintWindow::addFGLine()
{
    ScriptedPlatform platform;
    frmPrint w;
    w.ResetPage(4);
    // The preview's separators "#;" after a reset; the row separator at the
    // end is dropped, cells beyond the columns are not kept.
    w.AddFGLine(QStringLiteral("a#b#c;"));
    w.AddFGLine(QString());
    w.vsp()->setTableSeparators(QStringLiteral("|;"));
    w.AddFGLine(QStringLiteral("1|2|3|4|5;"));
    const QList<QStringList> rows = w.exportRows();
    QCOMPARE(rows.size(), 3);
    // A line with fewer cells than the four columns is padded with empty strings.
    QCOMPARE(rows[0], (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                   QString()}));
    // An empty line still gives a row of four empty cells.
    QCOMPARE(rows[1], QStringList(4, QString()));
    QCOMPARE(rows[2], (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                   QStringLiteral("4")}));
}

// Past a megabyte the export rows move to a temporary file: they still read
// back whole and in order, in the workbook rows and the CSV alike.
void TestPrintWindow::manyLinesReadBack()
{
    ScriptedPlatform platform;
    frmPrint w;
    w.ResetPage(3);
    w.vsp()->setTableSeparators(QStringLiteral("|;"));
    // Each third cell holds 20 ranges of 20 characters with their CRLFs, 400 characters, plus the
    // index, so 2000 lines carry some 800,000 characters.
    const QString ranges = QStringLiteral("GT000001->GT000002\r\n").repeated(20);
    const int lines = 2000;
    for (int i = 0; i < lines; ++i)
        QVERIFY(w.AddFGLine(QStringLiteral("批%1||%2;").arg(i).arg(ranges + QString::number(i))));
    QCOMPARE(w.exportRowCount(), lines);
    const QList<QStringList> rows = w.exportRows();
    QCOMPARE(rows.size(), lines);
    // Checks at the first, second, middle and last rows show that the order holds across the
    // temporary file.
    for (int i : {0, 1, lines / 2, lines - 1})
        QCOMPARE(rows[i], (QStringList{QStringLiteral("批%1").arg(i), QString(),
                                       ranges + QString::number(i)}));
    const QString file = platform.tempPath() + QStringLiteral("/many.csv");
    QString error;
    QVERIFY2(w.saveCsv(file, &error), qPrintable(error));
    QFile csv(file);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    // A cell holding CRLFs is quoted, so the file's last line ends with the closing quote and
    // CRLF.
    QVERIFY(text.contains(QStringLiteral("批0,,\"GT000001")));
    QVERIFY(text.endsWith(QStringLiteral("GT000002\r\n%1\"\r\n").arg(lines - 1)));
    // Each row after the first begins with CRLF and the first cell's prefix, so this count proves
    // that no row was lost or split by its embedded line breaks.
    QCOMPARE(text.count(QStringLiteral("\r\n批")), lines - 1);
}

void TestPrintWindow::csvReadBack()
{
    ScriptedPlatform platform;
    frmPrint w;
    w.ResetPage(4);
    w.vsp()->setTableSeparators(QStringLiteral("|;"));
    w.AddFGLine(QStringLiteral("票卷庫存統計表;"));
    // Commas, double quotes and CRLFs inside a cell force quoting, and inner quotes are doubled;
    // the one-cell title line is padded with commas to four columns.
    w.AddFGLine(QStringLiteral("逗號,在內|引號\"在內|A00001->A00002\r\nA00005->A00009|;"));
    // Cells starting with =, @, or a sign followed by an expression get a leading apostrophe,
    // while a plain -12 is written as is.
    w.AddFGLine(QStringLiteral("=HYPERLINK(\"http://x\")|@cmd|-12|-2+3;"));
    const QString file = platform.tempPath() + QStringLiteral("/out.csv");
    platform.saveAnswers << file;
    w.cmdSaveDoc_Click();
    QCOMPARE(platform.saveDialogs[0].title, QStringLiteral("存檔CSV"));
    // With no header set, a fixed default name is proposed.
    QCOMPARE(platform.saveDialogs[0].proposedName, QStringLiteral("QV310報表輸出"));
    QCOMPARE(platform.saveDialogs[0].filter, QStringLiteral("csv檔案(*.csv)|*.csv|所有檔案|*.*|"));

    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The file starts with a UTF-8 byte order mark, and the rest is compared as text.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(
        QString::fromUtf8(bytes.mid(3)),
        QStringLiteral("票卷庫存統計表,,,\r\n"
                       "\"逗號,在內\",\"引號\"\"在內\",\"A00001->A00002\r\nA00005->A00009\",\r\n"
                       "\"'=HYPERLINK(\"\"http://x\"\")\",'@cmd,-12,'-2+3\r\n"));
}

void TestPrintWindow::xlsReadBack_data()
{
    QTest::addColumn<bool>("sample");
    QTest::newRow("new workbook") << false;
    QTest::newRow("copy of the sample") << true;
}

void TestPrintWindow::xlsReadBack()
{
    QFETCH(bool, sample);
    ScriptedPlatform platform;
    const QString programFolder = QFileInfo(platform.exePath).absolutePath();
    // The multi-sheet Report.xls is written beside the program, where the export picks it up as
    // its template.
    if (sample) {
        QString error;
        QVERIFY2(xlstools::makeSample(QStringLiteral("xlwt"), QStringLiteral("multi"),
                                      programFolder + QStringLiteral("/Report.xls"), &error),
                 qPrintable(error));
    }
    frmPrint w;
    w.ResetPage(3);
    w.fvHeader = QStringLiteral("票卷庫存統計表");
    w.vsp()->setTableSeparators(QStringLiteral("|;"));
    w.AddFGLine(QStringLiteral("票卷庫存統計表;"));
    w.AddFGLine(QStringLiteral(" O'Neil |A00001->A00002\r\nA00005->A00009|3;"));

    const QString file = platform.tempPath() + QStringLiteral("/out/票卷庫存統計表.xls");
    QDir().mkpath(platform.tempPath() + QStringLiteral("/out"));
    // An older file already stands at the target and must be replaced.
    QVERIFY(xlstools::writeFile(file, "an older file in the way"));
    // The current directory is moved to the temporary folder, and the check below expects the
    // export to leave it at the program folder.
    QDir::setCurrent(platform.tempPath());
    platform.saveAnswers << file;
    w.cmdSaveXLS_Click();
    QCOMPARE(platform.saveDialogs[0].title, QStringLiteral("存檔XLS"));
    QCOMPARE(platform.saveDialogs[0].proposedName, QStringLiteral("票卷庫存統計表"));
    QCOMPARE(platform.saveDialogs[0].filter, QStringLiteral("xls檔案(*.xls)|*.xls|所有檔案|*.*|"));
    QCOMPARE(QDir::currentPath(), programFolder);
    QVERIFY2(platform.errorLog().isEmpty(), qPrintable(platform.errorLog()));

    // The workbook is read back with an external reader; an error key in the result means that it
    // could not be read.
    const QJsonObject book = xlstools::readWithXlrd(file, false);
    QVERIFY2(!book.contains(QStringLiteral("error")),
             qPrintable(book.value(QStringLiteral("error")).toString()));
    const QJsonObject report = xlstools::sheet(book, QStringLiteral("REPORT"));
    QVERIFY(!report.isEmpty());
    // Leading and trailing spaces are trimmed, so " O'Neil " becomes "O'Neil", and CRLFs inside a
    // cell are kept.
    const QList<QStringList> rows{{QStringLiteral("票卷庫存統計表"), QString(), QString()},
                                  {QStringLiteral("O'Neil"),
                                   QStringLiteral("A00001->A00002\r\nA00005->A00009"),
                                   QStringLiteral("3")}};
    if (sample) {
        // Below what the sample's sheet already holds; its other sheets stay.
        const int firstRow = report.value(QStringLiteral("nrows")).toInt() - 2;
        QVERIFY(firstRow > 0);
        QVERIFY(!xlstools::sheet(book, QStringLiteral("封面")).isEmpty());
        const QMap<QString, QJsonArray> cells = xlstools::cellsByPosition(report);
        QCOMPARE(cells.value(QStringLiteral("%1,0").arg(firstRow)).at(1).toString(), rows[0][0]);
        QCOMPARE(cells.value(QStringLiteral("%1,0").arg(firstRow + 1)).at(1).toString(),
                 rows[1][0]);
        QCOMPARE(cells.value(QStringLiteral("%1,1").arg(firstRow + 1)).at(1).toString(),
                 rows[1][1]);
    } else {
        // A new workbook gets a header row F0 to F2, one name per export column, before the data
        // rows, and the comparison starts at row 0.
        const QString diff = xlstools::compareTextRows(
            report,
            QList<QStringList>{{QStringLiteral("F0"), QStringLiteral("F1"), QStringLiteral("F2")}} +
                rows,
            0);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
}

void TestPrintWindow::cancelledDialogsWriteNothing()
{
    ScriptedPlatform platform;
    frmPrint w;
    buildPages(w, 1, QString());
    w.ResetPage(2);
    w.AddFGLine(QStringLiteral("a#b;"));
    const QString before = QDir::currentPath();
    // Cancelled, and a bare name coming back as from a cancelled dialog.
    w.cmdSaveDoc_Click();
    // A name equal to the proposed one with no folder counts as a cancel, so no file appears in
    // the current folder.
    platform.saveAnswers << QStringLiteral("QV310報表輸出");
    w.cmdSaveXLS_Click();
    w.cmdSavePDF_Click();
    QCOMPARE(platform.saveDialogs.size(), 3);
    QVERIFY(platform.boxes.isEmpty());
    QVERIFY(platform.errorLog().isEmpty());
    // Cancelling leaves the current directory where it was.
    QCOMPARE(QDir::currentPath(), before);
    QVERIFY(!QFile::exists(QStringLiteral("QV310報表輸出")));
}

// Without a printer the print dialog comes up; cancelling it is no failure.
void TestPrintWindow::cancelledPrintIsQuiet()
{
    ScriptedPlatform platform;
    frmPrint w;
    buildPages(w, 2, QStringLiteral("列印"));
    platform.printCancelled = true;
    w.cmdPrint_Click();
    w.cmdPrintPage_Click();
    // With the print dialog still cancelled, an accepted setup prints nothing either.
    platform.printerSetupAnswers << true;
    w.cmdSetupPrinter_Click();
    QVERIFY(platform.printouts.isEmpty());
    QVERIFY(platform.boxes.isEmpty());
    QVERIFY(platform.errorLog().isEmpty());
    QVERIFY(button(w, "cmdPrint")->isEnabled());
}

// GT00001..GT01000 with every third ticket sold has 334 stock ranges in one
// cell, taller than a page: the row goes on over the next pages and every
// range is in the PDF.
void TestPrintWindow::stockRangesAllInThePdf()
{
    ScriptedPlatform platform;
    app().CustName = QStringLiteral("示範門市");
    // Every third number from 3 to 999 is marked sold, 333 tickets, which splits the 1000 into 334
    // unsold ranges: 332 pairs, the single 1000, and the 1 to 2 pair. The sold numbers are padded
    // to five digits like the bounds.
    stockreport::StockRangeWalk walk(QStringLiteral("GT00001"), QStringLiteral("GT01000"), 5);
    for (int n = 3; n <= 1000; n += 3)
        QVERIFY(walk.add(QStringLiteral("GT%1").arg(n, 5, 10, QLatin1Char('0'))));
    QVERIFY(walk.finish());
    const QStringList ranges = walk.ranges().split(QStringLiteral("\r\n"));
    QCOMPARE(ranges.size(), 334);
    stockreport::StockBatch batch;
    batch.csno = QStringLiteral("20261201-001");
    batch.storeId = QStringLiteral("A01");
    batch.tkType = QStringLiteral("GT");
    batch.tkDscp = QStringLiteral("禮券");
    batch.tkNoB = QStringLiteral("GT00001");
    batch.tkNoE = QStringLiteral("GT01000");
    batch.tkDate = QStringLiteral("2026/12/01");
    batch.tkValidDate = QStringLiteral("2027/12/01");
    batch.tkCount = QStringLiteral("1000");
    stockreport::StockLine line;
    // makeStockLine turns the batch and the walk's ranges into the report's row text.
    QVERIFY(stockreport::makeStockLine(batch, walk.seen(), walk.ranges(), &line, nullptr));

    // As the report routine builds it.
    frmPrint w;
    w.ResetPage(stockreport::exportColumns);
    ReportDocument *doc = w.vsp();
    doc->setTableSeparators(stockreport::tableSeparators);
    w.fvHeader = stockreport::reportTitle;
    w.fvProgID = QStringLiteral("QV310");
    doc->setOrientation(QPageLayout::Landscape);
    doc->startDoc();
    doc->setFontSize(stockreport::fontSize);
    const QColor shade(0xC0, 0xC0, 0xC0);
    // The first table prints only the shaded column titles; the second passes the titles as the
    // header of the data row.
    QVERIFY(doc->addTable(stockreport::tableFormat, QString(), stockreport::columnTitles, QColor(),
                          shade));
    QVERIFY(doc->addTable(stockreport::tableFormat, stockreport::columnTitles, line.text(), shade,
                          QColor(), true));
    doc->endDoc();

    const QString pdf = platform.tempPath() + QStringLiteral("/out/庫存.pdf");
    QDir().mkpath(platform.tempPath() + QStringLiteral("/out"));
    platform.saveAnswers << pdf;
    w.cmdSavePDF_Click();
    QVERIFY2(platform.errorLog().isEmpty(), qPrintable(platform.errorLog()));
    const QStringList pages = pdfPages(pdf);
    QCOMPARE(pages.size(), doc->pageCount());
    // The single row must spill over several pages, at least four.
    QVERIFY(pages.size() >= 4);
    const QString all = squeezed(pages.join(QString()));
    // Each range must appear exactly once: none may be lost at a page break, and none may be
    // printed on two pages.
    for (const QString &range : ranges)
        QVERIFY2(all.count(range) == 1, qPrintable(range));
    // Every page has the column titles and its stamps.
    for (int page = 1; page <= pages.size(); ++page) {
        const QString text = squeezed(pages[page - 1]);
        QVERIFY(text.contains(squeezed(QStringLiteral("頁次:%1/%2").arg(page).arg(pages.size()))));
        QVERIFY(text.contains(QStringLiteral("批次號")) &&
                text.contains(QStringLiteral("庫存編號")));
    }
}

void TestPrintWindow::failedExportKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("sample");
    QTest::addColumn<QString>("label");
    QTest::newRow("PDF") << "cmdSavePDF" << false << "frmPrint_cmdSavePDF_Click";
    QTest::newRow("CSV") << "cmdSaveDoc" << false << "frmPrint_cmdSaveDoc_Click";
    // XLS failures are reported under the save routine's name, not the button handler's.
    QTest::newRow("XLS") << "cmdSaveXLS" << false << "frmVSPBlank_Save2XLS";
    QTest::newRow("XLS into the sample") << "cmdSaveXLS" << true << "frmVSPBlank_Save2XLS";
}

// The disk fills up half-way: the old file is as it was, no temporary file is
// left, and the box says what failed and that the old file is kept.
void TestPrintWindow::failedExportKeepsTheOldFile()
{
    QFETCH(QString, button);
    QFETCH(bool, sample);
    QFETCH(QString, label);
    ScriptedPlatform platform;
    if (sample) {
        QString error;
        QVERIFY2(xlstools::makeSample(QStringLiteral("xlwt"), QStringLiteral("multi"),
                                      QFileInfo(platform.exePath).absolutePath() +
                                          QStringLiteral("/Report.xls"),
                                      &error),
                 qPrintable(error));
    }
    frmPrint w;
    buildPages(w, 3, QStringLiteral("庫存"));
    w.ResetPage(3);
    // Three pages and 2000 export lines give every format well over 4096 bytes to write, so each
    // export reaches the limit.
    for (int i = 0; i < 2000; ++i)
        w.AddFGLine(QStringLiteral("20261201-%1#禮券#GT%1->GT%2;").arg(i).arg(i + 9));

    const QString folder = platform.tempPath() + QStringLiteral("/out");
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/昨天的報表");
    const QByteArray old = QByteArray("the report kept from yesterday\r\n").repeated(20);
    QVERIFY(xlstools::writeFile(file, old));
    platform.saveAnswers << file;
    {
        // The file size is capped at 4096 bytes while full is in scope; the block ends the cap
        // before the checks read the files.
        FileSizeLimit full(4096);
        QVERIFY(full.isActive());
        w.findChild<QPushButton *>(button)->click();
    }
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), old);
    // Hidden files are listed too, so a temporary file left beside the kept one would show.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("昨天的報表")});
    QCOMPARE(platform.boxes.size(), 1);
    const QString text = platform.boxes[0].text;
    // The box must name the failing routine, the path and the system's error text, and say that
    // the old file is kept.
    QVERIFY2(text.contains(label) && text.contains(file) &&
                 text.contains(QStringLiteral("File too large")) &&
                 text.contains(QStringLiteral("原有的檔案保留未變更")),
             qPrintable(text));
}

QTEST_MAIN(TestPrintWindow)
#include "tst_printwindow.moc"
