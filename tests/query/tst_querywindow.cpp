/*
 * Drives the ticket query screen through fmQuery::SetQuery as a user would, on a database of each
 * kind filled with the standard ticket batches. The Fixture registers a ModalScript action for the
 * "fmQuery" window, and SetQuery then runs its modal loop. The action clicks and types into the
 * live widgets and ends by confirming, cancelling or closing the screen. Each test then checks the
 * confirmed flag, the WHERE clause written back and the stock choice. It also checks what the
 * ScriptedPlatform recorded: message boxes, beeps and picker dialogs.
 */
#include "base/appcontext.h"
#include "dialogs/messagebar.h"
#include "fixture.h"
#include "modal.h"
#include "query/querywindow.h"
#include "scriptedplatform.h"
#include "testdb.h"
#include "ticketfixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The query screen of a scripted start on a database of the given kind with
// the standard batches; the screen runs for real, modally.
struct Fixture : DatabaseFixture
{
    // The script is filled by run(); a false missed flag afterwards shows that the scripted window
    // was reached and the action ran.
    ModalScript script;
    // Holds why opening or filling the database failed; every test asserts that it is empty before
    // going on.
    QString error;

    explicit Fixture(const QString &kind)
        : DatabaseFixture(kind, {QStringLiteral("system"), QStringLiteral("tickets")})
    {
        // Dialogs run their real modal loops, which the query screen needs; pickers() turns this
        // off mid-test so that pickers are only recorded.
        platform.execDialogs = true;
        // These settings fix how dates are typed, shown and quoted: eight typed digits are shown
        // with slashes, and the WHERE clause gets them as quoted dash-separated literals.
        app().Calendar = QStringLiteral("YYYY/MM/DD");
        app().DateSep = QStringLiteral("/");
        app().DateQuote = QStringLiteral("'");
        // On a failed open the constructor returns early with error set, and no batches are
        // filled.
        if (!open()) {
            error = openError();
            return;
        }
        ticketfixture::fillStandard(&error);
        // The store ID is set after filling; layout() overwrites it to see how a head-office ID is
        // shown.
        app().store.StoreID = QStringLiteral("A01");
    }

    // Runs SetQuery with the action applied to the shown window.
    bool run(std::function<void(QWidget *)> action, QString &where, bool *stock = nullptr)
    {
        script.when(QStringLiteral("fmQuery"), [action](QWidget *w) {
            // The window is made active first because the actions' key clicks and focus checks
            // need real focus; only a warning is given, so the action still runs.
            QApplication::setActiveWindow(w);
            if (!QTest::qWaitForWindowActive(w))
                qWarning("the query screen did not become active");
            action(w);
            // A failed check must not leave the modal screen waiting.
            if (QTest::currentTestFailed())
                w->hide();
        });
        // count is seeded with a non-empty value, so the warning below catches a SetQuery that
        // does not clear it.
        QString count = QStringLiteral("x");
        // TK_C is the table passed in, and the clauses the tests expect refer to it as tk_c.
        const bool confirmed = fmQuery::SetQuery(QStringLiteral("TK_C"), where, count, stock);
        if (!count.isEmpty())
            qWarning("the record count came back filled");
        return confirmed;
    }
};

QLineEdit *edit(QWidget *w, const char *name)
{
    return child<QLineEdit>(w, name);
}

QString bar(QWidget *w)
{
    // Validation messages of this screen appear in the elaMsg bar, not in boxes, and this reads
    // them back.
    return child<MessageBar>(w, "elaMsg")->text();
}

void focusAndType(QWidget *w, const char *name, const QString &text)
{
    QLineEdit *field = edit(w, name);
    // Focus is set first so that the keys pass through the field's own focus handling, as when a
    // user types.
    field->setFocus();
    QTest::keyClicks(field, text);
}

} // namespace

class TestQueryWindow : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void confirm_data() { addDatabaseKindRows(); }
    void confirm();
    void typeNeeded();
    void dates();
    void cancelSkipsChecks();
    void nothingFound_data() { addDatabaseKindRows(); }
    void nothingFound();
    void closeAndEscape();
    void pickers();
};

void TestQueryWindow::layout_data()
{
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("shown");
    // The head-office ID MHQ leaves the store field blank; any other store shows its own ID.
    QTest::newRow("a store") << QStringLiteral("A01") << QStringLiteral("A01");
    QTest::newRow("head office") << QStringLiteral("MHQ") << QString();
}

