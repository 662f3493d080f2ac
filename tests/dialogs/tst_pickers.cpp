/*
 * Tests the code picker frmCode and the list picker frmCombo against SQLite and PostgreSQL test
 * databases. Each test fills tables through run or addStores and registers a ModalScript handler
 * for the picker's object name. The handler inspects the FlexGrid fgCode, then ends the pick by
 * key, click, close box or cancel button. ShowPick is given line edits that are preset to known
 * values, so after it returns an unchanged text proves nothing was written back.
 */
#include "base/appcontext.h"
#include "dialogs/pickers.h"
#include "modal.h"
#include "flexgrid/flexgrid.h"
#include "scriptedplatform.h"
#include "testdb.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {

// Stores come back in zone order, and addStores numbers zones in reverse, so the list order is
// visibly not StoreID order.
const QString storeSQL = QStringLiteral("Select StoreID from store order by zoneno , listno  ");
const QString typeSQL =
    QStringLiteral("SELECT Code, Dscp FROM xxCODE WHERE CodeType = 'TK' ORDER BY Code");

// Runs a statement on the main connection. On failure it logs the SQL with the error description
// and returns false, so callers can wrap it in QVERIFY.
bool run(const QString &sql)
{
    ErrInfo err;
    if (!app().MainConnection->execute(sql, nullptr, &err)) {
        qWarning() << sql << err.description;
        return false;
    }
    return true;
}

// Store i gets zone count - i and list number i. With count 3 this gives S01 in zone 02, S02 in
// zone 01 and S03 in zone 00, which storeSQL lists as S03, S02, S01. A failing QVERIFY here
// returns only from this helper.
void addStores(int count)
{
    for (int i = 1; i <= count; ++i) {
        // Zones run backwards so the list order comes from the query, not the key.
        QVERIFY(run(
            QStringLiteral("INSERT INTO store (StoreID, ZoneNo, ListNo) VALUES ('S%1', '%2', %3)")
                .arg(i, 2, 10, QLatin1Char('0'))
                .arg(count - i, 2, 10, QLatin1Char('0'))
                .arg(i)));
    }
}

// Clicks a data cell of a grid, in grid numbers.
void clickCell(FlexGrid *grid, int row, int col)
{
    // Grid row numbers count the fixed heading rows and model rows do not, so fixedRows is
    // subtracted. With one fixed row, grid row 2 is model row 1.
    const QModelIndex index = grid->model()->index(row - grid->fixedRows(), col);
    // The click lands at the centre of the cell's visual rectangle, in viewport coordinates.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
}

void pressKey(QWidget *w, Qt::Key key)
{
    QTest::keyClick(w, key);
}

} // namespace

class tst_Pickers : public QObject
{
    Q_OBJECT

private slots:
    void codePick_data();
    void codePick();
    void codeEmptyList_data() { addDatabaseKindRows(); }
    void codeEmptyList();
    void comboPick_data();
    void comboPick();
    void comboEmptyList_data();
    void comboEmptyList();
    void comboPaging();
};

// Enter, Space and a click choose the selected row, while Escape and the close box leave the line
// edits untouched.
void tst_Pickers::codePick_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("picked");
    for (const char *kind : {"sqlite", "postgresql"}) {
        const QString k = QString::fromLatin1(kind);
        QTest::addRow("%s, Enter", kind) << k << "Enter" << true;
        QTest::addRow("%s, Space", kind) << k << "Space" << true;
        QTest::addRow("%s, click", kind) << k << "click" << true;
        QTest::addRow("%s, Escape", kind) << k << "Escape" << false;
        QTest::addRow("%s, close box", kind) << k << "close" << false;
    }
}

