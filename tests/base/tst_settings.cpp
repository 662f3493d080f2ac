/*
 * Tests reading settings and setting up globals. IniGetString reads one value from an ini file.
 * InitGlobal derives the settings, log and error file paths from the executable path or from a
 * given folder, then fills app() from the PARAM section with fallbacks. FileSettingsStore keeps
 * named values in private files below a root folder. Each test uses a fresh ScriptedPlatform whose
 * temporary folder holds what it writes, and tests that call InitGlobal() with no arguments put
 * their settings in DAT/ZAROVUZ.INI there. The data-driven tests check how missing, empty,
 * negative, non-numeric or oversized values fall back or are bounded.
 */
#include "base/appcontext.h"
#include "base/settings.h"
#include "platform/inifile.h"
#include "platform/settingsstore.h"
#include "scriptedplatform.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Creates missing parent folders first, so that paths such as DAT/ZAROVUZ.INI can be written into
// a fresh temporary folder.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void iniGetString_data();
    void iniGetString();
    void iniMissingFile();
    void initGlobalPaths();
    void initGlobalDefaults_data();
    void initGlobalDefaults();
    void lockWait_data();
    void lockWait();
    void serverTimeout_data();
    void serverTimeout();
    void existFileAndDir();
    void settingsStoreRoundTrip();
    void settingsStoreIsPrivate();
};

// Built against the file written in iniGetString. Section and key match without regard to case.
// Blanks around the section name, the key and the value are dropped. Surrounding double quotes are
// removed but the blanks inside them are kept. A key found only in another section is not found,
// and a line starting with ';' is not a key. A 300-character value comes back cut to 255.
void TestSettings::iniGetString_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("exact") << "PARAM"
                           << "CustName" << QStringLiteral("示範門市");
    QTest::newRow("case of section and key") << "param"
                                             << "CUSTNAME" << QStringLiteral("示範門市");
    QTest::newRow("blanks around") << "PARAM"
                                   << "Spaced"
                                   << "value with inner blanks";
    QTest::newRow("quoted") << "PARAM"
                            << "Quoted"
                            << " kept ";
    QTest::newRow("empty value") << "PARAM"
                                 << "Calendar"
                                 << "";
    QTest::newRow("missing key") << "PARAM"
                                 << "Nothing"
                                 << "";
    QTest::newRow("missing section") << "OTHER"
                                     << "CustName"
                                     << "";
    QTest::newRow("key of another section") << "PARAM"
                                            << "Only"
                                            << "";
    QTest::newRow("comment line") << "PARAM"
                                  << ";Hidden"
                                  << "";
    QTest::newRow("long value cut") << "PARAM"
                                    << "Long" << QString(255, u'x');
}

void TestSettings::iniGetString()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    ScriptedPlatform platform;
    const QString path = platform.tempPath() + QStringLiteral("/test.ini");
    // CRLF line ends with UTF-8 text. The "[ PARAM ]" header has blanks inside its brackets.
    writeFile(path, QByteArray("[OTHER]\r\nOnly=1\r\n[ PARAM ]\r\nCustName=") +
                        QStringLiteral("示範門市").toUtf8() +
                        "\r\n  Spaced  =  value with inner blanks  \r\nQuoted=\" kept \"\r\n"
                        "Calendar=\r\n;Hidden=1\r\nLong=" +
                        QByteArray(300, 'x') + "\r\n");
    QCOMPARE(IniGetString(path, section, key), expected);
}

// A missing file gives an empty string, the same as a missing key.
void TestSettings::iniMissingFile()
{
    QCOMPARE(IniGetString(QStringLiteral("/nonexistent/ZAROVUZ.INI"), QStringLiteral("PARAM"),
                          QStringLiteral("CustName")),
             QString());
}