void TestQueryWindow::layout()
{
    QFETCH(QString, store);
    QFETCH(QString, shown);
    Fixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.error.isEmpty(), qPrintable(fx.error));
    app().store.StoreID = store;

    QString where = QStringLiteral("unchanged");
    const bool confirmed = fx.run(
        [&](QWidget *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("查詢條件輸入"));
            // The title bar offers neither a close button nor minimise and maximise buttons.
            QVERIFY(!(w->windowFlags() & Qt::WindowCloseButtonHint));
            QVERIFY(!(w->windowFlags() & Qt::WindowMinMaxButtonsHint));
            QCOMPARE(edit(w, "txtStoreID")->text(), shown);
            for (const char *name :
                 {"txtTKType", "txtTKDscp", "txtTKDateB", "txtTKDateE", "txtTKNoB", "txtTKNoE"})
                QVERIFY(edit(w, name)->text().isEmpty());
            QVERIFY(!child<QCheckBox>(w, "chkHasStock")->isChecked());
            QCOMPARE(child<QCheckBox>(w, "chkHasStock")->text(),
                     QStringLiteral("只顯示有庫存的發行批次"));
            QCOMPARE(child<QPushButton>(w, "cmdOK")->text(), QStringLiteral("&Y查詢"));
            QCOMPARE(child<QPushButton>(w, "cmdCancel")->text(), QStringLiteral("&X取消"));
            // Each label's buddy is checked so that its Alt shortcut moves focus to the matching
            // field; the date label leads to the start-date field.
            const std::pair<const char *, const char *> captions[] = {{"lblTKType", "txtTKType"},
                                                                      {"lblStoreID", "txtStoreID"},
                                                                      {"lblTKDate", "txtTKDateB"},
                                                                      {"lblTKNoB", "txtTKNoB"},
                                                                      {"lblTKNoE", "txtTKNoE"}};
            for (const auto &[label, field] : captions)
                QCOMPARE(child<QLabel>(w, label)->buddy(), static_cast<QWidget *>(edit(w, field)));
            QVERIFY(child<QLabel>(w, "lblStoreID")->font().underline());
            QVERIFY(!child<QLabel>(w, "lblTKNoB")->font().underline());
            QCOMPARE(child<QLabel>(w, "lblTilde")->text(), QStringLiteral("∼"));
            QVERIFY(edit(w, "txtTKType")->font().families().contains(QStringLiteral("新細明體")));

            // Enter moves on like Tab and is not typed into the field.
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(edit(w, "txtTKType")));
            QTest::keyClick(edit(w, "txtTKType"), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(edit(w, "txtTKDscp")));
            // The Down and Up arrows also move between fields, in the same order as Tab.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(edit(w, "txtStoreID")));
            // The whole text is selected on entry.
            QCOMPARE(edit(w, "txtStoreID")->selectedText(), shown);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(edit(w, "txtTKDscp")));
            child<QPushButton>(w, "cmdCancel")->click();
        },
        where);
    // Cancel returns false and must leave the caller's where string exactly as it was.
    QVERIFY(!fx.script.missed);
    QVERIFY(!confirmed);
    QCOMPARE(where, QStringLiteral("unchanged"));
}

void TestQueryWindow::confirm()
{
    QFETCH(QString, kind);
    Fixture fx(kind);
    QVERIFY2(fx.error.isEmpty(), qPrintable(fx.error));

    QString where;
    bool stock = false;
    bool confirmed = fx.run(
        [](QWidget *w) {
            // Clearing the store field keeps any store condition out of the clause.
            edit(w, "txtStoreID")->clear();
            focusAndType(w, "txtTKType", QStringLiteral("GT"));
            focusAndType(w, "txtTKNoB", QStringLiteral("GT00150"));
            child<QCheckBox>(w, "chkHasStock")->setChecked(true);
            // Alt+Y is the OK button's &Y shortcut, so the screen is confirmed from the keyboard
            // while focus is still in a field.
            QTest::keyClick(edit(w, "txtTKNoB"), Qt::Key_Y, Qt::AltModifier);
        },
        where, &stock);
    QVERIFY(!fx.script.missed);
    QVERIFY(confirmed);
    QVERIFY(stock);
    // PostgreSQL reads E'' literals the same whatever its settings.
    const QString q = kind == QLatin1String("sqlite") ? QStringLiteral("'") : QStringLiteral("E'");
    // The type becomes an equality, and a start ticket number becomes TKNoE >= value, so batches
    // whose range ends at or after that number match.
    QCOMPARE(where, QStringLiteral(" Where  1 = 1  And tk_c.TKType = %1GT' And tk_c.TKNoE >= "
                                   "%1GT00150'")
                        .arg(q));

    // No condition at all: every batch counts.
    confirmed = fx.run(
        [](QWidget *w) {
            edit(w, "txtStoreID")->clear();
            child<QPushButton>(w, "cmdOK")->click();
        },
        where, &stock);
    QVERIFY(confirmed);
    // stock is written back as false when the box is unchecked, even though the earlier call
    // returned true.
    QVERIFY(!stock);
    QCOMPARE(where, QStringLiteral(" Where  1 = 1 "));
    QVERIFY(fx.platform.boxes.isEmpty());
}

