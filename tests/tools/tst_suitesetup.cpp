/*
 * Checks the suite set-up tool and library from making a suite to the program logging in on it.
 * Each case calls suite::create, suite::install and suite::handover directly or runs the tool
 * through runTool, then starts the program on what was handed over with Main or InitGCNT. It then
 * looks at the settings, the data, or the file modes. valueIn and execIn open a suite's SQLite
 * files on their own connections to read or change data behind the tool's back. Cases that start
 * the program release their queries and then the main form or main connection, so the next case
 * starts on a fresh app().
 */
#include "base/appcontext.h"
#include "db/connection.h"
#include "platform/dbconnection.h"
#include "platform/settingsstore.h"
#include "scriptedplatform.h"
#include "startup/mainconnection.h"
#include "startup/startsequence.h"
#include "suitesetup.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace {

// The set-up tool as a user runs it.
struct ToolRun
{
    // -1 also when the tool did not exit normally.
    int exitCode = -1;
    QByteArray errors;
};

// Runs the built set-up tool with env. Any input goes to its standard input, which is then closed
// so a tool reading a password meets end of input. Waits up to 120 s.
ToolRun runTool(const QStringList &args, const QProcessEnvironment &env,
                const QByteArray &input = {})
{
    QProcess tool;
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(QV310_SUITE_TOOL), args);
    tool.waitForStarted();
    if (!input.isEmpty())
        tool.write(input);
    tool.closeWriteChannel();
    tool.waitForFinished(120000);
    ToolRun run;
    run.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    run.errors = tool.readAllStandardError();
    return run;
}

// Without PGPASSWORD, the password can reach the tool only by the route a test chooses.
QProcessEnvironment environmentWithoutPassword()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("PGPASSWORD"));
    return env;
}

// The first column of the first row, or "<failed>".
QString valueIn(const QString &file, const QString &sql)
{
    ErrInfo err;
    ConnectionPtr conn = db::Connection::open(
        QStringLiteral("Driver={SQLite3};Database=") + file + u';', 9, 0, &err);
    QSqlQuery q;
    // Any failure returns the marker, so a comparison fails showing a readable value.
    if (!conn || !conn->select(sql, q) || !q.next())
        return QStringLiteral("<failed>");
    return q.value(0).toString();
}

// True only when the file opens and the statement runs.
bool execIn(const QString &file, const QString &sql)
{
    ErrInfo err;
    ConnectionPtr conn = db::Connection::open(
        QStringLiteral("Driver={SQLite3};Database=") + file + u';', 9, 0, &err);
    return conn && conn->execute(sql, nullptr, &err);
}

} // namespace

class TestSuiteSetup : public QObject
{
    Q_OBJECT

private slots:
    void createAndStart_data() { addDatabaseKindRows(true); }
    void createAndStart();
    void createKeepsExistingSuite_data();
    void createKeepsExistingSuite();
    void upgradeKeepsData();
    void postgresPassword_data();
    void postgresPassword();
    void usageSaysWhereThePasswordGoes();
    void postgresPasswordWithSeparators();
    void secretsArePrivate();
    void chineseKeyAndPassword();
};