void TestSettings::initGlobalPaths()
{
    ScriptedPlatform platform;
    platform.exePath = QStringLiteral("/opt/X/EXE/QV310");
    QDir().mkpath(QStringLiteral("/tmp"));
    // The executable is put in an EXE folder inside the temporary folder, so that ../DAT and
    // ../LOG fall inside it too.
    platform.exePath = platform.tempPath() + QStringLiteral("/EXE/QV310");
    const QString exe = platform.tempPath() + QStringLiteral("/EXE");
    // Given only a file name, InitGlobal places the settings file in ../DAT and the logs in ../LOG
    // beside the executable's folder, keeping "/../" in the paths, and makes that folder current.
    // The canonical path is compared because the temporary path may go through links.
    InitGlobal(QStringLiteral("ZAROVUZ.INI"));
    QCOMPARE(app().IniFile, exe + QStringLiteral("/../DAT/ZAROVUZ.INI"));
    QCOMPARE(app().LogFile, exe + QStringLiteral("/../LOG/QV310.LOG"));
    QCOMPARE(app().ErrFile, exe + QStringLiteral("/../LOG/QV310.ERR"));
    QCOMPARE(QDir::currentPath(), QDir(exe).canonicalPath());

    // Given a folder, all three files go straight into it.
    InitGlobal(QStringLiteral("OTHER.INI"), QStringLiteral("/var/suite"));
    QCOMPARE(app().IniFile, QStringLiteral("/var/suite/OTHER.INI"));
    QCOMPARE(app().LogFile, QStringLiteral("/var/suite/QV310.LOG"));
    QCOMPARE(app().ErrFile, QStringLiteral("/var/suite/QV310.ERR"));
}

// A missing file, empty keys and a malformed file all give the YYYY/MM/DD calendar, "/" as the
// date separator and an empty customer name.
void TestSettings::initGlobalDefaults_data()
{
    QTest::addColumn<QByteArray>("ini"); // empty: no file at all
    QTest::addColumn<QString>("calendar");
    QTest::addColumn<QString>("dateSep");
    QTest::addColumn<QString>("custName");
    QTest::newRow("no settings file") << QByteArray() << "YYYY/MM/DD"
                                      << "/"
                                      << "";
    QTest::newRow("empty keys") << QByteArray("[PARAM]\nCalendar=\nDateSep=\n") << "YYYY/MM/DD"
                                << "/"
                                << "";
    QTest::newRow("roc calendar") << QByteArray(
                                         "[PARAM]\nCalendar=CC/MM/DD\nDateSep=-\nCustName=ABC\n")
                                  << "CC/MM/DD"
                                  << "-"
                                  << "ABC";
    QTest::newRow("malformed file")
        << QByteArray("\x00\xff garbage [PARAM\nCalendar", 26) << "YYYY/MM/DD"
        << "/"
        << "";
}

// Values not read from the file are checked in every row: no logo file, the platform's workstation
// name and a single-quote date quote.
void TestSettings::initGlobalDefaults()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, calendar);
    QFETCH(QString, dateSep);
    QFETCH(QString, custName);
    ScriptedPlatform platform;
    if (!ini.isEmpty())
        writeFile(platform.tempPath() + QStringLiteral("/DAT/ZAROVUZ.INI"), ini);
    InitGlobal();
    QCOMPARE(app().Calendar, calendar);
    QCOMPARE(app().DateSep, dateSep);
    QCOMPARE(app().CustName, custName);
    QCOMPARE(app().LogoFile, QString());
    QCOMPARE(app().LoginWS, QStringLiteral("WS-TEST"));
    QCOMPARE(app().DateQuote, QStringLiteral("'"));
}

// DBLockWait falls back to 60 when it is missing, negative or not a number. 0 is kept as given.
void TestSettings::lockWait_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("seconds");
    QTest::newRow("no settings file") << QByteArray() << 60;
    QTest::newRow("no key") << QByteArray("[PARAM]\nCalendar=\n") << 60;
    QTest::newRow("set") << QByteArray("[PARAM]\nDBLockWait=120\n") << 120;
    QTest::newRow("none") << QByteArray("[PARAM]\nDBLockWait=0\n") << 0;
    QTest::newRow("negative") << QByteArray("[PARAM]\nDBLockWait=-5\n") << 60;
    QTest::newRow("not a number") << QByteArray("[PARAM]\nDBLockWait=long\n") << 60;
}