void TestQueryWindow::typeNeeded()
{
    Fixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.error.isEmpty(), qPrintable(fx.error));
    QString where;
    const bool confirmed = fx.run(
        [](QWidget *w) {
            // A ticket-number condition without a ticket type is refused. The message goes to the
            // bar and LastMsg with a beep, and the screen stays open until Cancel.
            focusAndType(w, "txtTKNoE", QStringLiteral("100"));
            child<QPushButton>(w, "cmdOK")->click();
            QCOMPARE(bar(w), QStringLiteral("請指定票券類型"));
            QVERIFY(w->isVisible());
            child<QPushButton>(w, "cmdCancel")->click();
        },
        where);
    QVERIFY(!confirmed);
    QCOMPARE(app().LastMsg, QStringLiteral("請指定票券類型"));
    QVERIFY(fx.platform.beeps >= 2);
    // The refusal uses the bar only; no message box is shown.
    QVERIFY(fx.platform.boxes.isEmpty());
}

void TestQueryWindow::dates()
{
    Fixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.error.isEmpty(), qPrintable(fx.error));
    QString where;
    const bool confirmed = fx.run(
        [](QWidget *w) {
            edit(w, "txtStoreID")->clear();
            // An invalid eight-digit date is rejected on leaving the field. Focus stays, and the
            // whole text is selected so that typing replaces it.
            focusAndType(w, "txtTKDateB", QStringLiteral("20261301"));
            QTest::keyClick(edit(w, "txtTKDateB"), Qt::Key_Tab);
            QCOMPARE(bar(w), QStringLiteral("日期格式錯誤"));
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(edit(w, "txtTKDateB")));
            QCOMPARE(edit(w, "txtTKDateB")->selectedText(), QStringLiteral("20261301"));
            // The new digits replace the selection, and Tab reformats them with the slashes set in
            // the Fixture.
            QTest::keyClicks(edit(w, "txtTKDateB"), QStringLiteral("20260102"));
            QTest::keyClick(edit(w, "txtTKDateB"), Qt::Key_Tab);
            QCOMPARE(edit(w, "txtTKDateB")->text(), QStringLiteral("2026/01/02"));
            focusAndType(w, "txtTKDateE", QStringLiteral("2026/01/03"));
            QTest::keyClick(edit(w, "txtTKDateE"), Qt::Key_Y, Qt::AltModifier);
        },
        where);
    QVERIFY(confirmed);
    // Both date bounds are inclusive, and the dates are written dash-separated whatever separator
    // the field shows.
    QCOMPARE(where, QStringLiteral(" Where  1 = 1  And tk_c.TKDate >= '2026-01-02' And "
                                   "tk_c.TKDate <= '2026-01-03'"));
}

void TestQueryWindow::cancelSkipsChecks()
{
    Fixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.error.isEmpty(), qPrintable(fx.error));
    QString where = QStringLiteral("kept");
    const bool confirmed = fx.run(
        [](QWidget *w) {
            // An invalid date is left in the field and Alt+X cancels. No check runs, so there is
            // no message, no beep and where is kept.
            focusAndType(w, "txtTKDateE", QStringLiteral("2026/02/30"));
            QTest::keyClick(edit(w, "txtTKDateE"), Qt::Key_X, Qt::AltModifier);
        },
        where);
    QVERIFY(!fx.script.missed);
    QVERIFY(!confirmed);
    QCOMPARE(where, QStringLiteral("kept"));
    QVERIFY(app().LastMsg.isEmpty());
    QCOMPARE(fx.platform.beeps, 0);
}

