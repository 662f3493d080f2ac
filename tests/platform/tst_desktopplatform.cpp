// TestDesktopPlatform: the save dialog's filters and the print dialog as the
// platform of a real run shows them.

#include "platform/desktopplatform.h"
#include "document/reportdocument.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestDesktopPlatform : public QObject
{
    Q_OBJECT

private slots:
    void fileFilters_data();
    void fileFilters();
    void everyFileUnderAllFiles();
    void cancelledPrintDialogIsNoFailure();
};

// Each row maps a filter of name|pattern pairs to Qt's form, with pairs joined by ";;".
void TestDesktopPlatform::fileFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("qt");
    // A name that already carries its pattern is kept as it is, a bare name gets its pattern
    // appended, and *.* becomes * so that files without a dot match too.
    QTest::newRow("preview") << QStringLiteral("csv檔案(*.csv)|*.csv|所有檔案|*.*|")
                             << QStringLiteral("csv檔案(*.csv);;所有檔案 (*)");
    QTest::newRow("list window") << QStringLiteral("csv檔案(*.csv)|*.csv|All Files (*.*)|*.*|")
                                 << QStringLiteral("csv檔案(*.csv);;All Files (*)");
    // Patterns separated by ";" become space-separated inside the parentheses.
    QTest::newRow("two patterns") << QStringLiteral("Excel|*.xls;*.xlsx|")
                                  << QStringLiteral("Excel (*.xls *.xlsx)");
    // A trailing name with no pattern is kept as it is.
    QTest::newRow("name without pattern")
        << QStringLiteral("xls檔案(*.xls)|*.xls|其他") << QStringLiteral("xls檔案(*.xls);;其他");
    QTest::newRow("empty") << QString() << QString();
}

void TestDesktopPlatform::fileFilters()
{
    QFETCH(QString, filter);
    QFETCH(QString, qt);
    QCOMPARE(platform::qtFileFilter(filter), qt);
}

// What Qt's own dialog lists under each filter of the preview's CSV save.
void TestDesktopPlatform::everyFileUnderAllFiles()
{
    QTemporaryDir dir;
    const QStringList files{QStringLiteral("README"), QStringLiteral("a.csv"),
                            QStringLiteral("報表.pdf")};
    for (const QString &name : files) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // DontUseNativeDialog makes Qt build its own dialog, whose QFileSystemModel the test reads the
    // filters from.
    QFileDialog dialog(nullptr, QStringLiteral("存檔CSV"), dir.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(
        platform::qtFileFilter(QStringLiteral("csv檔案(*.csv)|*.csv|所有檔案|*.*|")));
    auto *model = dialog.findChild<QFileSystemModel *>();
    QVERIFY(model);
    const QStringList filters = dialog.nameFilters();
    QCOMPARE(filters.size(), 2);
    const auto listed = [&](const QString &filter) {
        dialog.selectNameFilter(filter);
        // The directory is listed with QDir using the model's current name filters, so the result
        // does not wait on the model's background loading and comes back sorted by name.
        return QDir(dir.path()).entryList(model->nameFilters(), QDir::Files, QDir::Name);
    };
    QCOMPARE(listed(filters[0]), QStringList{QStringLiteral("a.csv")});
    // The all-files filter must list README too, which has no dot and so would not match *.*.
    QCOMPARE(listed(filters[1]), files);
}

// Without a printer "列印" brings up the print dialog; closing it is the
// person's choice: false, and no error text for a box.
void TestDesktopPlatform::cancelledPrintDialogIsNoFailure()
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("this machine has a printer, so no dialog comes up before printing");
    DesktopPlatform platform;
    ReportDocument doc;
    doc.startDoc();
    doc.text(QStringLiteral("本文"));
    doc.endDoc();
    bool shown = false;
    QTimer closer;
    // Every 50 ms the timer checks for a print dialog that has become the active modal widget and
    // rejects it.
    connect(&closer, &QTimer::timeout, this, [&] {
        if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
            shown = true;
            dialog->reject();
        }
    });
    closer.start(50);
    // Filled in advance so that the empty check below proves printDocument cleared it.
    QString error = QStringLiteral("left from before");
    QVERIFY(!platform.printDocument(doc, 1, -1, &error));
    QVERIFY(shown);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

QTEST_MAIN(TestDesktopPlatform)
#include "tst_desktopplatform.moc"