void TestSettings::lockWait()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, seconds);
    ScriptedPlatform platform;
    if (!ini.isEmpty())
        writeFile(platform.tempPath() + QStringLiteral("/DAT/ZAROVUZ.INI"), ini);
    InitGlobal();
    QCOMPARE(app().DBLockWait, seconds);
}

// DBTimeout falls back to 30 when it is missing, negative or not a number, keeps 0, and is bounded
// at 86400. Even a 20-digit value that fits no integer is bounded rather than treated as not a
// number.
void TestSettings::serverTimeout_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("bounded");
    QTest::newRow("no settings file") << QByteArray() << 30 << false;
    QTest::newRow("set") << QByteArray("[PARAM]\nDBTimeout=12\n") << 12 << false;
    QTest::newRow("system limits") << QByteArray("[PARAM]\nDBTimeout=0\n") << 0 << false;
    QTest::newRow("negative") << QByteArray("[PARAM]\nDBTimeout=-1\n") << 30 << false;
    QTest::newRow("not a number") << QByteArray("[PARAM]\nDBTimeout=soon\n") << 30 << false;
    QTest::newRow("a day") << QByteArray("[PARAM]\nDBTimeout=86400\n") << 86400 << false;
    QTest::newRow("above a day") << QByteArray("[PARAM]\nDBTimeout=98304\n") << 86400 << true;
    QTest::newRow("beyond any integer")
        << QByteArray("[PARAM]\nDBTimeout=99999999999999999999\n") << 86400 << true;
}

void TestSettings::serverTimeout()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, seconds);
    QFETCH(bool, bounded);
    ScriptedPlatform platform;
    if (!ini.isEmpty())
        writeFile(platform.tempPath() + QStringLiteral("/DAT/ZAROVUZ.INI"), ini);
    InitGlobal();
    QCOMPARE(app().DBTimeout, seconds);
    // Connections opened without a time-out of their own take it too.
    QCOMPARE(db::serverTimeout(), seconds);
    // A bound setting is said, in a box and in the error log.
    QCOMPARE(platform.boxes.size(), bounded ? 1 : 0);
    if (bounded) {
        const QString text = platform.boxes[0].text;
        QVERIFY2(text.contains(QStringLiteral("DBTimeout=")) &&
                     text.contains(QStringLiteral("86400")),
                 qPrintable(text));
        QVERIFY(platform.errorLog().contains(QStringLiteral("DBTimeout=")));
    }
}

// ExistFile is true only for a file and ExistDir only for a folder. An empty path is not a folder.
void TestSettings::existFileAndDir()
{
    ScriptedPlatform platform;
    const QString file = platform.tempPath() + QStringLiteral("/a.txt");
    writeFile(file, "x");
    QVERIFY(ExistFile(file));
    QVERIFY(!ExistFile(platform.tempPath()));
    QVERIFY(!ExistFile(file + QStringLiteral(".missing")));
    QVERIFY(ExistDir(platform.tempPath()));
    QVERIFY(!ExistDir(file));
    QVERIFY(!ExistDir(QString()));
}

