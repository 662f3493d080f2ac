/*
 * Checks the table that drives the ticket screen's modes: for each ScreenMode, its mode word,
 * which controls it enables and in what order, whether it clears the fields, how fields look, and
 * whether it is an editing mode. The data rows give the expected values per mode. The table test
 * checks them against modeWord, enabledControls, enabledIn and modeRow. A second test ties the
 * list control to the editing flag across all five modes.
 */
#include "tickets/screenmode.h"

#include <QTest>

// Lets ScreenMode be stored in a QTest data column and fetched back with QFETCH.
Q_DECLARE_METATYPE(ScreenMode)

class TestScreenMode : public QObject
{
    Q_OBJECT

private slots:
    void table_data();
    void table();
    void listFollowsEditing();
};

void TestScreenMode::table_data()
{
    QTest::addColumn<ScreenMode>("mode");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<bool>("clearFields");
    QTest::addColumn<int>("look");
    QTest::addColumn<bool>("edit");

    // Builds a control list from one space-separated literal; repeated spaces give no empty names.
    const auto names = [](const char *text) {
        return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts);
    };
    using Look = ModeRow::Look;
    // Only Init and AddNew clear the fields. Look is stored as int so the column needs no extra
    // metatype.
    QTest::newRow("init") << ScreenMode::Init << QStringLiteral("INITMODE")
                          << names("cmdAddnew cmdQuery cmdLookup fgList") << true
                          << int(Look::ReadOnly) << false;
    QTest::newRow("browse") << ScreenMode::Browse << QStringLiteral("BROWSEMODE")
                            << names("cmdAddnew cmdQuery cmdUpdate cmdDelete cmdPrint cmdBrowse "
                                     "cmdFirst cmdPrevious cmdNext cmdLast cmdLookup fgList")
                            << false << int(Look::ReadOnly) << false;
    QTest::newRow("add") << ScreenMode::AddNew << QStringLiteral("ADDNEWMODE")
                         << names("cmdExec cmdCancel") << true << int(Look::Edit) << true;
    QTest::newRow("update") << ScreenMode::Update << QStringLiteral("UPDATEMODE")
                            << names("cmdExec cmdCancel") << false << int(Look::Edit) << true;
    // PrintCfg keeps whatever look the fields already had and enables the list even though its
    // buttons are Exec and Cancel.
    QTest::newRow("print columns")
        << ScreenMode::PrintCfg << QStringLiteral("PRINTCFGMODE")
        << names("cmdExec cmdCancel fgList") << false << int(Look::Unchanged) << false;
}

void TestScreenMode::table()
{
    QFETCH(ScreenMode, mode);
    QFETCH(QString, word);
    QFETCH(QStringList, enabled);
    QFETCH(bool, clearFields);
    QFETCH(int, look);
    QFETCH(bool, edit);

    QCOMPARE(modeWord(mode), word);
    // QStringList comparison is ordered, so enabledControls must return the controls in the order
    // listed in the row.
    QCOMPARE(enabledControls(mode), enabled);
    // Every control the table knows must agree between enabledIn and the list, so a control
    // missing from a row is checked to be disabled.
    for (const QString &control : modeControls())
        QCOMPARE(enabledIn(mode, control), enabled.contains(control));
    const ModeRow &row = modeRow(mode);
    QCOMPARE(row.mode, mode);
    QCOMPARE(row.clearFields, clearFields);
    QCOMPARE(int(row.look), look);
    QCOMPARE(row.edit, edit);
    // The commands no mode switches.
    for (const char *other : {"cmdExit", "cmdDetail", "cmdPrint1", "cmdPrint2", "CheckQueryAll"})
        QVERIFY(!modeControls().contains(QString::fromLatin1(other)));
}

// The fgList control is enabled exactly in the modes that are not editing: here Init, Browse and
// PrintCfg.
void TestScreenMode::listFollowsEditing()
{
    for (ScreenMode mode : {ScreenMode::Init, ScreenMode::Browse, ScreenMode::AddNew,
                            ScreenMode::Update, ScreenMode::PrintCfg})
        QCOMPARE(enabledIn(mode, QStringLiteral("fgList")), !modeRow(mode).edit);
}

QTEST_APPLESS_MAIN(TestScreenMode)
#include "tst_screenmode.moc"