void TestSuiteSetup::createAndStart()
{
    QFETCH(QString, kind);
    ScriptedPlatform platform;
    // A database of the row's kind. For PostgreSQL its connection string carries the server, user,
    // password and database.
    TestDatabase database(kind, {});
    QVERIFY2(database.isValid(), qPrintable(database.error()));

    suite::Options options;
    if (database.isPostgres()) {
        // Rebuilds the server connection string, password included, in the
        // Server/Port/Uid/Pwd/Database form suite::create takes.
        const auto pg = db::parseConnectionString(database.connectionString());
        options.postgres =
            QStringLiteral("Server=%1;Port=%2;Uid=%3;Pwd=%4;Database=%5")
                .arg(pg.value(QStringLiteral("server")), pg.value(QStringLiteral("port")),
                     pg.value(QStringLiteral("uid")), pg.value(QStringLiteral("pwd")),
                     pg.value(QStringLiteral("database")));
    }
    QString error;
    const QString folder = platform.tempPath();
    QVERIFY2(suite::create(folder, options, &error), qPrintable(error));
    QVERIFY2(
        suite::install(folder, QStringLiteral(QV310_EXE), QStringLiteral(QV310_CATALOG), &error),
        qPrintable(error));
    QVERIFY2(suite::handover(folder, QStringLiteral("CLERK"), platform.store(), &error),
             qPrintable(error));

    // What the menu program leaves: no password in the connection string,
    // the password itself scrambled.
    SettingsStore &store = platform.store();
    // The connection string stored for MZ under DU_VEZ must carry no Pwd key, whatever its case.
    const QString cs = store.getSetting(QStringLiteral("DU_VEZ"), QStringLiteral("ADOCntStr"),
                                        QStringLiteral("MZ"));
    QVERIFY(!cs.contains(QLatin1String("Pwd"), Qt::CaseInsensitive));
    // VIEW is the group stored for CLERK.
    QCOMPARE(store.getSetting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("GrpID")),
             QStringLiteral("VIEW"));
    QCOMPARE(
        store.getSetting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("UserID")),
        QStringLiteral("CLERK"));
    if (database.isPostgres()) {
        // Only for PostgreSQL: the stored password exists and differs from the plain one.
        const QString scrambled = store.getSetting(QStringLiteral("DU_VEZ"),
                                                   QStringLiteral("DBPWD"), QStringLiteral("MZ"));
        QVERIFY(!scrambled.isEmpty());
        QVERIFY(
            scrambled !=
            db::parseConnectionString(database.connectionString()).value(QStringLiteral("pwd")));
    }

    // The program starts on it and sees the demo data.
    QVERIFY(Main());
    QVERIFY(!platform.ended);
    QCOMPARE(app().DatabaseKind,
             database.isPostgres() ? QStringLiteral("PG_SQL") : QStringLiteral("SQLITE"));
    QSqlQuery q;
    QVERIFY(app().MainConnection->select(
        QStringLiteral(
            "SELECT (SELECT count(*) FROM TK_C), (SELECT count(*) FROM TK_H), "
            "(SELECT count(*) FROM TK_I), (SELECT count(*) FROM TK_I WHERE UStoreID <> ''), "
            "(SELECT count(*) FROM xxCODE WHERE Left(CodeType, 6) = 'TKType'), "
            "(SELECT Remark FROM TK_C WHERE TKType = 'MV')"),
        q));
    QVERIFY(q.next());
    // The demo data: 4 TK_C, 3 TK_H and 170 TK_I rows, of which 51 have a UStoreID, and 3 TKType
    // codes. The MV remark's embedded quote checks that quoting survived.
    QCOMPARE(q.value(0).toInt(), 4);
    QCOMPARE(q.value(1).toInt(), 3);
    QCOMPARE(q.value(2).toInt(), 170);
    QCOMPARE(q.value(3).toInt(), 51);
    QCOMPARE(q.value(4).toInt(), 3);
    QCOMPARE(q.value(5).toString(), QStringLiteral("員工福利 'A'"));
    // Drops the result set before the main form goes, so the next case starts without app() state
    // left over.
    q = QSqlQuery();
    delete app().MainForm;
}

void TestSuiteSetup::createKeepsExistingSuite_data()
{
    QTest::addColumn<QStringList>("removed"); // files of the used suite that are gone
    QTest::newRow("settings file lost") << QStringList{QStringLiteral("DAT/ZAROVUZ.INI")};
    // With MAIN.DB gone too, only MENU.DB remains, and it alone must still count as an existing
    // suite.
    QTest::newRow("main database on a server")
        << QStringList{QStringLiteral("DAT/ZAROVUZ.INI"), QStringLiteral("DAT/MAIN.DB")};
}