void TestQueryWindow::nothingFound()
{
    QFETCH(QString, kind);
    Fixture fx(kind);
    QVERIFY2(fx.error.isEmpty(), qPrintable(fx.error));
    QString where;
    bool stock = false;
    const bool confirmed = fx.run(
        [&](QWidget *w) {
            // Every batch of the type is sold out: nothing has stock.
            edit(w, "txtStoreID")->clear();
            focusAndType(w, "txtTKType", QStringLiteral("MV"));
            focusAndType(w, "txtTKNoE", QStringLiteral("MV0100"));
            child<QCheckBox>(w, "chkHasStock")->setChecked(true);
            child<QPushButton>(w, "cmdOK")->click();
            // With stock required and none available, OK shows one box with only an OK button, and
            // the screen stays open instead of closing.
            QCOMPARE(fx.platform.boxes.size(), 1);
            QCOMPARE(fx.platform.boxes[0].text, QStringLiteral("找不到資料"));
            QCOMPARE(fx.platform.boxes[0].buttons, platform::MsgButtons::OK);
            QVERIFY(w->isVisible());
            // Without the stock choice the batch is found.
            child<QCheckBox>(w, "chkHasStock")->setChecked(false);
            // The second OK succeeds without another box, which the count of one after run()
            // confirms.
            child<QPushButton>(w, "cmdOK")->click();
        },
        where, &stock);
    QVERIFY(confirmed);
    QVERIFY(!stock);
    QCOMPARE(fx.platform.boxes.size(), 1);
    const QString q = kind == QLatin1String("sqlite") ? QStringLiteral("'") : QStringLiteral("E'");
    // An end ticket number becomes TKNoB <= value, the mirror of the start-number condition.
    QCOMPARE(where, QStringLiteral(" Where  1 = 1  And tk_c.TKType = %1MV' And tk_c.TKNoB <= "
                                   "%1MV0100'")
                        .arg(q));
}

void TestQueryWindow::closeAndEscape()
{
    Fixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.error.isEmpty(), qPrintable(fx.error));
    // A close request from the system only hides the screen; as nothing was
    // confirmed, the call hands back an empty condition and counts as confirmed.
    QString where = QStringLiteral("old");
    bool confirmed = fx.run([](QWidget *w) { QVERIFY(!w->close()); }, where);
    QVERIFY(!fx.script.missed);
    QVERIFY(confirmed);
    QCOMPARE(where, QString());

    where = QStringLiteral("old");
    // Escape, unlike a close request, counts as cancelling: false is returned and where is left
    // unchanged.
    confirmed = fx.run([](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); }, where);
    QVERIFY(!confirmed);
    QCOMPARE(where, QStringLiteral("old"));
}

void TestQueryWindow::pickers()
{
    Fixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.error.isEmpty(), qPrintable(fx.error));
    QVERIFY(ticketfixture::insertCodes());
    QString where;
    QStringList opened;
    fx.run(
        [&](QWidget *w) {
            // The pickers are only recorded from here on.
            fx.platform.execDialogs = false;
            // Only dialogs recorded after this point are collected, so anything opened while the
            // screen started is left out.
            const qsizetype before = fx.platform.dialogs.size();
            // This screen has no F8, and the number fields have no picker.
            QTest::keyClick(edit(w, "txtTKType"), Qt::Key_F8);
            QTest::mouseDClick(edit(w, "txtTKNoB"), Qt::LeftButton);
            for (const char *name : {"txtTKType", "txtStoreID", "txtTKDateB", "txtTKDateE"})
                QTest::mouseDClick(edit(w, name), Qt::LeftButton);
            // One picker is expected for each double-clicked field, in order: type, store and both
            // date fields. None comes from F8 or the number field.
            for (qsizetype i = before; i < fx.platform.dialogs.size(); ++i)
                opened << fx.platform.dialogs.at(i).objectName;
            child<QPushButton>(w, "cmdCancel")->click();
        },
        where);
    QVERIFY(!fx.script.missed);
    QCOMPARE(opened, (QStringList{QStringLiteral("frmCode"), QStringLiteral("frmCombo"),
                                  QStringLiteral("frmFgDate"), QStringLiteral("frmFgDate")}));
}

QTEST_MAIN(TestQueryWindow)
#include "tst_querywindow.moc"
