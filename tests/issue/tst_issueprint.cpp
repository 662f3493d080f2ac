// Tests of printing from the issue screen: the list with and without chosen
// columns, the list coming back after the column-choice mode, and the ticket
// stock report on SQLite and PostgreSQL.
#include "base/appcontext.h"
#include "base/catalog.h"
#include "dialogs/messagebar.h"
#include "document/reportdocument.h"
#include "fixture.h"
#include "flexgrid/flexgrid.h"
#include "issue/issuescreen.h"
#include "platform/dbconnection.h"
#include "query/querywindow.h"
#include "reports/printwindow.h"
#include "reports/reportprogress.h"
#include "screenfixture.h"
#include "scriptedplatform.h"
#include "startup/rights.h"
#include "testdb.h"
#include "ticketfixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Returns the text with all whitespace removed after NFKC normalisation, which folds full-width
// forms such as a full-width colon into their plain form, so page-text checks ignore layout
// spacing and character width.
QString squeezed(const QString &text)
{
    QString out;
    for (const QChar c : text.normalized(QString::NormalizationForm_KC)) {
        if (!c.isSpace())
            out += c;
    }
    return out;
}

// Screen fixture with helpers to run a query and to count the print windows the screen produced,
// either modally through the platform or as visible child windows.
struct Fixture : ScreenFixture
{
    explicit Fixture(const QString &kind) : ScreenFixture(kind, true) {}

    // Lists the batches of one ticket type (all when empty).
    void query(const QString &type = {})
    {
        // The hook intercepts only the query dialog: any other dialog falls through untouched. It
        // sets the type, clears the store so every store is listed, and confirms.
        platform.onDialog = [type](QDialog &dialog) {
            auto *query = qobject_cast<fmQuery *>(&dialog);
            if (!query)
                return;
            query->findChild<QLineEdit *>(QStringLiteral("txtTKType"))->setText(type);
            query->findChild<QLineEdit *>(QStringLiteral("txtStoreID"))->clear();
            query->cmdOK_Click();
        };
        form->cmdQuery_Click();
        // Cleared after the query so later dialogs in the test are not filled in as if they were
        // the query dialog.
        platform.onDialog = nullptr;
    }

    // The preview windows shown modally, as the platform saw them.
    int previewsShown() const
    {
        // Counts the modal dialogs the scripted platform recorded whose object name marks them as
        // print previews.
        int n = 0;
        for (const ScriptedPlatform::Dialog &d : platform.dialogs)
            n += d.objectName == QLatin1String("frmPrint") ? 1 : 0;
        return n;
    }

    // The preview windows of stock reports the screen holds.
    QList<frmPrint *> reportWindows() const
    {
        QList<frmPrint *> out;
        // Only visible windows count, so a report window that was closed or never shown is left
        // out.
        for (frmPrint *w : form->findChildren<frmPrint *>()) {
            if (w->isVisible())
                out << w;
        }
        return out;
    }
};

// Snapshot of how the list looks: header titles, column widths and the first data row, compared as
// a whole by the defaulted equality.
struct ListLook
{
    QStringList titles;
    QList<int> widths;
    QStringList firstRow;
    bool operator==(const ListLook &) const = default;
};

// Reads row 0 for the titles and row 1 for the first data row, one entry per column, so a moved or
// resized column changes the snapshot.
ListLook lookOf(const FlexGrid *grid)
{
    ListLook look;
    for (int c = 0; c < grid->cols(); ++c) {
        look.titles << grid->textMatrix(0, c);
        look.widths << grid->colWidth(c);
        look.firstRow << grid->textMatrix(1, c);
    }
    return look;
}

} // namespace

class TestIssuePrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listWithoutChoice();
    void emptyListStillPrints();
    void columnChoice_data();
    void columnChoice();
    void columnChoicePerUser();
    void columnChoiceReadOnlyProgramFolder();
    void stockReport_data() { addDatabaseKindRows(); }
    void stockReport();
    void stockReportAbandoned();
    void stockReportCancelled();
    void outstandingReport_data() { addDatabaseKindRows(); }
    void outstandingReport();
    void sameFileFromTheTool_data() { addDatabaseKindRows(); }
    void sameFileFromTheTool();
};