void TestSuiteSetup::createKeepsExistingSuite()
{
    QFETCH(QStringList, removed);
    QTemporaryDir temp;
    const QString folder = temp.filePath(QStringLiteral("suite"));
    const QString mainDb = folder + QStringLiteral("/DAT/MAIN.DB");
    const QString menuDb = folder + QStringLiteral("/DAT/MENU.DB");
    QString error;
    QVERIFY2(suite::create(folder, {}, &error), qPrintable(error));
    // What the suite's users added since.
    QVERIFY(execIn(mainDb, QStringLiteral("UPDATE TK_C SET Remark = 'kept' WHERE TKType = 'MV'")));
    QVERIFY(execIn(menuDb, QStringLiteral("INSERT INTO ID_User (UserID, UserName, GrpID) "
                                          "VALUES ('NEW', 'new', 'VIEW')")));
    for (const QString &file : removed)
        QVERIFY(QFile::remove(QDir(folder).filePath(file)));
    const QString mainRemark = QStringLiteral("SELECT Remark FROM TK_C WHERE TKType = 'MV'");
    const QString newUser = QStringLiteral("SELECT count(*) FROM ID_User WHERE UserID = 'NEW'");
    // True when the users' changes survive and the removed ZAROVUZ.INI was not made again. The
    // main remark is checked only while MAIN.DB exists.
    auto kept = [&] {
        return (QFile::exists(mainDb) ? valueIn(mainDb, mainRemark) == QLatin1String("kept")
                                      : true) &&
               valueIn(menuDb, newUser) == QLatin1String("1") &&
               !QFile::exists(folder + QStringLiteral("/DAT/ZAROVUZ.INI"));
    };

    // Both the library and the tool refuse. The library's error points to --replace and names
    // MENU.DB.
    QVERIFY(!suite::create(folder, {}, &error));
    QVERIFY2(error.contains(QLatin1String("--replace")), qPrintable(error));
    QVERIFY2(error.contains(menuDb), qPrintable(error));
    QVERIFY(kept());

    const ToolRun refused =
        runTool({QStringLiteral("create"), folder}, QProcessEnvironment::systemEnvironment());
    QVERIFY(refused.exitCode != 0);
    QVERIFY2(refused.errors.contains("already holds a suite database"), refused.errors.constData());
    QVERIFY(kept());

    // With --replace the suite is made anew: the added user is gone, the demo remark is back, and
    // ZAROVUZ.INI exists again.
    const ToolRun replaced =
        runTool({QStringLiteral("create"), folder, QStringLiteral("--replace")},
                QProcessEnvironment::systemEnvironment());
    QCOMPARE(replaced.exitCode, 0);
    QCOMPARE(valueIn(menuDb, newUser), QStringLiteral("0"));
    QCOMPARE(valueIn(mainDb, mainRemark), QStringLiteral("員工福利 'A'"));
    QVERIFY(QFile::exists(folder + QStringLiteral("/DAT/ZAROVUZ.INI")));
}

// A suite made by an earlier version gets the ticket tables' newer indexes
// and keeps its data.
void TestSuiteSetup::upgradeKeepsData()
{
    QTemporaryDir temp;
    const QString folder = temp.filePath(QStringLiteral("suite"));
    const QString mainDb = folder + QStringLiteral("/DAT/MAIN.DB");
    QString error;
    QVERIFY2(suite::create(folder, {}, &error), qPrintable(error));
    // Dropping the index makes the suite look as an earlier version left it; the remark shows
    // whether data survives the upgrade.
    QVERIFY(execIn(mainDb, QStringLiteral("DROP INDEX TK_H_Range")));
    QVERIFY(execIn(mainDb, QStringLiteral("UPDATE TK_C SET Remark = 'kept' WHERE TKType = 'MV'")));
    const QString index =
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'TK_H_Range'");
    QCOMPARE(valueIn(mainDb, index), QStringLiteral("0"));

    QVERIFY2(suite::upgrade(folder, &error), qPrintable(error));
    QCOMPARE(valueIn(mainDb, index), QStringLiteral("1"));
    QCOMPARE(valueIn(mainDb, QStringLiteral("SELECT Remark FROM TK_C WHERE TKType = 'MV'")),
             QStringLiteral("kept"));
    // A folder without a suite is no failure.
    QVERIFY2(suite::upgrade(temp.filePath(QStringLiteral("none")), &error), qPrintable(error));
}

void TestSuiteSetup::postgresPassword_data()
{
    QTest::addColumn<QString>("from");
    // The password reaches the tool through PGPASSWORD, through standard input, or inside the
    // connection string argument.
    QTest::newRow("environment") << QStringLiteral("environment");
    QTest::newRow("standard input") << QStringLiteral("standard input");
    QTest::newRow("argument") << QStringLiteral("argument");
}

