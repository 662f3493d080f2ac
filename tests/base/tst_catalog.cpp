/*
 * Tests the message catalog: InitMsgDB opens the catalog file in the program folder of a
 * ScriptedPlatform, and LocalMsg or ZEDOZ then look keys up in its Msg table, filling the %%1 to
 * %%3 placeholders from the arguments they are given. Each test either builds its own catalog with
 * writeCatalog or copies the shipped one, and it must call InitMsgDB before any lookup. Failures
 * are checked through the platform's recorded message boxes, app().LastMsg and the records counted
 * in app().ErrFile.
 */
#include "base/appcontext.h"
#include "base/catalog.h"
#include "scriptedplatform.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace {

// Writes a catalog with the given rows into the scripted program folder.
void writeCatalog(const QString &path, const QList<std::pair<QString, QVariant>> &rows)
{
    {
        // A connection name of its own keeps this writer apart from the default connection, so it
        // can be removed again by name.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mk"));
        db.setDatabaseName(path);
        // QVERIFY in this helper returns only from the helper: the test is marked failed, but the
        // caller goes on to InitMsgDB.
        QVERIFY(db.open());
        QSqlQuery q(db);
        // Only the two columns the lookups need: the key in MsgID and the text, which may be null,
        // in MsgText.
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE Msg (MsgID VARCHAR(30), MsgText TEXT)")));
        for (const auto &[key, text] : rows) {
            // Bound values let a null QVariant go in as SQL NULL (see missingKeyGivesKey) and let
            // texts with quotes go in as they are.
            QVERIFY(q.prepare(QStringLiteral("INSERT INTO Msg VALUES (?, ?)")));
            q.bindValue(0, key);
            q.bindValue(1, text);
            QVERIFY(q.exec());
        }
    }
    // Runs after the inner block has destroyed db and q; otherwise QSqlDatabase would warn that
    // the connection is still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("mk"));
}

// InitMsgDB looks for the catalog here: noCatalogFile expects this folder plus "/ZEDOZ.MDB" in its
// error text.
QString programFolder(const ScriptedPlatform &platform)
{
    return QFileInfo(platform.exePath).absolutePath();
}

// Counts the error-log records whose procedure line names label. For example, two failed LocalMsg
// lookups give 2 for "LocalMsg".
int recordsIn(const QString &path, const QString &label)
{
    return int(
        ScriptedPlatform::readTextFile(path).count(QStringLiteral("處理程序: (") + label + u')'));
}

} // namespace

class TestCatalog : public QObject
{
    Q_OBJECT

private slots:
    void shippedCatalogHasEveryKey();
    void placeholders_data();
    void placeholders();
    void missingKeyGivesKey();
    void noCatalogFile();
    void unreadableCatalog();
    void catalogNameFromSettings();
};

// The shipped catalog must hold a real text for each fixed key below and for every key the sources
// pass as a literal.
void TestCatalog::shippedCatalogHasEveryKey()
{
    ScriptedPlatform platform;
    QVERIFY(QFile::copy(QStringLiteral(QV310_CATALOG),
                        programFolder(platform) + QStringLiteral("/ZEDOZ.MDB")));
    QVERIFY(InitMsgDB());

    QStringList keys = {QStringLiteral("ProgStopRun"),
                        QStringLiteral("ErrorNoUserRec"),
                        QStringLiteral("ErrorNoRightRec"),
                        QStringLiteral("ErrorNoRunRight"),
                        QStringLiteral("Connect_DAVERI_Fail"),
                        QStringLiteral("INITMODE"),
                        QStringLiteral("BROWSEMODE"),
                        QStringLiteral("ADDNEWMODE"),
                        QStringLiteral("UPDATEMODE"),
                        QStringLiteral("PRINTCFGMODE"),
                        QStringLiteral("ADDED"),
                        QStringLiteral("UPDATED"),
                        QStringLiteral("ErrorIO"),
                        QStringLiteral("PrintOK"),
                        QStringLiteral("ErrorPrint"),
                        QStringLiteral("ConfirmDelete"),
                        QStringLiteral("NoDataToDelete"),
                        QStringLiteral("ErrorDelRec"),
                        QStringLiteral("RecBOF"),
                        QStringLiteral("RecEOF"),
                        QStringLiteral("ErrorInputData"),
                        QStringLiteral("CanNotEditThisCol")};
    // And every key the sources look up.
    static const QRegularExpression use(
        QStringLiteral("\\b(?:LocalMsg|ZEDOZ)\\(QStringLiteral\\(\"([^\"]+)\"\\)"));
    // Scans every .cpp file below src, including subfolders, for LocalMsg(QStringLiteral("..."))
    // or ZEDOZ(QStringLiteral("...")) and takes the quoted key. Keys that are built at run time
    // are not found this way.
    QDirIterator it(QStringLiteral(QV310_SOURCE_DIR) + QStringLiteral("/src"),
                    {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = use.globalMatch(text); m.hasNext();)
            keys.append(m.next().captured(1));
    }
    // A key used in many places is checked, and reported, only once.
    keys.removeDuplicates();
    for (const QString &key : std::as_const(keys)) {
        const QString text = LocalMsg(key);
        // Empty text or the key itself means the key is missing, because a missing key comes back
        // unchanged (see missingKeyGivesKey). The failure message names the key.
        QVERIFY2(!text.isEmpty() && text != key, qPrintable(key));
    }
}