void TestIssuePrint::initTestCase()
{
    QVERIFY2(!TestDatabase::postgresServer().isEmpty(),
             "QV310_TEST_PG is not set: run the tests through scripts/test");
}

// Aborts the whole run up front when no PostgreSQL server is configured, since the data-driven
// tests also run each case against PostgreSQL.
void TestIssuePrint::listWithoutChoice()
{
    Fixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    fmQV310 &screen = fx.openScreen();
    fx.query(QStringLiteral("GT"));
    QCOMPARE(screen.screenMode(), ScreenMode::Browse);

    QString page;
    // Answering No to the column question prints the list straight away with the columns as shown.
    fx.platform.answers << platform::MsgAnswer::No;
    // Captures page 1 of the preview while it is open, and checks that the save-document button is
    // hidden in this preview.
    fx.platform.onDialog = [&](QDialog &dialog) {
        auto *w = qobject_cast<frmPrint *>(&dialog);
        QVERIFY(w);
        page = w->vsp()->pageText(1);
        QVERIFY(w->findChild<QPushButton *>(QStringLiteral("cmdSaveDoc"))->isHidden());
    };
    screen.findChild<QPushButton *>(QStringLiteral("cmdPrint"))->click();
    // Exactly one box: the column question, with No as the default, and nothing else such as an
    // error.
    QCOMPARE(fx.platform.boxes.size(), 1);
    QCOMPARE(fx.platform.boxes[0].text, QStringLiteral("是否要選擇列印欄位?"));
    QCOMPARE(fx.platform.boxes[0].buttons, platform::MsgButtons::YesNoDefaultNo);
    QCOMPARE(app().LastMsg, QStringLiteral("是否要選擇列印欄位?"));
    QCOMPARE(fx.previewsShown(), 1);
    QCOMPARE(screen.screenMode(), ScreenMode::Browse);
    QVERIFY(screen.elaMsg()->text().isEmpty());

    const QString text = squeezed(page);
    for (const QString &expected :
         {QStringLiteral("檔案資料查詢列印"), QStringLiteral("批次號"),
          QStringLiteral("20260101-001"), QStringLiteral("20260105-001"), QStringLiteral("GT01500"),
          QStringLiteral("頁次:1/1"), QStringLiteral("程式編號:")})
        QVERIFY2(text.contains(squeezed(expected)), qPrintable(expected + u'\n' + text));
    // The hidden record number column is not printed.
    QVERIFY(!text.contains(QStringLiteral("序號")));
}

void TestIssuePrint::emptyListStillPrints()
{
    Fixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    fmQV310 &screen = fx.openScreen();
    // A row count of 1 is the header row alone, so no data rows are listed.
    QCOMPARE(screen.fgList()->rows(), 1);
    fx.platform.answers << platform::MsgAnswer::No;
    QVERIFY(screen.ExecPrintQry());
    QCOMPARE(fx.previewsShown(), 1);
    frmPrint *w = screen.sharedPrintWindow();
    // Even with no data the report has one page carrying the title and the page count.
    QCOMPARE(w->vsp()->pageCount(), 1);
    const QString text = squeezed(w->vsp()->pageText(1));
    QVERIFY2(text.contains(QStringLiteral("檔案資料查詢列印")), qPrintable(text));
    QVERIFY(text.contains(squeezed(QStringLiteral("頁次:1/1"))));
}

void TestIssuePrint::columnChoice_data()
{
    // Every row moves and resizes columns; the rows differ in whether the choice is confirmed and
    // whether columns are picked.
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("chooseColumns");
    QTest::newRow("moved, confirmed, all columns") << true << false;
    QTest::newRow("moved, confirmed, two chosen") << true << true;
    QTest::newRow("moved, cancelled") << false << true;
}

