/*
 * Tests the free functions of fieldbehaviour.h on small screens built from widgets whose object
 * names carry prefixes such as txt, cbo, lbl, opt and chk. The functions choose what to do with a
 * widget by that case-sensitive prefix and by whether it is a tab stop. The covered functions are
 * selecting text, turning Enter and arrow keys into focus moves, clearing input fields, the edit
 * and read-only looks, window placement in twips and pausing. ScriptedPlatform stands in for the
 * platform calls and records requested sleeps. The last two tests cover platform::setFieldCheck: a
 * refused check keeps the focus in its field and stops the click or key that would have left it,
 * and a check may show a MessageWindow that a ModalScript answers.
 */
#include "dialogs/messagewindow.h"
#include "fields/fieldbehaviour.h"
#include "modal.h"
#include "platform/fieldcheck.h"
#include "scriptedplatform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

namespace {

// This helper creates the widget as a child of parent and sets its object name, which the
// functions under test look at. It adds the widget to the parent's layout only when there is one,
// and returns the typed pointer.
template <typename T> T *add(QWidget *parent, const QString &name)
{
    auto *w = new T(parent);
    w->setObjectName(name);
    if (parent->layout())
        parent->layout()->addWidget(w);
    return w;
}

// The look functions colour a field through the Base palette role, so comparing this role shows
// which look a widget got.
QColor baseOf(const QWidget *w)
{
    return w->palette().color(QPalette::Base);
}

void showActive(QWidget *window)
{
    window->show();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

} // namespace

class tst_FieldBehaviour : public QObject
{
    Q_OBJECT

private slots:
    void selectAllText();
    void enterToTab_data();
    void enterToTab();
    void clearInputFields();
    void editLook();
    void readOnlyLook();
    void placeWindow_data();
    void placeWindow();
    void pauseSeconds_data();
    void pauseSeconds();
    void fieldCheck_data();
    void fieldCheck();
    void fieldCheckWithMessageWindow();
};

void tst_FieldBehaviour::selectAllText()
{
    QWidget screen;
    screen.setLayout(new QVBoxLayout);
    auto *txtRemark = add<QLineEdit>(&screen, QStringLiteral("txtRemark"));
    auto *txtOther = add<QLineEdit>(&screen, QStringLiteral("txtOther"));
    showActive(&screen);
    // The focus is put on another field so the test can show that SelectAllText selects all the
    // text without taking the focus.
    txtOther->setFocus();
    txtRemark->setText(QStringLiteral("備註欄"));
    txtRemark->setCursorPosition(1);
    SelectAllText(txtRemark);
    QCOMPARE(txtRemark->selectionStart(), 0);
    QCOMPARE(txtRemark->selectedText(), QStringLiteral("備註欄"));
    QCOMPARE(QApplication::focusWidget(), txtOther);
}

void tst_FieldBehaviour::enterToTab_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("to");
    // Enter and Down move forward and Up moves back. From the last field the order wraps to the
    // first, and other keys leave the focus where it is.
    QTest::newRow("Enter") << "txtA" << int(Qt::Key_Return) << "txtB";
    QTest::newRow("keypad Enter") << "txtA" << int(Qt::Key_Enter) << "txtB";
    QTest::newRow("Down") << "txtB" << int(Qt::Key_Down) << "txtC";
    QTest::newRow("Up") << "txtB" << int(Qt::Key_Up) << "txtA";
    QTest::newRow("Enter in the last field") << "txtC" << int(Qt::Key_Return) << "txtA";
    QTest::newRow("other key") << "txtB" << int(Qt::Key_A) << "txtB";
}