void tst_Pickers::codePick()
{
    QFETCH(QString, kind);
    QFETCH(QString, action);
    QFETCH(bool, picked);
    ScriptedPlatform platform;
    platform.execDialogs = true;
    TestDatabase db(kind);
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    QVERIFY(db.connectMain());
    QVERIFY(run(QStringLiteral("INSERT INTO xxCODE (CodeType, Code, Dscp) VALUES ('TK', 'A1', "
                               "'禮券'), ('TK', 'B2', NULL)")));

    QLineEdit txtTKType, txtTKDscp;
    txtTKType.setText(QStringLiteral("Z9"));
    txtTKDscp.setText(QStringLiteral("舊的說明"));
    // QPointer lets the test see whether the singleton window was destroyed by the close box.
    QPointer<frmCode> form = &frmCode::instance();
    ModalScript script;
    QStringList headings;
    int rows = 0, mark = 0;
    script.when(QStringLiteral("frmCode"), [&](QWidget *w) {
        auto *grid = child<FlexGrid>(w, "fgCode");
        headings = {grid->textMatrix(0, 0), grid->textMatrix(0, 1), w->windowTitle()};
        rows = grid->rows();
        mark = grid->rowData(2);
        // Row 0 holds the headings and the rows follow Code order, so row 2 is the B2 record,
        // whose description is null.
        grid->setRow(2);
        if (action == QLatin1String("Enter"))
            pressKey(grid, Qt::Key_Return);
        else if (action == QLatin1String("Space"))
            pressKey(grid, Qt::Key_Space);
        else if (action == QLatin1String("click"))
            clickCell(grid, 2, 1);
        else if (action == QLatin1String("Escape"))
            pressKey(grid, Qt::Key_Escape);
        else
            w->close();
    });

    // ShowPick must return true for every action, Escape and close included. Its result therefore
    // does not say whether a row was picked; fvCode and the line edits do.
    QVERIFY(frmCode::instance().ShowPick(typeSQL, &txtTKType, &txtTKDscp));

    QVERIFY(!script.missed);
    QCOMPARE(headings, (QStringList{QStringLiteral("代碼"), QStringLiteral("說明"),
                                    QStringLiteral("代碼輸入輔助視窗")}));
    QCOMPARE(rows, 3);
    QCOMPARE(mark, 9);
    if (picked) {
        QCOMPARE(frmCode::instance().fvCode, QStringLiteral("B2"));
        QCOMPARE(txtTKType.text(), QStringLiteral("B2"));
        // A null Dscp must arrive as empty text, replacing the old description.
        QCOMPARE(txtTKDscp.text(), QString()); // a null description
        QVERIFY(form && form->isHidden());
    } else {
        QCOMPARE(txtTKType.text(), QStringLiteral("Z9"));
        QCOMPARE(txtTKDscp.text(), QStringLiteral("舊的說明"));
    }
    // Only the close box deletes the window. Flushing deferred deletes makes that deletion happen
    // now, so the QPointer reads null, while every other action keeps the same instance alive.
    if (action == QLatin1String("close")) {
        // The close box ends this window; the next call builds a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!form);
    } else {
        QVERIFY(form);
    }
}

// With no matching codes, ShowPick returns false without showing the window and clears fvCode,
// preset here to A1. It leaves the line edit alone and raises no message box. No script is
// registered because no window should appear.
void tst_Pickers::codeEmptyList()
{
    QFETCH(QString, kind);
    ScriptedPlatform platform;
    platform.execDialogs = true;
    TestDatabase db(kind);
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    QVERIFY(db.connectMain());
    QLineEdit txtTKType, txtTKDscp;
    txtTKType.setText(QStringLiteral("Z9"));
    frmCode::instance().fvCode = QStringLiteral("A1");

    QVERIFY(!frmCode::instance().ShowPick(typeSQL, &txtTKType, &txtTKDscp));

    QVERIFY(frmCode::instance().isHidden());
    QCOMPARE(frmCode::instance().fvCode, QString());
    QCOMPARE(txtTKType.text(), QStringLiteral("Z9"));
    QVERIFY(platform.boxes.isEmpty());
}

void tst_Pickers::comboPick_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("picked");
    for (const char *kind : {"sqlite", "postgresql"}) {
        const QString k = QString::fromLatin1(kind);
        QTest::addRow("%s, click", kind) << k << "click" << true;
        QTest::addRow("%s, Enter", kind) << k << "Enter" << true;
        QTest::addRow("%s, Escape", kind) << k << "Escape" << false;
        QTest::addRow("%s, cancel", kind) << k << "cancel" << false;
    }
}

// The heading passed to ShowPick becomes the grid's column heading. Here the return value matches
// whether a row was chosen: true for click and Enter, false for Escape and Cancel.
void tst_Pickers::comboPick()
{
    QFETCH(QString, kind);
    QFETCH(QString, action);
    QFETCH(bool, picked);
    ScriptedPlatform platform;
    platform.execDialogs = true;
    TestDatabase db(kind);
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    QVERIFY(db.connectMain());
    addStores(3);

    QLineEdit txtStoreID;
    txtStoreID.setText(QStringLiteral("X1"));
    ModalScript script;
    QString heading, title, secondRow;
    script.when(QStringLiteral("frmCombo"), [&](QWidget *w) {
        auto *grid = child<FlexGrid>(w, "fgCode");
        heading = grid->textMatrix(0, 0);
        title = w->windowTitle();
        secondRow = grid->textMatrix(2, 0);
        grid->setRow(2);
        if (action == QLatin1String("click"))
            clickCell(grid, 2, 0);
        else if (action == QLatin1String("Enter"))
            pressKey(grid, Qt::Key_Return);
        else if (action == QLatin1String("Escape"))
            pressKey(grid, Qt::Key_Escape);
        else
            QTest::mouseClick(child<QPushButton>(w, "cmdCancel"), Qt::LeftButton);
    });

    QCOMPARE(frmCombo::instance().ShowPick(storeSQL, &txtStoreID, QStringLiteral("分店別")),
             picked);

    QVERIFY(!script.missed);
    QCOMPARE(heading, QStringLiteral("分店別"));
    QCOMPARE(title, QStringLiteral("選取項目輔助視窗"));
    // Row 2 is the second data row in zone order; see addStores.
    QCOMPARE(secondRow, QStringLiteral("S02")); // zone order: S03, S02, S01
    QCOMPARE(txtStoreID.text(), picked ? QStringLiteral("S02") : QStringLiteral("X1"));
    // The window is hidden again after either outcome.
    QVERIFY(frmCombo::instance().isHidden());
}

