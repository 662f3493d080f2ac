// Tests of the ticket number look-up window from the issue screen: its command, keys and
// answers, and what a refused look-up leaves; offscreen on SQLite and PostgreSQL.
#include "base/appcontext.h"
#include "dialogs/messagebar.h"
#include "dialogs/pickers.h"
#include "flexgrid/flexgrid.h"
#include "issue/issuescreen.h"
#include "issue/lookupwindow.h"
#include "screenfixture.h"
#include "startup/rights.h"
#include "ticketdb.h"
#include "ticketfixture.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(ScreenMode)

class TestLookupWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void entries_data();
    void entries();
    void fromScreen();
    void refusedLookupShowsNoAnswer();

private:
    // Shared databases for both backends, used by entries; fromScreen and
    // refusedLookupShowsNoAnswer release it. QtTest runs slots in declaration order, so entries
    // must stay declared before those two or it would dereference an empty pointer.
    std::unique_ptr<TicketDatabases> m_dbs;
};

void TestLookupWindow::initTestCase()
{
    m_dbs = std::make_unique<TicketDatabases>();
}


// The command on the screen: its place in the modes and rights, the window
// driven by keys, and "顯示批次" showing the batch on the data page.
void TestLookupWindow::fromScreen()
{
    // Drops the shared databases before the screen fixture builds its own SQLite setup; the later
    // test calls reset again, which does nothing once the pointer is empty.
    m_dbs.reset();
    ScreenFixture fx(QStringLiteral("sqlite"), false);
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    QString error;
    QVERIFY2(ticketfixture::fillLookup(&error), qPrintable(error));
    fmQV310 *screen = &fx.openScreen();
    // Sends each key to whichever widget has focus, falling back to the screen when nothing is
    // focused, so shortcuts reach the window the way a user's keys would.
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers) {
        QWidget *target = QApplication::focusWidget();
        QTest::keyClick(target ? target : screen, k, modifiers);
    };
    auto *command = screen->findChild<QPushButton *>(QStringLiteral("cmdLookup"));
    QCOMPARE(command->text(), QStringLiteral("&F票號查詢"));
    // Below the other commands of the column.
    QVERIFY(command->y() > screen->findChild<QWidget *>(QStringLiteral("cmdCancel"))->y());
    QCOMPARE(screen->screenMode(), ScreenMode::Init);
    QVERIFY(command->isEnabled());

    QVERIFY(fx.exec(QStringLiteral("INSERT INTO xxCODE (CodeType, Code, Dscp, Remark) "
                                   "VALUES ('TKType', 'CG', '折價券', '')")));
    QStringList seen;
    QString picked;
    // Runs for every dialog the screen opens: first the lookup window, then the code picker that
    // F8 opens from inside it. That is why two dialogs are counted afterwards.
    fx.platform.onDialog = [&](QDialog &dialog) {
        if (auto *picker = qobject_cast<frmCode *>(&dialog)) {
            auto *grid = picker->findChild<FlexGrid *>(QStringLiteral("fgCode"));
            // Row 1 must be the CG type inserted above, since the picked text is later compared
            // with "CG 折價券".
            grid->setRow(1);
            QTest::keyClick(grid, Qt::Key_Return);
            return;
        }
        auto *window = qobject_cast<frmLookup *>(&dialog);
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("票號查詢"));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // F8 in the type field picks a type with its name.
        auto *type = window->findChild<QLineEdit *>(QStringLiteral("txtTKType"));
        type->setFocus();
        QTest::keyClick(type, Qt::Key_F8);
        picked = type->text() + u' ' +
                 window->findChild<QLineEdit *>(QStringLiteral("txtTKDscp"))->text();
        // Cleared so the number lookup that follows is not narrowed to the picked type.
        type->clear();
        auto *field = window->findChild<QLineEdit *>(QStringLiteral("txtTKNo"));
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("gt00050"));
        QTest::keyClick(field, Qt::Key_Enter);
        // The number was typed in lower case, so the window must upper-case it before or during
        // the lookup.
        QCOMPARE(field->text(), QStringLiteral("GT00050"));
        // Names ending in _0 and _1 are the answer fields of the first and second matching batch.
        // Their texts are collected in order, and every one must be read-only.
        for (const char *name : {"txtState", "txtCSNO_0", "txtTKType_0", "txtRange_0",
                                 "txtTKValidDate_0", "txtTKBatch_0", "txtCSNO_1", "txtStoreID_1"}) {
            auto *line = window->findChild<QLineEdit *>(QString::fromLatin1(name));
            QVERIFY2(line && line->isReadOnly(), name);
            seen << line->text();
        }
        // Showing the second batch is what moves the screen to Browse; its batch number
        // 20260106-001 reappears in txtCSNO below.
        window->findChild<QPushButton *>(QStringLiteral("cmdShowBatch_1"))->click();
    };
    key(Qt::Key_F, Qt::AltModifier);
    QTRY_COMPARE(fx.platform.dialogs.size(), 2);
    QCOMPARE(picked, QStringLiteral("CG 折價券"));
    QCOMPARE(seen, (QStringList{QStringLiteral("庫存 / 庫存"), QStringLiteral("20260101-001"),
                                QStringLiteral("GT 禮券"), QStringLiteral("GT00001 ~ GT00100"),
                                QStringLiteral("2026/12/31"), QStringLiteral("無"),
                                QStringLiteral("20260106-001"), QStringLiteral("B02")}));

    // The chosen batch alone in the list, shown on the data page.
    QCOMPARE(screen->screenMode(), ScreenMode::Browse);
    QVERIFY(screen->dataPageShowing());
    QCOMPARE(screen->fgList()->rows(), 2);
    QCOMPARE(screen->findChild<QLineEdit *>(QStringLiteral("txtCSNO"))->text(),
             QStringLiteral("20260106-001"));
    QCOMPARE(screen->findChild<QLineEdit *>(QStringLiteral("txtTKCount2"))->text(),
             QStringLiteral("20"));
    QCOMPARE(screen->elaMsg()->text(), QStringLiteral("第1/1筆資料"));

    // Ctrl+F opens it too; Esc closes it and leaves the screen as it was.
    QApplication::setActiveWindow(screen);
    QVERIFY(QTest::qWaitForWindowActive(screen));
    // Opens and escapes each window, so the count rises by one and the screen's fields must be
    // unchanged.
    fx.platform.onDialog = [](QDialog &dialog) {
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
    };
    key(Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(fx.platform.dialogs.size(), 3);
    QCOMPARE(screen->findChild<QLineEdit *>(QStringLiteral("txtCSNO"))->text(),
             QStringLiteral("20260106-001"));

    // Not while a batch is being edited, nor without the query right.
    screen->cmdAddnew_Click();
    QVERIFY(!command->isEnabled());
    key(Qt::Key_F, Qt::ControlModifier);
    screen->SetInitMode();
    // Only the third right flag is "N". With it the command must be hidden and the shortcut must
    // stay inert.
    applyRightFlags({QStringLiteral("Y"), QStringLiteral("Y"), QStringLiteral("N"),
                     QStringLiteral("Y"), QStringLiteral("Y"), QStringLiteral("Y")},
                    screen);
    QVERIFY(command->isHidden());
    key(Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(fx.platform.dialogs.size(), 3);
    // The handler captures locals by reference, so it is cleared before they go out of scope.
    fx.platform.onDialog = nullptr;
}

// A refused look-up leaves no answer standing above its message; a found
// one fits the window.
void TestLookupWindow::refusedLookupShowsNoAnswer()
{
    m_dbs.reset();
    ScreenFixture fx(QStringLiteral("sqlite"), true, true);
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    fmQV310 &screen = fx.openScreen();
    QStringList states;
    int groups = -1;
    bool fits = false;
    QString showCaption;
    fx.platform.onDialog = [&](QDialog &dialog) {
        auto *window = qobject_cast<frmLookup *>(&dialog);
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *number = window->findChild<QLineEdit *>(QStringLiteral("txtTKNo"));
        auto *type = window->findChild<QLineEdit *>(QStringLiteral("txtTKType"));
        auto *state = window->findChild<QLineEdit *>(QStringLiteral("txtState"));
        number->setText(QStringLiteral("GT00005"));
        // Padded and lower case; the check after the lookup expects the type field to read "GT",
        // so the window trims and upper-cases it.
        type->setText(QStringLiteral(" gt "));
        QVERIFY(window->ExecLookup());
        states << state->text() << type->text();
        // Lets pending layout run before the scroll bar's visibility is read; otherwise the fit
        // check could see stale geometry.
        QApplication::processEvents();
        auto *area = window->findChild<QScrollArea *>(QStringLiteral("answerArea"));
        fits = !area->verticalScrollBar()->isVisible();
        auto *show = window->findChild<QPushButton *>(QStringLiteral("cmdShowBatch_0"));
        showCaption = show ? show->text() : QString();

        // Forty characters exceeds the 30-character limit tested in entries, so this lookup is
        // refused. It must clear the state field and leave no batch group boxes or show button
        // behind.
        number->setText(QString(40, u'9'));
        QVERIFY(!window->ExecLookup());
        states << state->text();
        groups = int(window->findChildren<QGroupBox *>().size());
        QVERIFY(!window->findChild<QPushButton *>(QStringLiteral("cmdShowBatch_0")));
        window->reject();
    };
    // The handler drives the whole window from inside this call and ends it with reject.
    screen.cmdLookup_Click();
    // Cleared because the handler refers to locals of this function.
    fx.platform.onDialog = nullptr;

    QCOMPARE(states, (QStringList{QStringLiteral("已售出"), QStringLiteral("GT"), QString()}));
    QCOMPARE(groups, 0);
    QVERIFY(fits);
    QCOMPARE(showCaption, QStringLiteral("&S顯示批次"));
}

void TestLookupWindow::entries_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("state");

    // Each case runs once per backend, so both databases must give the same words.
    for (const char *kind : {"sqlite", "postgresql"}) {
        const QString k = QString::fromLatin1(kind);
        // Empty and all-blank numbers get the same prompt and leave the state empty, so blanks
        // must be trimmed before the emptiness check.
        QTest::addRow("%s: empty", kind)
            << k << QString() << QString() << QStringLiteral("請輸入票號") << QString();
        QTest::addRow("%s: blanks", kind)
            << k << QStringLiteral("   ") << QString() << QStringLiteral("請輸入票號") << QString();
        // Both 100 and 31 characters are over the limit; the 30-character row further down is
        // accepted and simply not found.
        QTest::addRow("%s: 100 characters", kind)
            << k << QString(100, u'9') << QString() << QStringLiteral("票號不可超過30個字元")
            << QString();
        QTest::addRow("%s: 31 characters", kind)
            << k << QString(31, u'A') << QString() << QStringLiteral("票號不可超過30個字元")
            << QString();
        QTest::addRow("%s: type too long", kind)
            << k << QStringLiteral("GT00001") << QString(21, u'T')
            << QStringLiteral("票券類型不可超過20個字元") << QString();
        // Quotes in the number and type must reach the query as plain values. The message echoes
        // the number upper-cased, and the unchanged TK_C count in entries shows nothing was
        // deleted.
        QTest::addRow("%s: apostrophes", kind)
            << k << QStringLiteral("x'; DELETE FROM TK_C; --") << QStringLiteral("'")
            << QStringLiteral("沒有發行批次包含票號 X'; DELETE FROM TK_C; --")
            << QStringLiteral("未發行");
        QTest::addRow("%s: 30 characters", kind)
            << k << QString(30, u'G') << QString()
            << QStringLiteral("沒有發行批次包含票號 ") + QString(30, u'G')
            << QStringLiteral("未發行");
        // A lower-case number is found and echoed upper-cased, with the state of the matching
        // batch.
        QTest::addRow("%s: found", kind)
            << k << QStringLiteral("gt00003") << QString()
            << QStringLiteral("1個發行批次包含票號 GT00003") << QStringLiteral("已回收");
    }
}

