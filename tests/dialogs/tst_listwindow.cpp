/*
 * Tests the frmSelect list picker against both SQLite and PostgreSQL. Each test creates a
 * TestDatabase, makes it the main connection, fills xxCODE and passes an open query to PickRST
 * together with a '|'-separated heading, an optional caption and a single-choice flag. A
 * ModalScript callback drives the dialog while it is open. Afterwards the test checks the return
 * value, PickCode, PickDscp and that the form is hidden. Because rows are ordered by Code, grid
 * row 0 is the heading and rows 1 to 3 hold A1, B2 and C3.
 */
#include "base/appcontext.h"
#include "dialogs/listwindow.h"
#include "modal.h"
#include "flexgrid/flexgrid.h"
#include "scriptedplatform.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace {

// One heading per selected column.
const QString head = QStringLiteral("代碼|說明|備註");

// where is pasted between the table name and ORDER BY, so a caller must supply the WHERE keyword
// itself. Ordering by Code fixes the grid rows.
bool openCodes(QSqlQuery &q, const QString &where = {})
{
    ErrInfo err;
    return app().MainConnection->select(QStringLiteral("SELECT Code, Dscp, Remark FROM xxCODE ") +
                                            where + QStringLiteral(" ORDER BY Code"),
                                        q, &err);
}

// B2 has a NULL Remark, so its CSV line ends with an empty field.
bool fillCodes()
{
    ErrInfo err;
    return app().MainConnection->execute(
        QStringLiteral("INSERT INTO xxCODE (CodeType, Code, Dscp, Remark) VALUES "
                       "('TK', 'A1', '禮券', '一般'), ('TK', 'B2', '折價券', NULL), "
                       "('TK', 'C3', '兌換券', '停用')"),
        nullptr, &err);
}

QPoint cellCentre(FlexGrid *grid, int row, int col)
{
    return grid->visualRect(grid->model()->index(row - grid->fixedRows(), col)).center();
}

} // namespace

class tst_ListWindow : public QObject
{
    Q_OBJECT

private slots:
    void confirm_data();
    void confirm();
    void okOnHeadingRow_data() { addDatabaseKindRows(); }
    void okOnHeadingRow();
    void nothingToShow_data() { addDatabaseKindRows(); }
    void nothingToShow();
    void save_data();
    void save();
};

// Enter and Space are expected to return true yet leave PickCode empty, while double-click and OK
// pick B2. Escape and cancel return false with an empty code. The single flag hides cmdOK, so the
// OK row runs with single off.
void tst_ListWindow::confirm_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("single");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("code");
    for (const char *kind : {"sqlite", "postgresql"}) {
        const QString k = QString::fromLatin1(kind);
        QTest::addRow("%s, double-click", kind) << k << "doubleClick" << true << true << "B2";
        QTest::addRow("%s, Enter", kind) << k << "Enter" << true << true << "";
        QTest::addRow("%s, Space", kind) << k << "Space" << true << true << "";
        QTest::addRow("%s, OK", kind) << k << "OK" << false << true << "B2";
        QTest::addRow("%s, Escape", kind) << k << "Escape" << true << false << "";
        QTest::addRow("%s, cancel", kind) << k << "cancel" << false << false << "";
    }
}

void tst_ListWindow::confirm()
{
    QFETCH(QString, kind);
    QFETCH(QString, action);
    QFETCH(bool, single);
    QFETCH(bool, result);
    QFETCH(QString, code);
    ScriptedPlatform platform;
    platform.execDialogs = true;
    TestDatabase db(kind);
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    QVERIFY(db.connectMain());
    QVERIFY(fillCodes());
    QSqlQuery q;
    QVERIFY(openCodes(q));

    frmSelect &form = frmSelect::instance();
    // Set beforehand so each row proves that PickRST replaced it, even with an empty string.
    form.PickCode = QStringLiteral("OLD");
    ModalScript script;
    QString caption, heading;
    bool okShown = true, selectAllShown = true;
    int rows = 0;
    script.when(QStringLiteral("frmSelect"), [&](QWidget *w) {
        auto *grid = child<FlexGrid>(w, "fgCode");
        caption = w->windowTitle();
        heading = grid->textMatrix(0, 1);
        rows = grid->rows();
        okShown = child<QPushButton>(w, "cmdOK")->isVisible();
        selectAllShown = child<QWidget>(w, "chkSelectAll")->isVisible();
        // Row 2 is B2, the second data row below the heading.
        grid->setRow(2);
        if (action == QLatin1String("doubleClick"))
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, 2, 0));
        else if (action == QLatin1String("Enter"))
            QTest::keyClick(grid, Qt::Key_Return);
        else if (action == QLatin1String("Space"))
            QTest::keyClick(grid, Qt::Key_Space);
        else if (action == QLatin1String("Escape"))
            QTest::keyClick(grid, Qt::Key_Escape);
        else if (action == QLatin1String("OK"))
            QTest::mouseClick(child<QPushButton>(w, "cmdOK"), Qt::LeftButton);
        else
            QTest::mouseClick(child<QPushButton>(w, "cmdCancel"), Qt::LeftButton);
    });

    QCOMPARE(form.PickRST(q, head, QString(), single), result);

    QVERIFY(!script.missed);
    QCOMPARE(caption, QStringLiteral("輔助輸入視窗"));
    QCOMPARE(heading, QStringLiteral("說明"));
    // The heading row plus three codes.
    QCOMPARE(rows, 4);
    QCOMPARE(okShown, !single);
    QVERIFY(!selectAllShown);
    QCOMPARE(form.PickCode, code);
    if (!code.isEmpty())
        QCOMPARE(form.PickDscp, QStringLiteral("折價券"));
    if (action == QLatin1String("cancel"))
        QCOMPARE(form.PickDscp, QString());
    QVERIFY(form.isHidden());
}