void TestIssuePrint::columnChoice()
{
    QFETCH(bool, confirm);
    QFETCH(bool, chooseColumns);
    Fixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    fmQV310 &screen = fx.openScreen();
    fx.query(QStringLiteral("GT"));
    FlexGrid *list = screen.fgList();
    // Widening a column first makes the width check after the mode a test of restoring a value set
    // in this session.
    list->setColWidth(4, 150);
    const ListLook before = lookOf(list);
    // Removing any older snapshot makes the existence check below prove that entering the mode
    // wrote it.
    QFile::remove(fmQV310::printSnapshotFile());

    fx.platform.answers << platform::MsgAnswer::Yes;
    // Answering Yes enters the column-choice mode instead of printing: header clicks now move
    // columns, selection is by column, and only the execute button is usable.
    screen.cmdPrint_Click();
    QCOMPARE(screen.screenMode(), ScreenMode::PrintCfg);
    QCOMPARE(screen.elaMsg()->text(), QStringLiteral("請點選標題區選擇要列印的欄位"));
    QVERIFY(QFile::exists(fmQV310::printSnapshotFile()));
    QCOMPARE(QFileInfo(fmQV310::printSnapshotFile()).fileName(), QStringLiteral("FgQV310.Ptmp"));
    QCOMPARE(list->headerClick(), FlexGrid::HeaderClick::Move);
    QCOMPARE(list->selectMode(), FlexGrid::SelectMode::ByColumn);
    QVERIFY(!screen.findChild<QPushButton *>(QStringLiteral("cmdPrint"))->isEnabled());
    QVERIFY(screen.findChild<QPushButton *>(QStringLiteral("cmdExec"))->isEnabled());
    QVERIFY(screen.findChild<QPushButton *>(QStringLiteral("cmdExec"))->hasFocus());
    QVERIFY(list->isEnabled());
    QCOMPARE(fx.previewsShown(), 0);

    // Ticket name (4) moves in front of the batch number (1); widths change.
    list->moveColumn(4, 1);
    // After moving column 4 to 1, the former column 1 shifts to 2, so this changes the batch
    // number column's width.
    list->setColWidth(2, 300);
    if (chooseColumns) {
        list->selectColumn(1); // now the ticket name
        list->selectColumn(5); // first ticket number
        QCOMPARE(list->selectedCols(), (QList<int>{1, 5}));
    }

    QString page;
    fx.platform.onDialog = [&](QDialog &dialog) {
        if (auto *w = qobject_cast<frmPrint *>(&dialog))
            page = w->vsp()->pageText(1);
    };
    // Confirm or cancel by the button named in the data row; both must end the mode.
    screen
        .findChild<QPushButton *>(confirm ? QStringLiteral("cmdExec") : QStringLiteral("cmdCancel"))
        ->click();

    // Either way the list comes back exactly as before the mode, with sorting header clicks and
    // row selection again.
    QCOMPARE(screen.screenMode(), ScreenMode::Browse);
    QCOMPARE(lookOf(list).titles, before.titles);
    QCOMPARE(lookOf(list).widths, before.widths);
    QCOMPARE(lookOf(list).firstRow, before.firstRow);
    QCOMPARE(list->headerClick(), FlexGrid::HeaderClick::Sort);
    QCOMPARE(list->selectMode(), FlexGrid::SelectMode::ByRow);
    QVERIFY(screen.findChild<QPushButton *>(QStringLiteral("cmdPrint"))->isEnabled());
    if (!confirm) {
        QCOMPARE(fx.previewsShown(), 0);
        QVERIFY(screen.elaMsg()->text().isEmpty());
        return;
    }
    QCOMPARE(fx.previewsShown(), 1);
    // A confirmed print reports success in the message line and shows one preview.
    QCOMPARE(screen.elaMsg()->text(), LocalMsg(QStringLiteral("PrintOK")));
    // The printout has the moved order; with chosen columns only those.
    const qsizetype name = page.indexOf(QStringLiteral("票券名稱"));
    const qsizetype batch = page.indexOf(QStringLiteral("批次號"));
    const qsizetype first = page.indexOf(QStringLiteral("票券起號"));
    QVERIFY2(name >= 0 && first > name, qPrintable(page));
    if (chooseColumns) {
        // With two chosen columns the batch column and its values are absent.
        QCOMPARE(batch, -1);
        QVERIFY(!page.contains(QStringLiteral("20260101-001")));
    } else {
        QVERIFY(batch > name);
    }
}