void tst_FieldBehaviour::enterToTab()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, to);
    ScriptedPlatform platform;
    platform.execDialogs = true;
    QWidget screen;
    screen.setLayout(new QVBoxLayout);
    add<QLineEdit>(&screen, QStringLiteral("txtA"));
    add<QLineEdit>(&screen, QStringLiteral("txtB"));
    add<QLineEdit>(&screen, QStringLiteral("txtC"));
    // The status label takes no focus, so the order wraps from txtC to txtA.
    add<QLabel>(&screen, QStringLiteral("lblStatus"));
    showActive(&screen);
    screen.findChild<QWidget *>(from)->setFocus();
    // EnterToTab takes only a key code and acts on whichever widget currently has the focus.
    EnterToTab(key);
    QCOMPARE(QApplication::focusWidget()->objectName(), to);
}

void tst_FieldBehaviour::clearInputFields()
{
    QWidget screen;
    auto *tabs = new QTabWidget(&screen);
    // The fields sit on a page inside a QTabWidget, so ClearInputFields has to reach widgets
    // nested below the screen, not just its direct children.
    auto *page = new QWidget;
    page->setLayout(new QVBoxLayout);
    tabs->addTab(page, QStringLiteral("資料"));
    auto *txtTKType = add<QLineEdit>(page, QStringLiteral("txtTKType"));
    auto *cboKind = add<QComboBox>(page, QStringLiteral("cboKind"));
    auto *lblTKType = add<QLabel>(page, QStringLiteral("lblTKType"));
    // The name starts with an upper-case Txt, so the lower-case txt prefix does not match it and
    // the text is kept.
    auto *lineNote = add<QLineEdit>(page, QStringLiteral("TxtNote"));
    txtTKType->setText(QStringLiteral("A1"));
    cboKind->setEditable(true);
    cboKind->setEditText(QStringLiteral("門市"));
    lblTKType->setText(QStringLiteral("券別"));
    lineNote->setText(QStringLiteral("keep"));

    ClearInputFields(&screen);

    QCOMPARE(txtTKType->text(), QString());
    QCOMPARE(cboKind->currentText(), QString());
    QCOMPARE(lblTKType->text(), QStringLiteral("券別"));
    QCOMPARE(lineNote->text(), QStringLiteral("keep")); // prefixes compare with their case
}

void tst_FieldBehaviour::editLook()
{
    QWidget screen;
    screen.setLayout(new QVBoxLayout);
    auto *txtTKNoB = add<QLineEdit>(&screen, QStringLiteral("txtTKNoB"));
    auto *txtRecNo = add<QLineEdit>(&screen, QStringLiteral("txtRecNo"));
    auto *cboKind = add<QComboBox>(&screen, QStringLiteral("cboKind"));
    auto *optAll = add<QRadioButton>(&screen, QStringLiteral("optAll"));
    auto *chkHasStock = add<QCheckBox>(&screen, QStringLiteral("chkHasStock"));
    // Because txtRecNo is not a tab stop, SetEditLook leaves it read-only with ReadOnlyColor.
    txtRecNo->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    // The read-only look is applied first so the edit look has something to undo. The check box
    // disabled here stays disabled, because SetEditLook does not touch check boxes.
    SetReadOnlyLook(&screen);

    SetEditLook(&screen);

    QVERIFY(!txtTKNoB->isReadOnly());
    QCOMPARE(baseOf(txtTKNoB), EditColor);
    QVERIFY(txtRecNo->isReadOnly());
    QCOMPARE(baseOf(txtRecNo), ReadOnlyColor);
    QVERIFY(cboKind->isEnabled());
    QCOMPARE(baseOf(cboKind), EditColor);
    QVERIFY(optAll->isEnabled());
    QVERIFY(!chkHasStock->isEnabled()); // check boxes stay as they were
    // This pins the edit colour to its RGB value, so a change to the constant fails here too.
    QCOMPARE(EditColor, QColor(0xFF, 0xFF, 0xC0));
}