void TestSuiteSetup::postgresPassword()
{
    QFETCH(QString, from);
    ScriptedPlatform platform;
    TestDatabase database(QStringLiteral("postgresql"), {});
    QVERIFY2(database.isValid(), qPrintable(database.error()));
    const auto pg = db::parseConnectionString(database.connectionString());
    const QString password = pg.value(QStringLiteral("pwd"));
    QVERIFY(!password.isEmpty());
    QString server =
        QStringLiteral("Server=%1;Port=%2;Uid=%3;Database=%4")
            .arg(pg.value(QStringLiteral("server")), pg.value(QStringLiteral("port")),
                 pg.value(QStringLiteral("uid")), pg.value(QStringLiteral("database")));
    QProcessEnvironment env = environmentWithoutPassword();
    QStringList args{QStringLiteral("create"), platform.tempPath(), QStringLiteral("--postgres")};
    QByteArray input;
    if (from == QLatin1String("environment")) {
        env.insert(QStringLiteral("PGPASSWORD"), password);
    } else if (from == QLatin1String("standard input")) {
        args << QStringLiteral("--password-stdin");
        // One line on standard input, ended by a newline.
        input = password.toUtf8() + '\n';
    } else {
        server += QStringLiteral(";Pwd=") + password;
    }
    // Puts the server string right after --postgres. For standard input the call is create
    // <folder> --postgres <server> --password-stdin.
    args.insert(3, server);

    const ToolRun run = runTool(args, env, input);
    QVERIFY2(run.exitCode == 0, run.errors.constData());
    // The tool warns about the process list only when the password was given in the argument.
    QCOMPARE(run.errors.contains("visible to every user in the process list"),
             from == QLatin1String("argument"));

    // The program connects with what the tool stored.
    QString error;
    // Installs and hands over as a user would, so Main logs in with exactly what the tool stored.
    QVERIFY2(suite::install(platform.tempPath(), QStringLiteral(QV310_EXE),
                            QStringLiteral(QV310_CATALOG), &error),
             qPrintable(error));
    QVERIFY2(
        suite::handover(platform.tempPath(), QStringLiteral("ADMIN"), platform.store(), &error),
        qPrintable(error));
    QVERIFY(Main());
    QVERIFY(!platform.ended);
    QCOMPARE(app().DatabaseKind, QStringLiteral("PG_SQL"));
    delete app().MainForm;
}

void TestSuiteSetup::usageSaysWhereThePasswordGoes()
{
    // With no arguments the tool prints usage and exits with 2. The usage must name each password
    // route and --replace.
    const ToolRun run = runTool({}, QProcessEnvironment::systemEnvironment());
    QCOMPARE(run.exitCode, 2);
    for (const char *text : {"PGPASSWORD", "--password-stdin", "process list", "--replace"})
        QVERIFY2(run.errors.contains(text), text);
}

void TestSuiteSetup::postgresPasswordWithSeparators()
{
    ScriptedPlatform platform;
    // Holds ;, }, =, spaces and both quote kinds, so an unquoted value would split the connection
    // string.
    const QString password = QStringLiteral("pw;SECRET}tail= \"it's\" ");
    PostgresRole role(password, true);
    QVERIFY2(role.isValid(), qPrintable(role.error()));
    // base ends with Pwd=, and the quoted password is appended to it.
    const QString base = role.serverPart() + QStringLiteral(";Uid=") + role.name() +
                         QStringLiteral(";Database=") + role.database() + QStringLiteral(";Pwd=");
    suite::Options options;
    QString error;

    // A wrong password: refused, and the tool's message shows none of it.
    options.postgres = base + db::quoteConnectionValue(base, password + QStringLiteral("x"));
    QVERIFY(!suite::create(platform.tempPath() + QStringLiteral("/refused"), options, &error));
    QVERIFY2(error.contains(QLatin1String("Pwd=****")), qPrintable(error));
    QVERIFY2(!error.contains(QLatin1String("SECRET")), qPrintable(error));

    // The right one, quoted as connection strings quote: the suite is made
    // and the program logs in with the password the menu program hands over.
    options.postgres = base + db::quoteConnectionValue(base, password);
    QVERIFY2(suite::create(platform.tempPath(), options, &error), qPrintable(error));
    QVERIFY2(
        suite::handover(platform.tempPath(), QStringLiteral("ADMIN"), platform.store(), &error),
        qPrintable(error));
    // InitGCNT opens the main connection from the handed-over settings and logs the reason when it
    // fails.
    QVERIFY2(InitGCNT(), qPrintable(platform.errorLog()));
    QSqlQuery q;
    QVERIFY(app().MainConnection->select(
        QStringLiteral("SELECT current_user, (SELECT count(*) FROM TK_C)"), q));
    QVERIFY(q.next());
    // current_user proves the login used this role, and the TK_C count proves the demo data is
    // there.
    QCOMPARE(q.value(0).toString(), role.name());
    QCOMPARE(q.value(1).toInt(), 4);
    q = QSqlQuery();
    // Releases the query, then the main connection, so the next case opens its own.
    app().MainConnection.reset();
}