// Each user keeps the list in a private file of their own: another user who
// chooses columns in the same program folder meanwhile does not replace it.
void TestIssuePrint::columnChoicePerUser()
{
    Fixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    // With a permissive umask in effect, the 0600 and 0700 checks show the file and folder get
    // those modes from the code, not from the umask.
    PermissiveUmask umask;
    fmQV310 &screen = fx.openScreen();
    fx.query(QStringLiteral("GT"));
    FlexGrid *list = screen.fgList();
    const ListLook before = lookOf(list);

    fx.platform.answers << platform::MsgAnswer::Yes;
    screen.cmdPrint_Click();
    QCOMPARE(screen.screenMode(), ScreenMode::PrintCfg);
    const QString mine = fmQV310::printSnapshotFile();
    QCOMPARE(QFileInfo(mine).fileName(), QStringLiteral("FgQV310.Ptmp"));
    // The snapshot sits directly in the platform's private folder.
    QCOMPARE(QFileInfo(mine).absolutePath(), QFileInfo(fx.platform.privatePath).absoluteFilePath());
    QCOMPARE(ScriptedPlatform::fileMode(mine), 0600);
    QCOMPARE(ScriptedPlatform::fileMode(fx.platform.privatePath), 0700);

    // Another user's program, from the same folder, keeps another list.
    const QString myFolder = fx.platform.privatePath;
    // The snapshot path is computed from the private folder at call time, so pointing it at
    // another folder stands in for another user's program.
    fx.platform.privatePath = fx.platform.tempPath() + QStringLiteral("/other-user");
    QVERIFY(QDir().mkdir(fx.platform.privatePath,
                         QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    FlexGrid theirs;
    theirs.setCols(2);
    theirs.setRows(2);
    theirs.setTextMatrix(0, 1, QStringLiteral("別人的清單"));
    const QString theirFile = fmQV310::printSnapshotFile();
    QVERIFY(theirFile != mine);
    // A two-column grid with its own title is saved there; if the screen read it back, the
    // comparison below would fail.
    QVERIFY(theirs.saveGrid(theirFile));
    // Restoring the folder before cancelling makes the screen read its own snapshot.
    fx.platform.privatePath = myFolder;

    list->moveColumn(4, 1);
    screen.findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
    QCOMPARE(screen.screenMode(), ScreenMode::Browse);
    // The list equals its state before the mode, and no error box appeared.
    QCOMPARE(lookOf(list), before);
    QCOMPARE(fx.platform.boxes.size(), 1); // the question only
}

// The program folder may be one the user cannot write.
void TestIssuePrint::columnChoiceReadOnlyProgramFolder()
{
    Fixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    fmQV310 &screen = fx.openScreen();
    fx.query(QStringLiteral("GT"));
    FlexGrid *list = screen.fgList();
    const ListLook before = lookOf(list);
    // A folder nobody may create files in, root included.
    fx.platform.exePath = QStringLiteral("/proc/QV310");

    fx.platform.answers << platform::MsgAnswer::Yes;
    screen.cmdPrint_Click();
    QCOMPARE(screen.screenMode(), ScreenMode::PrintCfg);
    list->moveColumn(4, 1);
    screen.findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
    QCOMPARE(screen.screenMode(), ScreenMode::Browse);
    QCOMPARE(lookOf(list), before);
    QCOMPARE(fx.platform.boxes.size(), 1); // the question only
}

void TestIssuePrint::stockReport()
{
    QFETCH(QString, kind);
    Fixture fx(kind);
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    fmQV310 &screen = fx.openScreen();
    fx.query(QStringLiteral("GT"));
    // Four rows: the header and the three GT batches.
    QCOMPARE(screen.fgList()->rows(), 4);
    // The report covers every row, not only the current one.
    screen.fgList()->setRow(2);

    auto *press = screen.findChild<QPushButton *>(QStringLiteral("cmdPrint1"));
    // The stock report opens a non-modal landscape window with the spreadsheet save button shown.
    press->click();
    QVERIFY2(fx.errors().isEmpty(), qPrintable(fx.errors()));
    QList<frmPrint *> windows = fx.reportWindows();
    QCOMPARE(windows.size(), 1);
    frmPrint *w = windows[0];
    QVERIFY(!w->isModal());
    QCOMPARE(w->fvHeader, QStringLiteral("票卷庫存統計表"));
    QCOMPARE(w->fvProgID, QStringLiteral("QV310"));
    QCOMPARE(w->vsp()->orientation(), QPageLayout::Landscape);
    QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("cmdSaveXLS"))->isHidden());

    // Export rows: title, column titles, then one row per batch; every row is padded to 15 cells.
    const QList<QStringList> rows = w->exportRows();
    QCOMPARE(rows.size(), 5);
    for (const QStringList &row : rows)
        QCOMPARE(row.size(), 15);
    QCOMPARE(rows[0][0], QStringLiteral("票卷庫存統計表"));
    QCOMPARE(rows[1].mid(0, 12).join(u'|'),
             QStringLiteral("批次號|分店別|票券類型|票券名稱|票券起號|票券迄號|發行日期|有效日期|"
                            "發行張數|售出張數|庫存張數|庫存編號"));
    // Per batch: batch number, then issued, sold, stock count and the stock range. For the first,
    // 100 issued less 10 sold leaves 90, and the range GT00011->GT00100 is the unsold tail of the
    // batch.
    const QList<QStringList> expected{
        {QStringLiteral("20260101-001"), QStringLiteral("100"), QStringLiteral("10"),
         QStringLiteral("90"), QStringLiteral("GT00011->GT00100")},
        {QStringLiteral("20260101-002"), QStringLiteral("200"), QStringLiteral("0"),
         QStringLiteral("200"), QStringLiteral("GT00101->GT00300")},
        {QStringLiteral("20260105-001"), QStringLiteral("500"), QStringLiteral("120"),
         QStringLiteral("380"), QStringLiteral("GT01121->GT01500")},
    };
    for (int i = 0; i < expected.size(); ++i) {
        const QStringList &row = rows[i + 2];
        // Cells 8 to 11 are issued, sold, stock count and stock number, per the title row.
        QCOMPARE((QStringList{row[0]} + row.mid(8, 4)), expected[i]);
        // The other cells as the list shows them.
        for (int cell = 1; cell < 8; ++cell)
            QCOMPARE(row[cell], screen.fgList()->textMatrix(i + 1, cell + 1));
        // The last three of the 15 cells stay empty.
        QCOMPARE(row.mid(12), QStringList(3, QString()));
    }
    const QString text = squeezed(w->vsp()->pageText(1));
    for (const QString &expectedText :
         {QStringLiteral("票卷庫存統計表"), QStringLiteral("庫存編號"),
          QStringLiteral("GT01121->GT01500"), QStringLiteral("程式編號:QV310")})
        QVERIFY2(text.contains(squeezed(expectedText)), qPrintable(expectedText + u'\n' + text));

    // A second press gives a second window; the screen stays usable.
    press->click();
    // Each press adds a window instead of replacing one, and the screen stays enabled because the
    // windows are not modal.
    QCOMPARE(fx.reportWindows().size(), 2);
    QVERIFY(screen.isEnabled());
}