void tst_FieldBehaviour::readOnlyLook()
{
    QWidget screen;
    screen.setLayout(new QVBoxLayout);
    auto *txtTKNoB = add<QLineEdit>(&screen, QStringLiteral("txtTKNoB"));
    auto *editFree = add<QLineEdit>(&screen, QStringLiteral("editFree"));
    auto *cboKind = add<QComboBox>(&screen, QStringLiteral("cboKind"));
    auto *optAll = add<QRadioButton>(&screen, QStringLiteral("optAll"));
    auto *chkHasStock = add<QCheckBox>(&screen, QStringLiteral("chkHasStock"));
    auto *cmdAdd = add<QPushButton>(&screen, QStringLiteral("cmdAdd"));
    // editFree has no known prefix, so its base colour is saved beforehand to show that
    // SetReadOnlyLook leaves it untouched.
    const QColor freeBase = baseOf(editFree);

    SetReadOnlyLook(&screen);

    QVERIFY(txtTKNoB->isReadOnly());
    QCOMPARE(baseOf(txtTKNoB), ReadOnlyColor);
    QVERIFY(!editFree->isReadOnly());
    QCOMPARE(baseOf(editFree), freeBase);
    QVERIFY(!cboKind->isEnabled());
    QCOMPARE(baseOf(cboKind), ReadOnlyColor);
    QVERIFY(!optAll->isEnabled());
    QVERIFY(!chkHasStock->isEnabled());
    // Push buttons are not inputs, so the read-only look leaves them enabled.
    QVERIFY(cmdAdd->isEnabled());
    QCOMPARE(ReadOnlyColor, QColor(0xE0, 0xE0, 0xE0));
}

void tst_FieldBehaviour::placeWindow_data()
{
    QTest::addColumn<bool>("centred");
    QTest::newRow("CenterForm") << true;
    QTest::newRow("PlaceFormBottomRight") << false;
}

void tst_FieldBehaviour::placeWindow()
{
    QFETCH(bool, centred);
    QWidget window;
    // The window is sized in twips, 6000 by 4000, converted to pixels, so the expected positions
    // can be worked out in twips.
    window.resize(TwipsToPixelsX(6000), TwipsToPixelsY(4000));
    const QRect screen = window.screen()->geometry();
    const double screenW = PixelsToTwipsX(screen.width());
    const double screenH = PixelsToTwipsY(screen.height());
    const double w = PixelsToTwipsX(window.width());
    const double h = PixelsToTwipsY(window.height());

    if (centred)
        CenterForm(&window);
    else
        PlaceFormBottomRight(&window);

    // 375 twips stay free for the task bar.
    const double left = centred ? (screenW - w) / 2 : screenW - w;
    const double top = centred ? (screenH - h - 375) / 2 : screenH - h - 375;
    // The expected left is (screenW - w) / 2 when centred and screenW - w at the bottom right, and
    // the top is worked out the same way with 375 twips taken off. The twips and pixel conversions
    // go both ways, so one pixel of rounding is allowed, measured from the screen's origin.
    QVERIFY2(qAbs(window.x() - screen.x() - TwipsToPixelsX(left)) <= 1,
             qPrintable(QString::number(window.x())));
    QVERIFY2(qAbs(window.y() - screen.y() - TwipsToPixelsY(top)) <= 1,
             qPrintable(QString::number(window.y())));
}

void tst_FieldBehaviour::pauseSeconds_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("ms");
    // The rows pin whole milliseconds. 0.3 and 0.29 give 300 and 290, while fractions of a
    // millisecond are dropped, so 0.0005 gives 0 and 1.2345 gives 1234.
    QTest::newRow("0.3") << 0.3 << 300;
    QTest::newRow("0.29") << 0.29 << 290;
    QTest::newRow("0.0005") << 0.0005 << 0;
    QTest::newRow("1.2345") << 1.2345 << 1234;
}

void tst_FieldBehaviour::pauseSeconds()
{
    QFETCH(double, seconds);
    QFETCH(int, ms);
    ScriptedPlatform platform;
    platform.execDialogs = true;
    PauseSeconds(seconds);
    // PauseSeconds asks the platform for a single sleep, which ScriptedPlatform records in sleeps,
    // so the test does not actually wait.
    QCOMPARE(platform.sleeps, QList<int>{ms});
}