void tst_Pickers::comboEmptyList_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("action");
    for (const char *kind : {"sqlite", "postgresql"}) {
        const QString k = QString::fromLatin1(kind);
        QTest::addRow("%s, click", kind) << k << "click";
        QTest::addRow("%s, Escape", kind) << k << "Escape";
    }
}

// With no stores the grid still has one row, its heading. Clicking empty space below it or
// pressing Escape both make ShowPick return false with the text unchanged.
void tst_Pickers::comboEmptyList()
{
    QFETCH(QString, kind);
    QFETCH(QString, action);
    ScriptedPlatform platform;
    platform.execDialogs = true;
    TestDatabase db(kind);
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    QVERIFY(db.connectMain());

    QLineEdit txtStoreID;
    txtStoreID.setText(QStringLiteral("X1"));
    ModalScript script;
    int rows = -1;
    script.when(QStringLiteral("frmCombo"), [&](QWidget *w) {
        auto *grid = child<FlexGrid>(w, "fgCode");
        rows = grid->rows();
        if (action == QLatin1String("click"))
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              QPoint(20, grid->viewport()->height() - 10));
        else
            pressKey(grid, Qt::Key_Escape);
    });

    QVERIFY(!frmCombo::instance().ShowPick(storeSQL, &txtStoreID));

    QVERIFY(!script.missed);
    QCOMPARE(rows, 1);
    QCOMPARE(txtStoreID.text(), QStringLiteral("X1"));
}

// Fills 20 stores and makes two rows fill the viewport, then presses cmdBottom three times. The
// expected top rows are 8, then 15, then back to 1. The same run checks that the window is centred
// on the screen once it is active.
void tst_Pickers::comboPaging()
{
    ScriptedPlatform platform;
    platform.execDialogs = true;
    TestDatabase db(QStringLiteral("sqlite"));
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    QVERIFY(db.connectMain());
    addStores(20);

    QLineEdit txtStoreID;
    ModalScript script;
    QList<int> tops;
    QPoint centreOffset;
    bool active = false;
    script.when(QStringLiteral("frmCombo"), [&](QWidget *w) {
        // The centring is checked only after the window has become active, so the test waits for
        // that first.
        active = QTest::qWaitForWindowActive(w);
        const QRect screen = w->screen()->geometry();
        // A positive y would mean the window sits below the screen centre; the check further down
        // allows only offsets from 0 up to 20 pixels upward.
        centreOffset = w->frameGeometry().center() - screen.center();
        auto *grid = child<FlexGrid>(w, "fgCode");
        // Rows tall enough that no page is cut short by the end of the list.
        for (int r = 1; r < grid->rows(); ++r)
            grid->setRowHeightAt(r, grid->viewport()->height() / 2);
        // Lets the new row heights take effect before paging reads topRow.
        QCoreApplication::processEvents();
        auto *cmdBottom = child<QPushButton>(w, "cmdBottom");
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(cmdBottom, Qt::LeftButton);
            tops.append(grid->topRow());
        }
        QTest::mouseClick(child<QPushButton>(w, "cmdCancel"), Qt::LeftButton);
    });

    QVERIFY(!frmCombo::instance().ShowPick(storeSQL, &txtStoreID));

    QVERIFY(!script.missed);
    QCOMPARE(tops, (QList<int>{8, 15, 1}));
    QVERIFY(active);
    // Placed at the bottom right, but centred once it is active; the task bar
    // reserve shifts the centre up a little.
    QVERIFY2(qAbs(centreOffset.x()) <= 2 && centreOffset.y() <= 0 && centreOffset.y() >= -20,
             qPrintable(QStringLiteral("%1,%2").arg(centreOffset.x()).arg(centreOffset.y())));
}

QTEST_MAIN(tst_Pickers)
#include "tst_pickers.moc"