// given is how many arguments are passed, and -2 passes the second without the first. A
// placeholder with no argument stays as %%n. Each %%1 is filled, so "A" appears twice. The last
// row expects the text unchanged, so b does not fill %%2 when the first argument is absent.
void TestCatalog::placeholders_data()
{
    QTest::addColumn<int>("given");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << 0 << "從 %%1 到 %%2, %%1 %%3";
    QTest::newRow("first") << 1 << "從 A 到 %%2, A %%3";
    QTest::newRow("first two") << 2 << "從 A 到 B, A %%3";
    QTest::newRow("all three") << 3 << "從 A 到 B, A C";
    QTest::newRow("second without first") << -2 << "從 %%1 到 %%2, %%1 %%3";
}

// Case 3 goes through ZEDOZ to check that it fills placeholders the same way LocalMsg does.
void TestCatalog::placeholders()
{
    QFETCH(int, given);
    QFETCH(QString, expected);
    ScriptedPlatform platform;
    writeCatalog(programFolder(platform) + QStringLiteral("/ZEDOZ.MDB"),
                 {{QStringLiteral("Range"), QStringLiteral("從 %%1 到 %%2, %%1 %%3")}});
    QVERIFY(InitMsgDB());
    const QString a = QStringLiteral("A"), b = QStringLiteral("B"), c = QStringLiteral("C");
    QString text;
    switch (given) {
    case 0:
        text = LocalMsg(QStringLiteral("Range"));
        break;
    case 1:
        text = LocalMsg(QStringLiteral("Range"), a);
        break;
    case 2:
        text = LocalMsg(QStringLiteral("Range"), a, b);
        break;
    case 3:
        text = ZEDOZ(QStringLiteral("Range"), a, b, c);
        break;
    default:
        text = LocalMsg(QStringLiteral("Range"), std::nullopt, b);
        break;
    }
    QCOMPARE(text, expected);
}

// A key that is absent gives the key itself. A row whose text is NULL gives an empty string.
// Neither one writes an error record.
void TestCatalog::missingKeyGivesKey()
{
    ScriptedPlatform platform;
    writeCatalog(programFolder(platform) + QStringLiteral("/ZEDOZ.MDB"),
                 {{QStringLiteral("NullText"), QVariant()}});
    QVERIFY(InitMsgDB());
    QCOMPARE(LocalMsg(QStringLiteral("RecEOF")), QStringLiteral("RecEOF"));
    QCOMPARE(LocalMsg(QStringLiteral("NullText")), QString());
    QCOMPARE(recordsIn(app().ErrFile, QStringLiteral("LocalMsg")), 0);
}

// With no catalog file, InitMsgDB shows one Information box, "Error Open MSGDB:" followed by the
// path, and keeps the same text in LastMsg. Later lookups give empty strings and each writes a
// record under the name of the function called (2 LocalMsg, 1 ZEDOZ), but they show no more boxes.
void TestCatalog::noCatalogFile()
{
    ScriptedPlatform platform;
    QVERIFY(!InitMsgDB());
    QCOMPARE(platform.boxes.size(), 1);
    const QString expected = QStringLiteral("Error Open MSGDB:") + programFolder(platform) +
                             QStringLiteral("/ZEDOZ.MDB");
    QCOMPARE(platform.boxes[0].text, expected);
    QCOMPARE(platform.boxes[0].icon, platform::MsgIcon::Information);
    QCOMPARE(app().LastMsg, expected);

    QCOMPARE(LocalMsg(QStringLiteral("RecEOF")), QString());
    QCOMPARE(ZEDOZ(QStringLiteral("Connect_DAVERI_Fail")), QString());
    QCOMPARE(LocalMsg(QStringLiteral("RecBOF")), QString());
    QCOMPARE(recordsIn(app().ErrFile, QStringLiteral("LocalMsg")), 2);
    QCOMPARE(recordsIn(app().ErrFile, QStringLiteral("ZEDOZ")), 1);
    QCOMPARE(platform.boxes.size(), 1);
}

// A file that exists but is not a database fails differently from a missing one: the single box
// shows an error record for InitMsgDB.
void TestCatalog::unreadableCatalog()
{
    ScriptedPlatform platform;
    QFile garbage(programFolder(platform) + QStringLiteral("/ZEDOZ.MDB"));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, '\x5a'));
    garbage.close();
    QVERIFY(!InitMsgDB());
    QCOMPARE(platform.boxes.size(), 1);
    QVERIFY(platform.boxes[0].text.startsWith(QStringLiteral("處理程序: (InitMsgDB)")));
    QCOMPARE(LocalMsg(QStringLiteral("RecEOF")), QString());
}

// The ZEDOZ key in the PARAM section of the settings file names the catalog, which is still looked
// for in the program folder.
void TestCatalog::catalogNameFromSettings()
{
    ScriptedPlatform platform;
    QDir().mkpath(platform.tempPath() + QStringLiteral("/DAT"));
    QFile ini(app().IniFile);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[PARAM]\r\nZEDOZ=OTHER.MDB\r\n");
    ini.close();
    writeCatalog(programFolder(platform) + QStringLiteral("/OTHER.MDB"),
                 {{QStringLiteral("RecEOF"), QStringLiteral("最後一筆")}});
    QVERIFY(InitMsgDB());
    QCOMPARE(LocalMsg(QStringLiteral("RecEOF")), QStringLiteral("最後一筆"));
}

// Runs without a GUI application. Boxes, beeps and pointers are only recorded by ScriptedPlatform.
QTEST_GUILESS_MAIN(TestCatalog)
#include "tst_catalog.moc"