void tst_FieldBehaviour::fieldCheck_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("checks");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("okClicks");
    QTest::addColumn<int>("cancelClicks");
    // In these rows "BAD" is refused by the check and "A1" is accepted. Each row gives how many
    // times the check runs, the name of the widget that should end with the focus, and how many
    // clicks reach OK and Cancel.
    QTest::newRow("refused, click OK") << "BAD"
                                       << "clickOK" << 1 << "txtCode" << 0 << 0;
    QTest::newRow("accepted, click OK") << "A1"
                                        << "clickOK" << 1 << "cmdOK" << 1 << 0;
    QTest::newRow("refused, click through the window")
        << "BAD"
        << "windowClickOK" << 1 << "txtCode" << 0 << 0;
    QTest::newRow("accepted, click through the window")
        << "A1"
        << "windowClickOK" << 1 << "cmdOK" << 1 << 0;
    // Cancel does not cause validation, so clicking it skips the check even with a refused value,
    // and the focus moves to the button.
    QTest::newRow("refused, click cancel") << "BAD"
                                           << "clickCancel" << 0 << "cmdCancel" << 0 << 1;
    QTest::newRow("refused, Tab") << "BAD"
                                  << "tab" << 1 << "txtCode" << 0 << 0;
    // An accepted value lets Tab move on to the next field.
    QTest::newRow("accepted, Tab") << "A1"
                                   << "tab" << 1 << "txtOther" << 0 << 0;
    QTest::newRow("refused, Enter to tab") << "BAD"
                                           << "enter" << 1 << "txtCode" << 0 << 0;
    QTest::newRow("refused, Shift+Tab") << "BAD"
                                        << "backtab" << 1 << "txtCode" << 0 << 0;
    QTest::newRow("refused, access key") << "BAD"
                                         << "altO" << 1 << "txtCode" << 0 << 0;
    // Qt's access keys click their button without moving the focus.
    QTest::newRow("accepted, access key") << "A1"
                                          << "altO" << 1 << "txtCode" << 1 << 0;
    QTest::newRow("refused, access key of cancel") << "BAD"
                                                   << "altX" << 0 << "txtCode" << 0 << 1;
    // A click inside the field being edited does not leave the field, so the check does not run.
    QTest::newRow("click inside the field") << "BAD"
                                            << "clickField" << 0 << "txtCode" << 0 << 0;
}

void tst_FieldBehaviour::fieldCheck()
{
    QFETCH(QString, value);
    QFETCH(QString, action);
    QFETCH(int, checks);
    QFETCH(QString, focus);
    QFETCH(int, okClicks);
    QFETCH(int, cancelClicks);

    ScriptedPlatform platform;
    platform.execDialogs = true;
    QWidget screen;
    screen.setLayout(new QVBoxLayout);
    auto *txtFirst = add<QLineEdit>(&screen, QStringLiteral("txtFirst"));
    auto *txtCode = add<QLineEdit>(&screen, QStringLiteral("txtCode"));
    auto *txtOther = add<QLineEdit>(&screen, QStringLiteral("txtOther"));
    auto *cmdOK = add<QPushButton>(&screen, QStringLiteral("cmdOK"));
    auto *cmdCancel = add<QPushButton>(&screen, QStringLiteral("cmdCancel"));
    Q_UNUSED(txtFirst);
    Q_UNUSED(txtOther);
    cmdOK->setText(QStringLiteral("&O確定"));
    cmdCancel->setText(QStringLiteral("&X取消"));
    // Because Cancel is excluded from validation, both a click on it and its Alt+X access key
    // reach it without running the check.
    platform::setCausesValidation(cmdCancel, false);
    int checkCount = 0, okCount = 0, cancelCount = 0;
    // The check counts how often it runs and refuses only the exact text "BAD".
    platform::setFieldCheck(txtCode, [&] {
        ++checkCount;
        return txtCode->text() != QLatin1String("BAD");
    });
    connect(cmdOK, &QPushButton::clicked, [&] { ++okCount; });
    connect(cmdCancel, &QPushButton::clicked, [&] { ++cancelCount; });
    showActive(&screen);
    txtCode->setFocus();
    txtCode->setText(value);

    if (action == QLatin1String("clickOK")) {
        QTest::mouseClick(cmdOK, Qt::LeftButton);
    } else if (action == QLatin1String("windowClickOK")) {
        // The way a real click arrives: at the window, which passes the focus on first.
        QTest::mouseClick(screen.windowHandle(), Qt::LeftButton, {},
                          cmdOK->mapTo(&screen, cmdOK->rect().center()));
    } else if (action == QLatin1String("clickCancel")) {
        QTest::mouseClick(cmdCancel, Qt::LeftButton);
    } else if (action == QLatin1String("clickField")) {
        QTest::mouseClick(txtCode, Qt::LeftButton);
    } else if (action == QLatin1String("tab")) {
        QTest::keyClick(txtCode, Qt::Key_Tab);
    } else if (action == QLatin1String("backtab")) {
        QTest::keyClick(txtCode, Qt::Key_Backtab, Qt::ShiftModifier);
    } else if (action == QLatin1String("enter")) {
        EnterToTab(Qt::Key_Return);
    } else if (action == QLatin1String("altO") || action == QLatin1String("altX")) {
        QTest::keyClick(txtCode, action == QLatin1String("altO") ? Qt::Key_O : Qt::Key_X,
                        Qt::AltModifier);
        // An access key clicks its button a moment later.
        QTest::qWait(250);
    }

    QCOMPARE(okCount, okClicks);
    QCOMPARE(cancelCount, cancelClicks);
    QCOMPARE(checkCount, checks);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    // The field's own hasFocus must agree with the application's focus widget, so the field is not
    // left believing it has the focus.
    QVERIFY(txtCode->hasFocus() == (focus == QLatin1String("txtCode")));
}