void TestIssuePrint::stockReportAbandoned()
{
    Fixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    fmQV310 &screen = fx.openScreen();
    // Nothing listed: nothing happens.
    screen.cmdPrint1_Click();
    QCOMPARE(fx.reportWindows().size(), 0);
    QVERIFY(fx.platform.boxes.isEmpty());

    // The XX batch has a sold number "001" shorter than the sequence length,
    // from which a range end has to be computed.
    fx.query();
    // Listing every type brings in the XX batch; the report is abandoned with an error logged
    // under the handler's name, one message box, and no print window left behind.
    screen.cmdPrint1_Click();
    QCOMPARE(fx.reportWindows().size(), 0);
    QCOMPARE(screen.findChildren<frmPrint *>().size(), 0);
    QVERIFY(fx.errors().contains(QStringLiteral("fmQV310_cmdPrint1_Click")));
    QCOMPARE(fx.platform.boxes.size(), 1);

    // An issued count that is not a number abandons it as well.
    fx.query(QStringLiteral("GT"));
    // List column 9 holds the issued count, shown as export cell 8 in the stock test. A
    // non-numeric value abandons the report, so the running box count becomes 2.
    screen.fgList()->setTextMatrix(2, 9, QStringLiteral("二百"));
    screen.cmdPrint1_Click();
    QCOMPARE(fx.reportWindows().size(), 0);
    QCOMPARE(fx.platform.boxes.size(), 2);
}