// The settings files hold the password key, the scrambled password and
// connection strings: 0600 in 0700 folders whatever the umask, when made,
// made again, and in a suite an earlier version left open.
void TestSuiteSetup::secretsArePrivate()
{
    ScriptedPlatform platform;
    // With a permissive umask, only the tool's own chmod can give the modes checked below.
    PermissiveUmask umask;
    // fileMode is called as a plain function through this pointer.
    const auto mode = &ScriptedPlatform::fileMode;
    const QString folder = platform.tempPath() + QStringLiteral("/suite");
    const QString dat = folder + QStringLiteral("/DAT");
    const QStringList secrets{dat + QStringLiteral("/SUITE.INI"),
                              dat + QStringLiteral("/ZAROVUZ.INI")};
    // The files and folders that are not as they should be, with their modes.
    auto notPrivate = [&] {
        QStringList wrong;
        if (mode(dat) != 0700)
            wrong << dat + QStringLiteral(" %1").arg(mode(dat), 0, 8);
        for (const QString &file : secrets) {
            if (mode(file) != 0600)
                wrong << file + QStringLiteral(" %1").arg(mode(file), 0, 8);
        }
        return wrong.join(QStringLiteral(", "));
    };
    // As an earlier version left them: readable by everyone.
    auto openUp = [&] {
        // DAT becomes 0705 and both files 0604, readable by others.
        return QFile::setPermissions(dat, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadOther | QFile::ExeOther) &&
               QFile::setPermissions(secrets[0],
                                     QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther) &&
               QFile::setPermissions(secrets[1],
                                     QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    };

    // Modes are checked after three paths: create by the tool, create again through the library
    // with replace set, and install by the tool. The last two each start from opened-up modes.
    const ToolRun created =
        runTool({QStringLiteral("create"), folder}, QProcessEnvironment::systemEnvironment());
    QVERIFY2(created.exitCode == 0, created.errors.constData());
    QVERIFY2(notPrivate().isEmpty(), qPrintable(notPrivate()));

    QVERIFY(openUp());
    suite::Options again;
    again.replace = true;
    QString error;
    QVERIFY2(suite::create(folder, again, &error), qPrintable(error));
    QVERIFY2(notPrivate().isEmpty(), qPrintable(notPrivate()));

    QVERIFY(openUp());
    const ToolRun installed = runTool({QStringLiteral("install"), folder, QStringLiteral("--exe"),
                                       QStringLiteral(QV310_EXE), QStringLiteral("--catalog"),
                                       QStringLiteral(QV310_CATALOG)},
                                      QProcessEnvironment::systemEnvironment());
    QVERIFY2(installed.exitCode == 0, installed.errors.constData());
    QVERIFY2(notPrivate().isEmpty(), qPrintable(notPrivate()));

    // The hand-over as the tool does it, into the user's configuration area.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString config = platform.tempPath() + QStringLiteral("/config");
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    // The hand-over goes to a store under the chosen XDG_CONFIG_HOME, whose folders must be 0700
    // and files 0600.
    const ToolRun handedOver = runTool({QStringLiteral("handover"), folder}, env);
    QVERIFY2(handedOver.exitCode == 0, handedOver.errors.constData());
    const QString store = config + QStringLiteral("/ZAROVUZ/ProgramSettings");
    QCOMPARE(mode(store), 0700);
    QCOMPARE(mode(config + QStringLiteral("/ZAROVUZ")), 0700);
    const QStringList files = QDir(store).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(files.size(), 3); // sys.ini, du_vez.ini, qv310.ini (the suite the menu entry starts)
    for (const QString &file : files)
        QVERIFY2(mode(store + u'/' + file) == 0600, qPrintable(file));
}

// A key and a password outside ASCII: what the tool stores scrambled, the
// program reads back and logs in with.
void TestSuiteSetup::chineseKeyAndPassword()
{
    ScriptedPlatform platform;
    // 中 xor 陳 is a surrogate code, which once came back as 陌.
    const QString password = QStringLiteral("中a1");
    PostgresRole role(password, true);
    QVERIFY2(role.isValid(), qPrintable(role.error()));
    suite::Options options;
    // The password key holds a non-ASCII character, so the scrambling meets code units outside
    // ASCII.
    options.passwordKey = QStringLiteral("陳QV7z3K");
    options.postgres = role.serverPart() + QStringLiteral(";Uid=") + role.name() +
                       QStringLiteral(";Database=") + role.database();
    // Given as a separate option, not inside the connection string.
    options.postgresPassword = password;
    QString error;
    QVERIFY2(suite::create(platform.tempPath(), options, &error), qPrintable(error));
    QVERIFY2(
        suite::handover(platform.tempPath(), QStringLiteral("ADMIN"), platform.store(), &error),
        qPrintable(error));
    QVERIFY2(InitGCNT(), qPrintable(platform.errorLog()));
    // DBPWD, the password read back from the stored scrambled form, must equal the original.
    QCOMPARE(app().DBPWD, password);
    QSqlQuery q;
    QVERIFY(app().MainConnection->select(QStringLiteral("SELECT current_user"), q));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), role.name());
    q = QSqlQuery();
    app().MainConnection.reset();
}

QTEST_MAIN(TestSuiteSetup)
#include "tst_suitesetup.moc"