// The value holds control characters, a newline, a NUL, text that looks like an escape, brackets,
// '=' and a non-Latin character, and it must survive a save and a reopen.
void TestSettings::settingsStoreRoundTrip()
{
    ScriptedPlatform platform;
    FileSettingsStore store(platform.tempPath() + QStringLiteral("/store"));
    const QString scrambled =
        QStringLiteral("a\x01\n\\x0041=[]\x7f") + QChar(0) + QStringLiteral("票");
    QVERIFY(store.saveSetting(QStringLiteral("DU_VEZ"), QStringLiteral("DBPWD"),
                              QStringLiteral("MZ"), scrambled));
    QVERIFY(store.saveSetting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("UserID"),
                              QStringLiteral("ADMIN")));
    // Names match without regard to case, so this overwrites the "ADMIN" value saved just before
    // with "CLERK".
    QVERIFY(store.saveSetting(QStringLiteral("sys"), QStringLiteral("id"), QStringLiteral("userid"),
                              QStringLiteral("CLERK")));

    // A second store on the same folder reads only what was written to disk.
    FileSettingsStore reopened(store.rootFolder());
    QCOMPARE(reopened.getSetting(QStringLiteral("du_vez"), QStringLiteral("dbpwd"),
                                 QStringLiteral("mz")),
             scrambled);
    QCOMPARE(
        reopened.getSetting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("UserID")),
        QStringLiteral("CLERK"));
    // A missing key gives the default passed in, or an empty string when none is given.
    QCOMPARE(reopened.getSetting(QStringLiteral("SYS"), QStringLiteral("ID"),
                                 QStringLiteral("GrpID"), QStringLiteral("none")),
             QStringLiteral("none"));
    QCOMPARE(
        reopened.getSetting(QStringLiteral("MZ7"), QStringLiteral("SYS"), QStringLiteral("POSID")),
        QString());

    // Several keys at once: one changed, one added, the others kept.
    QVERIFY(store.saveSettings(
        QStringLiteral("Sys"), QStringLiteral("Id"),
        {{QStringLiteral("USERID"), QString()}, {QStringLiteral("GrpID"), QStringLiteral("G1")}}));
    // Saving an empty string stores it rather than removing the key, so UserID gives "" and not
    // the "none" default. Keys in the same group that were not named are kept.
    FileSettingsStore again(store.rootFolder());
    const auto id = [&](const char *key) {
        return again.getSetting(QStringLiteral("SYS"), QStringLiteral("ID"),
                                QString::fromLatin1(key), QStringLiteral("none"));
    };
    QCOMPARE(id("UserID"), QString());
    QCOMPARE(id("GrpID"), QStringLiteral("G1"));
    QCOMPARE(
        again.getSetting(QStringLiteral("du_vez"), QStringLiteral("dbpwd"), QStringLiteral("mz")),
        scrambled);
}

// The store holds the scrambled password and connection strings: 0600 files
// in 0700 folders whatever the umask, also when an earlier version left them
// open and they are written again.
void TestSettings::settingsStoreIsPrivate()
{
    ScriptedPlatform platform;
    const auto mode = &ScriptedPlatform::fileMode;
    const QString home = platform.tempPath() + QStringLiteral("/home");
    const QString root = home + QStringLiteral("/ZAROVUZ/ProgramSettings");
    const QString file = root + QStringLiteral("/du_vez.ini");
    FileSettingsStore store(root);
    const auto save = [&store](const QString &value) {
        return store.saveSetting(QStringLiteral("DU_VEZ"), QStringLiteral("DBPWD"),
                                 QStringLiteral("MZ"), value);
    };
    PermissiveUmask umask;

    // The first save creates each folder on the way to the file, up to home, as 0700 and the file
    // as 0600.
    QVERIFY(save(QStringLiteral("first")));
    QCOMPARE(mode(file), 0600);
    QCOMPARE(mode(root), 0700);
    QCOMPARE(mode(home + QStringLiteral("/ZAROVUZ")), 0700);
    QCOMPARE(mode(home), 0700);

    // Loosens the file to 0644 and the folder to 0705, then saves again; the second save must
    // bring both back to 0600 and 0700.
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                            QFile::ReadOther));
    QVERIFY(QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadOther | QFile::ExeOther));
    QVERIFY(save(QStringLiteral("second")));
    QCOMPARE(mode(file), 0600);
    QCOMPARE(mode(root), 0700);
    QCOMPARE(
        store.getSetting(QStringLiteral("DU_VEZ"), QStringLiteral("DBPWD"), QStringLiteral("MZ")),
        QStringLiteral("second"));
    // The temporary file went into place: nothing else is left beside it.
    QCOMPARE(QDir(root).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("du_vez.ini")});
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