void TestIssuePrint::stockReportCancelled()
{
    Fixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    fmQV310 &screen = fx.openScreen();
    fx.query(QStringLiteral("GT"));
    // A zero delay makes the progress dialog appear at once so the hook can see it.
    ReportProgress::showAfterMs = 0;
    QString shown;
    // Runs on each event-processing call during the report; it records the label and cancels only
    // the first time, since shown is then non-empty.
    fx.platform.onProcessEvents = [&] {
        auto *progress = screen.findChild<QProgressDialog *>(QStringLiteral("reportProgress"));
        if (!progress || !shown.isEmpty())
            return;
        shown = progress->labelText();
        progress->cancel();
    };
    screen.cmdPrint1_Click();
    // The delay is a shared static, so it is restored before any check can fail and end the test
    // early.
    ReportProgress::showAfterMs = 1000;
    fx.platform.onProcessEvents = nullptr;
    // The first step of three batches was showing when the cancel came.
    QVERIFY2(shown.contains(QStringLiteral("1/3")), qPrintable(shown));
    // A cancelled report leaves no window, no box, no logged error, and no progress dialog.
    QCOMPARE(fx.reportWindows().size(), 0);
    QCOMPARE(screen.findChildren<frmPrint *>().size(), 0);
    QVERIFY(fx.platform.boxes.isEmpty());
    QVERIFY(fx.errors().isEmpty());
    QVERIFY(!screen.findChild<QProgressDialog *>(QStringLiteral("reportProgress")));
}

void TestIssuePrint::outstandingReport()
{
    QFETCH(QString, kind);
    Fixture fx(kind);
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    fmQV310 &screen = fx.openScreen();
    // A fixed clock makes the expired columns and the print time predictable.
    fx.platform.clock = QDateTime(QDate(2027, 1, 1), QTime(9, 0));
    auto *press = screen.findChild<QPushButton *>(QStringLiteral("cmdPrint2"));
    QCOMPARE(press->text(), QStringLiteral("&O票券流通在外統計表"));
    // Nothing listed: nothing happens.
    press->click();
    QCOMPARE(fx.reportWindows().size(), 0);

    fx.query(QStringLiteral("GT"));
    QVERIFY(press->isEnabled());
    press->click();
    QVERIFY2(fx.errors().isEmpty(), qPrintable(fx.errors()));
    QList<frmPrint *> windows = fx.reportWindows();
    QCOMPARE(windows.size(), 1);
    frmPrint *w = windows[0];
    QVERIFY(!w->isModal());
    QCOMPARE(w->fvHeader, QStringLiteral("票券流通在外統計表"));
    QCOMPARE(w->fvProgID, QStringLiteral("QV310"));
    QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("cmdSaveXLS"))->isHidden());
    QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("cmdSavePDF"))->isHidden());

    // The GT batches: one valid to 2026-12-31 with 10 sold, 4 back, at 500 from its
    // sales batch; one without sales; one valid to 2027-01-04 with 120 sold, 30 back
    // and no sales batch in TK_H.
    QList<QStringList> rows = w->exportRows();
    for (QStringList &row : rows)
        QCOMPARE(row.size(), 9);
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows[0][0], QStringLiteral("票券流通在外統計表"));
    QCOMPARE(rows[1].join(u'|'), QStringLiteral("票券類型|票券名稱|有效年月|售出張數|回收張數|"
                                                "流通在外張數|流通在外金額|已過期張數|已過期金額"));
    // First group: 10 sold less 4 back leaves 6 outstanding, worth 6 x 500 = 3000, all expired by
    // the fixed clock.
    QCOMPARE(rows[2].join(u'|'), QStringLiteral("GT|禮券|2026/12|10|4|6|3000|6|3000"));
    // Second group: 120 less 30 is 90 outstanding; with no sales batch its amount is 0, and it has
    // not expired.
    QCOMPARE(rows[3].join(u'|'), QStringLiteral("GT|禮券|2027/01|120|30|90|0|0|0"));
    // Totals add the groups: 10+120 = 130 sold, 4+30 = 34 back, 6+90 = 96 outstanding, amounts
    // 3000.
    QCOMPARE(rows[4].join(u'|'), QStringLiteral("合計|||130|34|96|3000|6|3000"));
    // The last row is a footer holding the print time from the fixed clock and the value 120.
    QVERIFY2(rows[5][0].contains(QStringLiteral("2027/01/01")) &&
                 rows[5][0].contains(QStringLiteral("120")),
             qPrintable(rows[5][0]));
    const QString text = squeezed(w->vsp()->pageText(1));
    for (const QString &expectedText :
         {QStringLiteral("票券流通在外統計表"), QStringLiteral("流通在外金額"),
          QStringLiteral("列印時間"), QStringLiteral("程式編號:QV310"), rows[5][0]})
        QVERIFY2(text.contains(squeezed(expectedText)), qPrintable(expectedText + u'\n' + text));

    // A user without the print right does not see it.
    RightFlags flags;
    // With only these four flags set, applying the rights hides the report button.
    flags.AFlag = flags.QFlag = flags.UFlag = flags.DFlag = QStringLiteral("Y");
    applyRightFlags(flags, &screen);
    QVERIFY(press->isHidden());
}

