/*
 * Tests EntryField, which is attached to each QLineEdit of a three-field Screen with a set of
 * options and an optional picker callback. Each test builds its own Screen, shows it as the active
 * window, focuses the middle field, sends it keys or mouse clicks, and then checks where the focus
 * went, the field's text and how often the picker ran. The options decide whether Return, Enter,
 * Up and Down move the focus and whether F8 opens the picker. The last test drives Hourglass
 * against ScriptedPlatform, which records each mouse pointer the code sets.
 */
#include "fields/entryfield.h"
#include "fields/hourglass.h"
#include "scriptedplatform.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Three entry fields in tab order, the middle one with a picker that counts
// its openings.
struct Screen
{
    QWidget window;
    QLineEdit *first, *second, *third;
    int picks = 0;

    // All three fields get the same options, but only the middle one gets a picker, and an empty
    // Picker when withPicker is false. The picker lambda captures this, so picks counts openings
    // on this Screen only.
    explicit Screen(EntryField::Options options, bool withPicker = true)
    {
        auto *box = new QVBoxLayout(&window);
        first = new QLineEdit(&window);
        // The middle field starts with text, so the tests can check both that it is selected on
        // entry and that it is replaced by typing.
        second = new QLineEdit(QStringLiteral("備註欄"), &window);
        third = new QLineEdit(&window);
        for (QLineEdit *field : {first, second, third})
            box->addWidget(field);
        EntryField::attach(first, {}, options);
        EntryField::attach(
            second, withPicker ? EntryField::Picker([this] { ++picks; }) : EntryField::Picker(),
            options);
        EntryField::attach(third, {}, options);
    }

    // Focus changes only take effect in an exposed, active window, which is why every test
    // verifies this before it calls setFocus.
    bool showActive()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowExposed(&window);
    }
};

// Wrapping EnterMovesOn in Options first makes the operator| result a flag set rather than a plain
// int.
const EntryField::Options everything =
    EntryField::Options(EntryField::EnterMovesOn) | EntryField::F8Picks;

} // namespace

class tst_EntryField : public QObject
{
    Q_OBJECT

private slots:
    void selectsOnFocus();
    void enterMovesOn_data();
    void enterMovesOn();
    void picker_data();
    void picker();
    void hourglass();
};

void tst_EntryField::selectsOnFocus()
{
    Screen s(everything);
    QVERIFY(s.showActive());
    s.first->setFocus();
    // Moving the cursor into the text means a full selection afterwards can only come from
    // EntryField selecting everything on focus.
    s.second->setCursorPosition(1);
    // Not by Tab, for which the line edit selects by itself.
    s.second->setFocus(Qt::MouseFocusReason);
    QCOMPARE(QApplication::focusWidget(), s.second);
    QCOMPARE(s.second->selectedText(), QStringLiteral("備註欄"));
}

void tst_EntryField::enterMovesOn_data()
{
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("focused"); // 0 first, 1 second, 2 third
    QTest::addColumn<bool>("returnPressed");
    // The options are stored as int because the data columns are int, and the test turns them back
    // with EntryField::Options.
    const int moves = int(everything);
    const int stays = int(EntryField::F8Picks);
    QTest::newRow("Return") << moves << int(Qt::Key_Return) << 2 << false;
    QTest::newRow("keypad Enter") << moves << int(Qt::Key_Enter) << 2 << false;
    QTest::newRow("Down") << moves << int(Qt::Key_Down) << 2 << false;
    // Up goes back from the middle field to the first one, which is index 0 in the fields array.
    QTest::newRow("Up") << moves << int(Qt::Key_Up) << 0 << false;
    QTest::newRow("a letter") << moves << int(Qt::Key_A) << 1 << false;
    // The look-up window's fields: Enter is the field's own.
    QTest::newRow("Return, field's own") << stays << int(Qt::Key_Return) << 1 << true;
    QTest::newRow("Down, field's own") << stays << int(Qt::Key_Down) << 1 << false;
}

void tst_EntryField::enterMovesOn()
{
    QFETCH(int, options);
    QFETCH(int, key);
    QFETCH(int, focused);
    QFETCH(bool, returnPressed);
    Screen s{EntryField::Options(options)};
    QVERIFY(s.showActive());
    s.second->setFocus();
    QSignalSpy pressed(s.second, &QLineEdit::returnPressed);

    QTest::keyClick(s.second, Qt::Key(key));

    const QLineEdit *fields[] = {s.first, s.second, s.third};
    QCOMPARE(QApplication::focusWidget(), fields[focused]);
    QCOMPARE(pressed.count(), returnPressed ? 1 : 0);
    // Typing replaces the text selected on entry; Enter types nothing.
    QCOMPARE(s.second->text(), key == Qt::Key_A ? QStringLiteral("a") : QStringLiteral("備註欄"));
    // None of these keys may open the picker.
    QCOMPARE(s.picks, 0);
}

void tst_EntryField::picker_data()
{
    QTest::addColumn<int>("options");
    QTest::addColumn<bool>("withPicker");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("f8");
    QTest::addColumn<int>("picks");
    const int all = int(everything);
    const int noF8 = int(EntryField::EnterMovesOn);
    QTest::newRow("F8") << all << true << false << true << 1;
    QTest::newRow("double-click") << all << true << false << false << 1;
    QTest::newRow("F8, locked") << all << true << true << true << 0;
    QTest::newRow("double-click, locked") << all << true << true << false << 0;
    // The query screen's fields answer the double-click only.
    QTest::newRow("F8, without F8") << noF8 << true << false << true << 0;
    QTest::newRow("double-click, without F8") << noF8 << true << false << false << 1;
    QTest::newRow("F8, no picker") << all << false << false << true << 0;
}

void tst_EntryField::picker()
{
    QFETCH(int, options);
    QFETCH(bool, withPicker);
    QFETCH(bool, locked);
    QFETCH(bool, f8);
    QFETCH(int, picks);
    Screen s(EntryField::Options(options), withPicker);
    QVERIFY(s.showActive());
    // A read-only field ignores both F8 and the double-click, as the locked rows expect zero
    // picks.
    s.second->setReadOnly(locked);
    s.second->setFocus();

    if (f8)
        QTest::keyClick(s.second, Qt::Key_F8);
    else
        QTest::mouseDClick(s.second, Qt::LeftButton);

    QCOMPARE(s.picks, picks);
    // Opening the picker does not move the focus away from the field.
    QCOMPARE(QApplication::focusWidget(), s.second);
}

void tst_EntryField::hourglass()
{
    using platform::MousePointer;
    // ScriptedPlatform appends each pointer that Hourglass sets to its pointers list, so the test
    // can read back the exact sequence.
    ScriptedPlatform platform;
    {
        Hourglass outer;
        {
            Hourglass inner;
        }
        // The inner one ending leaves the work busy.
        QCOMPARE(platform.pointers, QList<MousePointer>{MousePointer::Hourglass});
    }
    QCOMPARE(platform.pointers,
             (QList<MousePointer>{MousePointer::Hourglass, MousePointer::Default}));

    // The second scenario checks that restore() puts the Default pointer back at once, and that
    // the later destruction adds nothing, leaving exactly two entries.
    platform.pointers.clear();
    {
        Hourglass busy;
        busy.restore();
        QCOMPARE(platform.pointers,
                 (QList<MousePointer>{MousePointer::Hourglass, MousePointer::Default}));
    }
    QCOMPARE(platform.pointers.size(), 2);
}

QTEST_MAIN(tst_EntryField)
#include "tst_entryfield.moc"