void tst_FieldBehaviour::fieldCheckWithMessageWindow()
{
    ScriptedPlatform platform;
    platform.execDialogs = true;
    QWidget screen;
    screen.setLayout(new QVBoxLayout);
    auto *txtTKNoB = add<QLineEdit>(&screen, QStringLiteral("txtTKNoB"));
    auto *cmdOK = add<QPushButton>(&screen, QStringLiteral("cmdOK"));
    int okCount = 0;
    connect(cmdOK, &QPushButton::clicked, [&] { ++okCount; });
    // This check shows a modal message window through SHOWMSG and then refuses the value.
    platform::setFieldCheck(txtTKNoB, [] {
        SHOWMSG(QStringLiteral("券號不正確"));
        return false;
    });
    showActive(&screen);
    txtTKNoB->setFocus();
    txtTKNoB->setText(QStringLiteral("X"));

    ModalScript script;
    QString shown;
    // When the window named frmSure opens, the script reads its elaMsg label and clicks that
    // window's own cmdOK to close it. The test requires script.missed to stay false.
    script.when(QStringLiteral("frmSure"), [&](QWidget *w) {
        shown = child<QLabel>(w, "elaMsg")->text();
        QTest::mouseClick(child<QPushButton>(w, "cmdOK"), Qt::LeftButton);
    });
    // The click goes to the window, as a real one would, so the focus tries to leave txtTKNoB
    // first. That runs the refusing check before the button can receive the click.
    QTest::mouseClick(screen.windowHandle(), Qt::LeftButton, {},
                      cmdOK->mapTo(&screen, cmdOK->rect().center()));

    QVERIFY(!script.missed);
    QCOMPARE(shown, QStringLiteral("券號不正確"));
    // The refused check swallows the click, so the screen's OK handler never runs.
    QCOMPARE(okCount, 0);
    // Offscreen, nothing re-activates the screen when the message closes.
    QCOMPARE(screen.focusWidget(), txtTKNoB);
    // Once the screen is made active again, the refused field holds the real keyboard focus.
    QApplication::setActiveWindow(&screen);
    QVERIFY(txtTKNoB->hasFocus());
}

QTEST_MAIN(tst_FieldBehaviour)
#include "tst_fieldbehaviour.moc"