// What the window says to what is typed: a clear word, never a database error.
void TestLookupWindow::entries()
{
    QFETCH(QString, kind);
    QFETCH(QString, number);
    QFETCH(QString, type);
    QFETCH(QString, message);
    QFETCH(QString, state);

    // Fills the ticket tables afresh for every row, so earlier rows cannot affect later ones.
    USE_DATABASE(*m_dbs, kind);
    QString error;
    QVERIFY2(ticketfixture::fillLookup(&error), qPrintable(error));

    frmLookup window;
    window.findChild<QLineEdit *>(QStringLiteral("txtTKType"))->setText(type);
    auto *field = window.findChild<QLineEdit *>(QStringLiteral("txtTKNo"));
    field->setText(number);
    // Enter in the number field looks up.
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(window.findChild<MessageBar *>(QStringLiteral("elaMsg"))->text(), message);
    QCOMPARE(window.findChild<QLineEdit *>(QStringLiteral("txtState"))->text(), state);
    // A refused or odd entry must produce neither a logged database error nor a message box, only
    // the message bar text.
    QVERIFY2(m_dbs->platform.errorLog().isEmpty(), qPrintable(m_dbs->platform.errorLog()));
    QVERIFY(m_dbs->platform.boxes.isEmpty());
    // Eight is the TK_C row count the test expects the fill to leave; any change means a lookup
    // wrote to the table.
    QCOMPARE(TicketDatabases::count(QStringLiteral("SELECT count(*) FROM TK_C")), 8);
}

QTEST_MAIN(TestLookupWindow)
#include "tst_lookupwindow.moc"