// With the heading row current, OK must not choose anything. A frmSure notice appears instead, its
// text is also kept in app().LastMsg, and the list stays open until Escape.
void tst_ListWindow::okOnHeadingRow()
{
    QFETCH(QString, kind);
    ScriptedPlatform platform;
    platform.execDialogs = true;
    TestDatabase db(kind);
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    QVERIFY(db.connectMain());
    QVERIFY(fillCodes());
    QSqlQuery q;
    QVERIFY(openCodes(q));

    ModalScript script;
    QString notice, caption;
    bool stillOpen = false;
    script.when(QStringLiteral("frmSelect"), [&](QWidget *w) {
        auto *grid = child<FlexGrid>(w, "fgCode");
        caption = w->windowTitle();
        grid->setRow(0);
        // Registered before the OK click so the callback is already in place when the notice
        // opens.
        script.when(QStringLiteral("frmSure"), [&](QWidget *sure) {
            notice = child<QLabel>(sure, "elaMsg")->text();
            QTest::mouseClick(child<QPushButton>(sure, "cmdOK"), Qt::LeftButton);
        });
        QTest::mouseClick(child<QPushButton>(w, "cmdOK"), Qt::LeftButton);
        stillOpen = w->isVisible();
        QTest::keyClick(grid, Qt::Key_Escape);
    });

    // The third argument becomes the window title; the heading is empty in this call.
    QVERIFY(!frmSelect::instance().PickRST(q, {}, QStringLiteral("票券明細")));

    QVERIFY(!script.missed);
    QCOMPARE(caption, QStringLiteral("票券明細"));
    QCOMPARE(notice, QStringLiteral("請選擇一筆資料, 或按[取消]"));
    QCOMPARE(app().LastMsg, notice);
    QVERIFY(stillOpen);
}

// No rows are inserted, so the query is empty; PickRST must return false and leave the form hidden
// without a script.
void tst_ListWindow::nothingToShow()
{
    QFETCH(QString, kind);
    ScriptedPlatform platform;
    platform.execDialogs = true;
    TestDatabase db(kind);
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    QVERIFY(db.connectMain());
    QSqlQuery q;
    QVERIFY(openCodes(q));

    QVERIFY(!frmSelect::instance().PickRST(q, head));
    QVERIFY(frmSelect::instance().isHidden());
}

void tst_ListWindow::save_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("chosen");
    for (const char *kind : {"sqlite", "postgresql"}) {
        const QString k = QString::fromLatin1(kind);
        QTest::addRow("%s, saved", kind) << k << true;
        QTest::addRow("%s, dialog cancelled", kind) << k << false;
    }
}

void tst_ListWindow::save()
{
    QFETCH(QString, kind);
    QFETCH(bool, chosen);
    ScriptedPlatform platform;
    platform.execDialogs = true;
    TestDatabase db(kind);
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    QVERIFY(db.connectMain());
    QVERIFY(fillCodes());
    QSqlQuery q;
    QVERIFY(openCodes(q));
    // Only the saved row queues a file name for the save dialog; the cancelled row queues none and
    // expects no file afterwards.
    const QString file = platform.tempPath() + QStringLiteral("/list.csv");
    if (chosen)
        platform.saveAnswers = {file};

    ModalScript script;
    bool stillOpen = false;
    script.when(QStringLiteral("frmSelect"), [&](QWidget *w) {
        QTest::mouseClick(child<QPushButton>(w, "cmdSave"), Qt::LeftButton);
        stillOpen = w->isVisible();
        QTest::mouseClick(child<QPushButton>(w, "cmdCancel"), Qt::LeftButton);
    });
    QVERIFY(!frmSelect::instance().PickRST(q, head, {}, true));
    QVERIFY(!script.missed);
    QVERIFY(stillOpen);

    // Exactly one save dialog must be shown, starting in DAT under the temp path, with
    // '|'-separated filter pairs and a proposed name.
    QCOMPARE(platform.saveDialogs.size(), 1);
    const ScriptedPlatform::SaveDialog &dialog = platform.saveDialogs.first();
    QCOMPARE(QDir(dialog.folder).absolutePath(), platform.tempPath() + QStringLiteral("/DAT"));
    QCOMPARE(dialog.filter, QStringLiteral("csv檔案(*.csv)|*.csv|All Files (*.*)|*.*|"));
    QCOMPARE(dialog.proposedName, QStringLiteral("查詢明細.CSV"));
    if (!chosen) {
        QVERIFY(!QFile::exists(file));
        return;
    }
    QFile csv(file);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    // SkipEmptyParts drops the empty piece after the final CRLF.
    const QStringList lines =
        QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[0].endsWith(QStringLiteral("代碼,說明,備註")));
    // The NULL remark becomes an empty field after the final comma.
    QCOMPARE(lines[2], QStringLiteral("B2,折價券,"));
}

QTEST_MAIN(tst_ListWindow)
#include "tst_listwindow.moc"