// The screen's "存檔CSV" and qv310-report give the same bytes for the same list.
void TestIssuePrint::sameFileFromTheTool()
{
    QFETCH(QString, kind);
    Fixture fx(kind);
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    fmQV310 &screen = fx.openScreen();
    // The tool reads the real clock; so does the screen here.
    fx.platform.clock = QDateTime::currentDateTime();
    fx.query(QStringLiteral("GT"));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A suite folder of the tool's own, without settings: the defaults the screen has.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("suite/DAT")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("suite/EXE")));

    // The connection string without its password, which goes by the environment.
    QString connection = fx.database.connectionString();
    const QString password = db::parseConnectionString(connection).value(QStringLiteral("pwd"));
    // Removes the password field case-insensitively with any trailing semicolon; the password goes
    // to the tool through PGPASSWORD instead.
    connection.remove(QRegularExpression(QStringLiteral("Pwd=[^;]*;?"),
                                         QRegularExpression::CaseInsensitiveOption));

    for (const auto &[button, report] :
         {std::pair{QStringLiteral("cmdPrint1"), QStringLiteral("stock")},
          std::pair{QStringLiteral("cmdPrint2"), QStringLiteral("outstanding")}}) {
        screen.findChild<QPushButton *>(button)->click();
        QVERIFY2(fx.errors().isEmpty(), qPrintable(fx.errors()));
        // The newest report window is the one this press just opened.
        frmPrint *w = fx.reportWindows().constLast();
        const QString fromScreen = dir.filePath(report + QStringLiteral("-screen.csv"));
        // The scripted save dialog answers with this path, and the save writes the screen's file
        // there.
        fx.platform.saveAnswers = {fromScreen};
        w->cmdSaveDoc_Click();
        w->cmdExit_Click();

        const QString fromTool = dir.filePath(report + QStringLiteral("-tool.csv"));
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), password);
        tool.setProcessEnvironment(env);
        // The tool gets the same report kind, ticket type, suite folder and connection, and writes
        // its own file.
        tool.start(QStringLiteral(QV310_REPORT_TOOL),
                   {QStringLiteral("--report"), report, QStringLiteral("--type"),
                    QStringLiteral("GT"), QStringLiteral("--suite"),
                    dir.filePath(QStringLiteral("suite")), QStringLiteral("--connection"),
                    connection, QStringLiteral("--output"), fromTool});
        // Waits up to 60 seconds; on a non-zero exit the tool's error output is the failure
        // message.
        QVERIFY(tool.waitForFinished(60000));
        QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
        QFile toolFile(fromTool);
        QVERIFY(toolFile.open(QIODevice::ReadOnly));
        QFile screenFile(fromScreen);
        QVERIFY(screenFile.open(QIODevice::ReadOnly));
        const QByteArray expected = screenFile.readAll();
        // A size floor keeps two empty or near-empty files from passing as equal.
        QVERIFY(expected.size() > 100);
        QCOMPARE(toolFile.readAll(), expected);
    }
}

QTEST_MAIN(TestIssuePrint)
#include "tst_issueprint.moc"
