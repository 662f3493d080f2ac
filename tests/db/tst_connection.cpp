/*
 * Qt Test suite for the connection layer. It covers how a connection string's provider and
 * seven-letter kind word are read, the SQL details each database kind sets in app(), and how a
 * password is completed into, parsed back out of and masked in a connection string. It also covers
 * the password scrambler's round trips and how InitGCNT starts up from the menu program's
 * hand-over, from an ini file, or fails with a box or dialog. ScriptedPlatform records the boxes,
 * dialogs and the ended flag that the tests inspect. Tests that connect to a SQLite or PostgreSQL
 * database from TestDatabase reset app().MainConnection before they return.
 */
#include "base/appcontext.h"
#include "base/settings.h"
#include "db/actionlog.h"
#include "db/connection.h"
#include "platform/dbconnection.h"
#include "scriptedplatform.h"
#include "startup/mainconnection.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTest>

namespace {

// Expected box texts and LastMsg join their lines with CR LF, while the frmSure dialog's label in
// noNetwork uses a bare line feed.
const QString crlf = QStringLiteral("\r\n");

// A scripted start with a LOG folder and the menu program's hand-over.
struct Start
{
    // Owned here so the stored settings and the recorded boxes and dialogs belong to the one test
    // that made this Start.
    ScriptedPlatform platform;

    // Writes the three settings InitGCNT reads at start: the program ID under SYS, and the
    // connection string and the password under DU_VEZ, each filed under MZ.
    void handOver(const QString &connectionString, const QString &password)
    {
        // Call before InitGCNT; a test that never calls it, like noConnectionString, sees start-up
        // with nothing handed over.
        auto &s = platform.store();
        s.saveSetting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("APID"),
                      QStringLiteral("MZ"));
        s.saveSetting(QStringLiteral("DU_VEZ"), QStringLiteral("ADOCntStr"), QStringLiteral("MZ"),
                      connectionString);
        // Stored scrambled with defaultPasswordKey(), so InitGCNT must unscramble with that same
        // key; connectsSqliteWithStoredPassword checks that DBPWD comes back as the plain text
        // given.
        s.saveSetting(QStringLiteral("DU_VEZ"), QStringLiteral("DBPWD"), QStringLiteral("MZ"),
                      Encrypt(password, defaultPasswordKey()));
    }
};

} // namespace

// Each slot ending in _data fills the table that its namesake slot reads with QFETCH, and QTest
// runs the namesake once per row.
class TestConnection : public QObject
{
    Q_OBJECT

private slots:
    void kindWord_data();
    void kindWord();
    void databaseKind_data();
    void databaseKind();
    // Takes its rows from addDatabaseKindRows, whose table must have the kind column read by
    // dialectAgreesWithKind.
    void dialectAgreesWithKind_data() { addDatabaseKindRows(); }
    void dialectAgreesWithKind();
    void passwordCompletion_data();
    void passwordCompletion();
    void maskPassword_data();
    void maskPassword();
    void quotedPasswordRoundTrip_data();
    void quotedPasswordRoundTrip();
    void encryptRoundTrip_data();
    void encryptRoundTrip();
    void encryptKeepsAsciiResults_data();
    void encryptKeepsAsciiResults();
    void encryptEveryCharacter();
    void encryptEmptyKey();
    void noConnectionString();
    void connectsSqliteWithStoredPassword();
    void failedConnectionMasksPassword_data();
    void failedConnectionMasksPassword();
    void noNetwork();
    void developmentRun();
    void connectsPostgres();
    void longServerTimeoutConnects();
    void postgresLoginWithQuotedPassword_data();
    void postgresLoginWithQuotedPassword();
    void odbcConnection();
    void sessionAfterReconnection();
    void sqliteLeftFunction();
};

void TestConnection::kindWord_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("connectionString");
    QTest::addColumn<QString>("word");
    // For MSDASQL, a Driver= value naming PostgreSQL or SQLite3 in any case gives POSTGRE or
    // SQLITE3. Any other provider gives its first seven characters in upper case, so SQLOLEDB.1
    // becomes SQLOLED and Microsoft.Jet.OLEDB.4.0 becomes MICROSO. A string with no Provider= key
    // reads as MSDASQL.
    QTest::newRow("odbc postgres") << "MSDASQL"
                                   << "Driver={PostgreSQL Unicode};Server=h"
                                   << "POSTGRE";
    QTest::newRow("postgres any case") << "MSDASQL"
                                       << "DRIVER={postgresql unicode};SERVER=h"
                                       << "POSTGRE";
    QTest::newRow("odbc sqlite") << "MSDASQL"
                                 << "Driver={SQLite3};Database=a.db"
                                 << "SQLITE3";
    // The whole string is the bare name, found at index 0 and not as a Driver= value, and the word
    // stays MSDASQL.
    QTest::newRow("name at first position") << "MSDASQL"
                                            << "PostgreSQL"
                                            << "MSDASQL";
    QTest::newRow("sql server") << "SQLOLEDB.1"
                                << "Provider=SQLOLEDB.1;Data Source=s"
                                << "SQLOLED";
    QTest::newRow("oracle") << "MSDAORA.1"
                            << "Provider=MSDAORA.1;Data Source=o"
                            << "MSDAORA";
    QTest::newRow("jet") << "Microsoft.Jet.OLEDB.4.0"
                         << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb"
                         << "MICROSO";
    // A DSN that names no driver keeps the provider's own word.
    QTest::newRow("plain dsn") << "MSDASQL"
                               << "DSN=shop"
                               << "MSDASQL";
}

void TestConnection::kindWord()
{
    QFETCH(QString, provider);
    QFETCH(QString, connectionString);
    QFETCH(QString, word);
    // Both checks use the provider read from the row's own string, so a row fails if either the
    // provider or the word derived from it changes.
    QCOMPARE(kindWordOf(db::providerOf(connectionString), connectionString), word);
    QCOMPARE(db::providerOf(connectionString), provider);
}

void TestConnection::databaseKind_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("nowSQL");
    QTest::addColumn<QString>("dateQuote");
    QTest::addColumn<QString>("newRNoSQL");
    // setDatabaseKind maps the word to DatabaseKind, NowSQL, DateQuote and NewRNoSQL. MSDASQL and
    // POSTGRE both land on PG_SQL. A word with no case of its own, such as IBMDADB, falls to
    // SQL_DB with SQL Server's getDate() and @@IDENTITY. Oracle's date quote is TO_DATE rather
    // than a character, and Access's is '#'.
    QTest::newRow("sqlite") << "SQLITE3"
                            << "SQLITE"
                            << "strftime('%Y-%m-%d %H:%M:%S' , 'now', 'localtime')"
                            << "'"
                            << " SELECT last_insert_rowid() AS NewRNo ";
    QTest::newRow("sql server") << "SQLOLED"
                                << "MS_SQL"
                                << "getDate()"
                                << "'"
                                << " SELECT @@IDENTITY AS 'NewRNo' ";
    QTest::newRow("oracle") << "MSDAORA"
                            << "ORACLE"
                            << "SYSDATE"
                            << "TO_DATE"
                            << " SELECT @@IDENTITY AS 'NewRNo' ";
    QTest::newRow("odbc") << "MSDASQL"
                          << "PG_SQL"
                          << "now()"
                          << "'"
                          << " SELECT lastval() AS NewRNo ";
    QTest::newRow("access") << "MICROSO"
                            << "ACCESS"
                            << "now()"
                            << "#"
                            << " SELECT @@IDENTITY AS 'NewRNo' ";
    QTest::newRow("postgres") << "POSTGRE"
                              << "PG_SQL"
                              << "now()"
                              << "'"
                              << " SELECT lastval() AS NewRNo ";
    QTest::newRow("other") << "IBMDADB"
                           << "SQL_DB"
                           << "getDate()"
                           << "'"
                           << " SELECT @@IDENTITY AS 'NewRNo' ";
}

void TestConnection::databaseKind()
{
    QFETCH(QString, word);
    QFETCH(QString, kind);
    QFETCH(QString, nowSQL);
    QFETCH(QString, dateQuote);
    QFETCH(QString, newRNoSQL);
    ScriptedPlatform platform;
    setDatabaseKind(word);
    QCOMPARE(app().DatabaseKind, kind);
    QCOMPARE(app().NowSQL, nowSQL);
    QCOMPARE(app().DateQuote, dateQuote);
    QCOMPARE(app().NewRNoSQL, newRNoSQL);
}

// The kind's SQL details and the connection's dialect say the same.
void TestConnection::dialectAgreesWithKind()
{
    QFETCH(QString, kind);
    ScriptedPlatform platform;
    // isValid() is false when the database of this kind could not be set up; error() says why.
    TestDatabase database(kind);
    QVERIFY2(database.isValid(), qPrintable(database.error()));
    QVERIFY(database.connectMain());
    const db::Dialect &dialect = app().MainConnection->dialect();
    // The connection's dialect must give the same now() text, new-record query and text quoting
    // that were set in app() when the main connection opened.
    QCOMPARE(dialect.now(), app().NowSQL);
    QCOMPARE(dialect.newRecordNumber(), app().NewRNoSQL);
    QCOMPARE(dialect.textQuoting(), app().TextQuote);
    // So a statement built for the connection is the one built for the kind.
    app().UserID = QStringLiteral("O'Neil");
    const QString remark = QStringLiteral("a\\'b");
    // One overload builds from the given connection's dialect, the other from the settings in
    // app(); the two must produce the same text.
    QCOMPARE(buildAPLogSQL(*app().MainConnection, QStringLiteral("QV310"), QStringLiteral("ADD"),
                           QStringLiteral("票券"), &remark),
             buildAPLogSQL(QStringLiteral("QV310"), QStringLiteral("ADD"), QStringLiteral("票券"),
                           &remark));
    // Closes the main connection so that the following tests start without it.
    app().MainConnection.reset();
}

void TestConnection::passwordCompletion_data()
{
    QTest::addColumn<QString>("gcnt");
    QTest::addColumn<QString>("expected");
    // A string that already carries a password key is returned unchanged. Jet gets ";Jet
    // OLEDB:Database Password=pw;" and every other string gets ";Password=pw;". The part is
    // appended after a semicolon even when the string ends in one, which is why the odbc row
    // expects ";;".
    QTest::newRow("has password") << "Provider=SQLOLEDB.1;password=x;Data Source=s"
                                  << "Provider=SQLOLEDB.1;password=x;Data Source=s";
    QTest::newRow("jet")
        << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb"
        << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb;Jet OLEDB:Database Password=pw;";
    QTest::newRow("sql server") << "Provider=SQLOLEDB.1;Data Source=s"
                                << "Provider=SQLOLEDB.1;Data Source=s;Password=pw;";
    QTest::newRow("odbc postgres") << "Driver={PostgreSQL Unicode};Server=h;"
                                   << "Driver={PostgreSQL Unicode};Server=h;;Password=pw;";
}

void TestConnection::passwordCompletion()
{
    QFETCH(QString, gcnt);
    QFETCH(QString, expected);
    QCOMPARE(completeConnectionString(gcnt, QStringLiteral("pw")), expected);
    // An empty password still appends an empty Password= key, rather than leaving the key out.
    QVERIFY(completeConnectionString(QStringLiteral("DSN=a"), QString())
                .endsWith(QLatin1String(";Password=;")));
}

void TestConnection::maskPassword_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The value of Password, PWD (in any case) or Jet's key becomes ****. A braced value ends at
    // its closing brace, with a doubled }} standing for one brace, and a value quoted with " or '
    // ends at its closing quote, with the quote doubled inside. Text between the closing mark and
    // the next semicolon is masked as well. A string with no password key comes back unchanged.
    QTest::newRow("password") << "DSN=a;Password=top;"
                              << "DSN=a;Password=****;";
    QTest::newRow("pwd any case") << "Server=h;PWD=top;Uid=u"
                                  << "Server=h;PWD=****;Uid=u";
    QTest::newRow("braced") << "Server=h;Pwd={a;b};Uid=u"
                            << "Server=h;Pwd=****;Uid=u";
    QTest::newRow("jet") << "Data Source=a.mdb;Jet OLEDB:Database Password=top;"
                         << "Data Source=a.mdb;Jet OLEDB:Database Password=****;";
    // Even an empty value is masked, so the mask never shows whether a password was set.
    QTest::newRow("empty password") << "DSN=a;;Password=;"
                                    << "DSN=a;;Password=****;";
    QTest::newRow("none") << "Driver={SQLite3};Database=/a.db;"
                          << "Driver={SQLite3};Database=/a.db;";
    QTest::newRow("braced, semicolon") << "DSN=a;Password={pw;SECRETTAIL};"
                                       << "DSN=a;Password=****;";
    // The value {x}};y}}}}} reads as x, an escaped brace, ;y, two escaped braces and then the
    // closing brace. The ;Uid=u after it is therefore kept.
    QTest::newRow("braced, doubled braces") << "Server=h;Pwd={x}};y}}}}};Uid=u"
                                            << "Server=h;Pwd=****;Uid=u";
    QTest::newRow("braced, equals and blanks") << "DSN=a;Password={ k=v ; w };Uid=u"
                                               << "DSN=a;Password=****;Uid=u";
    QTest::newRow("text after the brace") << "Pwd={a}tail;Uid=u"
                                          << "Pwd=****;Uid=u";
    // With no closing brace the value runs to the end of the string, so the mask drops ;Uid=u
    // along with it.
    QTest::newRow("brace never closed") << "Server=h;Pwd={abc;Uid=u"
                                        << "Server=h;Pwd=****";
    // Inside the double quotes, "" is an escaped quote and the semicolon does not end the value.
    QTest::newRow("jet, double quotes")
        << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb;Jet OLEDB:Database "
           "Password=\"p;\"\"q'\";"
        << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb;Jet OLEDB:Database Password=****;";
    QTest::newRow("ole db, apostrophes") << "Provider=SQLOLEDB.1;Password='a\"b;c';Data Source=s"
                                         << "Provider=SQLOLEDB.1;Password=****;Data Source=s";
    // An unclosed quote, like an unclosed brace, swallows the rest of the string.
    QTest::newRow("ole db, quote never closed") << "Provider=SQLOLEDB.1;Password=\"a;Data Source=s"
                                                << "Provider=SQLOLEDB.1;Password=****";
}

void TestConnection::maskPassword()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(db::maskPassword(text), expected);
}

void TestConnection::quotedPasswordRoundTrip_data()
{
    QTest::addColumn<QString>("gcnt");
    QTest::addColumn<QString>("key"); // where the password goes
    QTest::addColumn<QString>("password");
    // Each password mixes semicolons, braces, equals signs, blanks, both quote kinds or non-ASCII
    // text with SECRET, or with pw in the first one, so the mask check can see if any piece leaks.
    // The last one is empty.
    const QStringList passwords{QStringLiteral("pw;SECRETTAIL"),
                                QStringLiteral("SECRET}tail}}"),
                                QStringLiteral("{SECRET}"),
                                QStringLiteral("SECRET=1;Uid=sa"),
                                QStringLiteral(" SECRET with blanks "),
                                QStringLiteral("\"SECRET\" and 'quotes'"),
                                QStringLiteral("SECRET\"only;double"),
                                QStringLiteral("密碼;SECRET"),
                                QStringLiteral("plain"),
                                QString()};
    // Keys are given in lower case, the form in which the pairs from parseConnectionString are
    // looked up throughout this file.
    const struct
    {
        const char *name, *gcnt, *key;
    } strings[] = {
        {"odbc", "Driver={PostgreSQL Unicode};Server=h;", "password"},
        {"sql server", "Provider=SQLOLEDB.1;Data Source=s", "password"},
        {"jet", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb",
         "jet oledb:database password"},
    };
    // Ten passwords against three strings make thirty rows.
    for (const auto &cs : strings) {
        for (const QString &password : passwords) {
            QTest::addRow("%s: %s", cs.name, qPrintable(password))
                << QString::fromLatin1(cs.gcnt) << QString::fromLatin1(cs.key) << password;
        }
    }
}

void TestConnection::quotedPasswordRoundTrip()
{
    QFETCH(QString, gcnt);
    QFETCH(QString, key);
    QFETCH(QString, password);
    // Completing and then parsing must return the password exactly, so completeConnectionString
    // has to quote whatever parseConnectionString later unquotes.
    const QString completed = completeConnectionString(gcnt, password);
    const auto pairs = db::parseConnectionString(completed);
    QCOMPARE(pairs.value(key), password);
    // Nothing of it spills into other keys.
    QCOMPARE(pairs.size(), db::parseConnectionString(gcnt).size() + 1);
    // The masked text must hide every piece of the password and still end with the key and its
    // mask. Jet's key also ends in "Password", so the check holds for all three strings.
    const QString masked = db::maskPassword(completed);
    QVERIFY2(!masked.contains(QLatin1String("SECRET")) && !masked.contains(QLatin1String("pw")),
             qPrintable(masked));
    QVERIFY2(masked.endsWith(QLatin1String("Password=****;")), qPrintable(masked));
    // Plain passwords are written as they are.
    if (password == QLatin1String("plain"))
        QVERIFY(completed.endsWith(QLatin1String("Password=plain;")));
}

void TestConnection::encryptRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    // Each row scrambles its text with its key and checks the round trips below. The other rows
    // cover a key longer than the text, text equal to the key, non-ASCII and supplementary
    // characters, and control characters.
    QTest::newRow("ascii") << "secret-5827"
                           << "QV7z3K";
    QTest::newRow("key longer than text") << "ab"
                                          << "QV7z3K";
    QTest::newRow("same character as key") << "QV7z3K"
                                           << "QV7z3K";
    QTest::newRow("chinese") << QStringLiteral("密碼") << "k";
    QTest::newRow("empty text") << ""
                                << "QV7z3K";
    // 中 xor 陳 would be a surrogate code, which no text file keeps.
    QTest::newRow("chinese key, xor gives a surrogate")
        << QStringLiteral("中a1") << QStringLiteral("陳QV7z3K");
    QTest::newRow("chinese key on ascii") << "pass-5827" << QStringLiteral("密鑰");
    QTest::newRow("chinese key, xor gives 0") << QStringLiteral("密碼") << QStringLiteral("密");
    QTest::newRow("supplementary text, ascii key") << QStringLiteral("𠀋x😀") << "QV";
    // U+1F600 xor U+10ABCD lies beyond U+10FFFF.
    QTest::newRow("supplementary key, xor beyond unicode")
        << QStringLiteral("😀a中") << QStringLiteral("\U0010ABCD");
    QTest::newRow("control characters and C1")
        << QStringLiteral("a\x01\u0085\u2028=[x]\\") << QStringLiteral("é€");
}

// Scrambling twice gives the text back, and the scrambled text survives the
// two places it is kept: the settings store (the menu program's hand-over)
// and a hexadecimal setting of UTF-8 (the suite's own file, TKHostPassword).
void TestConnection::encryptRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    ScriptedPlatform platform;
    const QString scrambled = Encrypt(text, key);
    // Counted in code points, since a supplementary character takes two UTF-16 units; scrambling
    // must keep one character for each character.
    QCOMPARE(scrambled.toUcs4().size(), text.toUcs4().size());
    if (!text.isEmpty())
        QVERIFY(scrambled != text);
    QCOMPARE(Encrypt(scrambled, key), text);
    // A successful scramble shows no message box; only an empty key does, as encryptEmptyKey
    // checks.
    QVERIFY(platform.boxes.isEmpty());

    // The scrambled text goes through the settings store as the menu program's hand-over does, and
    // must come back unchanged for the password to be recovered.
    QVERIFY(platform.store().saveSetting(QStringLiteral("DU_VEZ"), QStringLiteral("DBPWD"),
                                         QStringLiteral("MZ"), scrambled));
    const QString stored = platform.store().getSetting(
        QStringLiteral("DU_VEZ"), QStringLiteral("DBPWD"), QStringLiteral("MZ"));
    QCOMPARE(Encrypt(stored, key), text);
    // Qt's toUtf8 replaces a lone surrogate, so any result that is not a proper character fails to
    // round-trip here.
    const QByteArray hex = scrambled.toUtf8().toHex();
    QCOMPARE(Encrypt(QString::fromUtf8(QByteArray::fromHex(hex)), key), text);
}

// ASCII text with an ASCII key keeps the codes it always had, so stored
// passwords go on working.
void TestConnection::encryptKeepsAsciiResults_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("scrambled");
    // The expected values are the hexadecimal Latin-1 bytes of the results. If ASCII output ever
    // changed, passwords already stored would no longer unscramble.
    QTest::newRow("password") << "secret-5827"
                              << "QV7z3K" << QByteArray("22335408563f7c630f4804");
    // This result begins with a zero byte, so a NUL code must be kept in the result and must not
    // end it.
    QTest::newRow("zero") << "Q5827"
                          << "QV7z3K" << QByteArray("00630f4804");
}

void TestConnection::encryptKeepsAsciiResults()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QByteArray, scrambled);
    // toLatin1 gives one byte per code unit, which turns the comparison into a byte-for-byte
    // check.
    QCOMPARE(Encrypt(text, key).toLatin1().toHex(), scrambled);
}

// Every character, with keys of every kind: scrambled it is a character
// still, and scrambling again gives it back.
void TestConnection::encryptEveryCharacter()
{
    QString all;
    // Adds every code point from 0 to 0x10FFFF except the surrogate block D800 to DFFF, which
    // makes 1,114,112 − 2,048 = 1,112,064 characters in one string.
    for (char32_t code = 0; code <= 0x10FFFF; ++code) {
        if (code < 0xD800 || code > 0xDFFF)
            all += QString::fromUcs4(&code, 1);
    }
    // The keys include values that fit in one UTF-16 unit and values above 0xFFFF that need two.
    const char32_t keys[] = {u'Q', 0x7F, 0x9673, 0xFFFF, 0x1F600, 0x10ABCD};
    for (const char32_t key : keys) {
        const QString keyText = QString::fromUcs4(&key, 1);
        const QString scrambled = Encrypt(all, keyText);
        // The text survives a UTF-8 round trip only if every scrambled code is a valid character;
        // the failure message names the key in hexadecimal.
        QVERIFY2(QString::fromUtf8(scrambled.toUtf8()) == scrambled,
                 qPrintable(QString::number(key, 16)));
        QVERIFY2(Encrypt(scrambled, keyText) == all, qPrintable(QString::number(key, 16)));
    }
}

// An empty key gives an empty result and exactly one box, whose text starts with the Encrypt
// process label.
void TestConnection::encryptEmptyKey()
{
    Start start;
    QCOMPARE(Encrypt(QStringLiteral("x"), QString()), QString());
    QCOMPARE(start.platform.boxes.size(), 1);
    QVERIFY(start.platform.boxes[0].text.startsWith(QStringLiteral("處理程序: (Encrypt)")));
}

// With nothing handed over, InitGCNT fails, ends the program and shows one critical box. LastMsg
// keeps the same text as the box.
void TestConnection::noConnectionString()
{
    Start start;
    QVERIFY(!InitGCNT());
    QVERIFY(start.platform.ended);
    QCOMPARE(start.platform.boxes.size(), 1);
    const auto &box = start.platform.boxes[0];
    QCOMPARE(box.text, QStringLiteral("未設定連線字串!") + crlf +
                           QStringLiteral("請系統管理人員檢查主選單系統設定"));
    QCOMPARE(box.icon, platform::MsgIcon::Critical);
    QCOMPARE(app().LastMsg, box.text);
}

// A hand-over that works: the stored password is unscrambled into DBPWD, and GCNT is the
// handed-over string with ";Password=pw;" appended by completeConnectionString.
void TestConnection::connectsSqliteWithStoredPassword()
{
    Start start;
    TestDatabase database(QStringLiteral("sqlite"));
    QVERIFY2(database.isValid(), qPrintable(database.error()));
    start.handOver(database.connectionString(), QStringLiteral("pw"));
    QVERIFY(InitGCNT());
    QVERIFY(!start.platform.ended);
    QVERIFY(start.platform.boxes.isEmpty());
    QCOMPARE(app().APID, QStringLiteral("MZ"));
    QCOMPARE(app().DBPWD, QStringLiteral("pw"));
    QCOMPARE(app().GCNT, database.connectionString() + QStringLiteral(";Password=pw;"));
    QCOMPARE(app().DatabaseKind, QStringLiteral("SQLITE"));
    QVERIFY(app().MainConnection);
    // The data source is the SQLite file that TestDatabase set up.
    QVERIFY(app().MainConnection->dataSource().endsWith(QLatin1String("main.db")));
    QSqlQuery q;
    // Runs the kind's NowSQL on the new connection, showing that the kind set at start-up matches
    // the database that was reached.
    QVERIFY(app().MainConnection->select(QStringLiteral("SELECT ") + app().NowSQL, q));
    QVERIFY(q.next());
}

void TestConnection::failedConnectionMasksPassword_data()
{
    QTest::addColumn<QString>("connectionString");
    QTest::addColumn<QString>("password");
    // Each row fails in a different way, by missing file, unknown driver or closed port. The last
    // two rows put characters the mask must handle into the password.
    QTest::newRow("missing sqlite file")
        << "Driver={SQLite3};Database=/nonexistent/main.db;" << QStringLiteral("top-secret");
    QTest::newRow("unknown odbc driver")
        << "Driver={NoSuchDriver};Server=h;" << QStringLiteral("top-secret");
    QTest::newRow("unreachable postgres")
        << "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=1;Database=x;Uid=u;"
        << QStringLiteral("top-secret");
    QTest::newRow("semicolon in the password")
        << "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=1;Database=x;Uid=u;"
        << QStringLiteral("pw;top-secret-tail");
    QTest::newRow("braces, equals, quotes, blanks")
        << "Driver={SQLite3};Database=/nonexistent/main.db;"
        << QStringLiteral(" }top-secret{=\"'; x} ");
}

void TestConnection::failedConnectionMasksPassword()
{
    QFETCH(QString, connectionString);
    QFETCH(QString, password);
    Start start;
    start.handOver(connectionString, password);
    QVERIFY(!InitGCNT());
    QVERIFY(start.platform.ended);
    QCOMPARE(start.platform.boxes.size(), 1);
    const auto &box = start.platform.boxes[0];
    QCOMPARE(box.icon, platform::MsgIcon::Critical);
    // The box shows the completed string with the password masked, followed by a trailing CR LF.
    QCOMPARE(box.text, QStringLiteral("連線失敗!") + crlf + connectionString +
                           QStringLiteral(";Password=****;") + crlf);
    // The error file names ConnectADO with the same masked string and must hold no part of the
    // real password.
    const QString errors = ScriptedPlatform::readTextFile(app().ErrFile);
    QVERIFY(errors.contains(QStringLiteral("處理程序: (ConnectADO:") + connectionString +
                            QStringLiteral(";Password=****;)")));
    QVERIFY(!errors.contains(QStringLiteral("top-secret")));
}

void TestConnection::noNetwork()
{
    Start start;
    // With the network reported down, InitGCNT shows the frmSure dialog rather than a box, and
    // still ends the program.
    start.platform.networkAlive = false;
    start.handOver(QStringLiteral("Driver={SQLite3};Database=/nonexistent/main.db;"),
                   QStringLiteral("pw"));
    QVERIFY(!InitGCNT());
    QVERIFY(start.platform.ended);
    QVERIFY(start.platform.boxes.isEmpty());
    QCOMPARE(start.platform.dialogs.size(), 1);
    const auto &window = start.platform.dialogs[0];
    QCOMPARE(window.objectName, QStringLiteral("frmSure"));
    QCOMPARE(window.title, QString());
    // The dialog label uses a line feed where LastMsg, below, keeps CR LF.
    QCOMPARE(window.text(QStringLiteral("elaMsg")),
             QStringLiteral("連線失敗!\n[原因]網路已斷線, 請檢查集線器/路由器!!"));
    QCOMPARE(app().LastMsg, QStringLiteral("連線失敗!\r\n[原因]網路已斷線, 請檢查集線器/路由器!!"));
}

// In a development run the string comes from the ini file's [PARAM] GCNT key. No hand-over is
// made, and no password is appended, since GCNT equals the string as written.
void TestConnection::developmentRun()
{
    Start start;
    start.platform.developmentRun = true;
    TestDatabase database(QStringLiteral("sqlite"));
    // Creates the DAT folder under the platform's temporary path before the ini file is written.
    QDir().mkpath(start.platform.tempPath() + QStringLiteral("/DAT"));
    QFile ini(app().IniFile);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[PARAM]\r\nGCNT=" + database.connectionString().toUtf8() + "\r\n");
    ini.close();
    QVERIFY(InitGCNT());
    QCOMPARE(app().APID, QStringLiteral("MZ"));
    QCOMPARE(app().GCNT, database.connectionString());
    QCOMPARE(app().DatabaseKind, QStringLiteral("SQLITE"));

    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The second ini names a file that does not exist and carries its own Pwd key.
    ini.write("[PARAM]\r\nGCNT=Driver={SQLite3};Database=/nonexistent.db;Pwd=abc\r\n");
    ini.close();
    // Here the failure box has no icon, masks the Pwd value and has no trailing CR LF, unlike the
    // hand-over case in failedConnectionMasksPassword.
    QVERIFY(!InitGCNT());
    QCOMPARE(start.platform.boxes.size(), 1);
    QCOMPARE(start.platform.boxes[0].icon, platform::MsgIcon::None);
    QCOMPARE(start.platform.boxes[0].text,
             QStringLiteral("連線失敗!") + crlf +
                 QStringLiteral("Driver={SQLite3};Database=/nonexistent.db;Pwd=****"));
}

void TestConnection::connectsPostgres()
{
    Start start;
    TestDatabase database(QStringLiteral("postgresql"));
    QVERIFY2(database.isValid(), qPrintable(database.error()));
    // The suite keeps the password apart from the connection string.
    const auto server = db::parseConnectionString(TestDatabase::postgresServer());
    // The server, port and user come from the suite's server string, and the database name from
    // the test database's own string.
    const QString cs =
        QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;Uid=%4;")
            .arg(server.value(QStringLiteral("server")), server.value(QStringLiteral("port")),
                 db::parseConnectionString(database.connectionString())
                     .value(QStringLiteral("database")),
                 server.value(QStringLiteral("uid")));
    // The password goes beside the string, as the hand-over does, and InitGCNT must add it when it
    // completes the string.
    start.handOver(cs, server.value(QStringLiteral("pwd")));
    QVERIFY(InitGCNT());
    QCOMPARE(app().DatabaseKind, QStringLiteral("PG_SQL"));
    QCOMPARE(app().NowSQL, QStringLiteral("now()"));
    QSqlQuery q;
    QVERIFY(app().MainConnection->select(QStringLiteral("SELECT count(*) FROM xxPARAM"), q));
    QVERIFY(q.next());
}

// A DBTimeout beyond what the system's keep-alive probes take is bounded, so
// the server is still reached.
void TestConnection::longServerTimeoutConnects()
{
    Start start;
    TestDatabase database(QStringLiteral("postgresql"));
    QVERIFY2(database.isValid(), qPrintable(database.error()));
    QFile ini(app().IniFile);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // A DBTimeout above the highest allowed value; InitGlobal reads it from this ini file.
    ini.write("[PARAM]\r\nDBTimeout=98304\r\n");
    ini.close();
    InitGlobal();
    ConnectionPtr conn;
    QVERIFY2(ConnectADO(database.connectionString(), conn), qPrintable(start.platform.errorLog()));
    // The value read is cut down to MaxDBTimeoutSeconds, and the connection still opens with it.
    QCOMPARE(app().DBTimeout, MaxDBTimeoutSeconds);
    QSqlQuery q;
    QVERIFY(conn->select(QStringLiteral("SELECT count(*) FROM xxPARAM"), q));
    QVERIFY(q.next());
    // The server time-out is set for the whole process, so it is put back to the default for the
    // tests that follow.
    db::setServerTimeout(db::DefaultServerTimeoutSeconds);
}

// Each password would change the string's meaning if written unquoted. " k=v; Uid=postgres " would
// add a second Uid, and the last one would name another driver.
void TestConnection::postgresLoginWithQuotedPassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("semicolon") << QStringLiteral("pw;SECRETTAIL");
    QTest::newRow("braces") << QStringLiteral("{a}}b}");
    QTest::newRow("equals and blanks") << QStringLiteral(" k=v; Uid=postgres ");
    QTest::newRow("quotes") << QStringLiteral("it's \"quoted\"");
    QTest::newRow("names a driver") << QStringLiteral("SQLite3;Driver={SQLite3}");
}

void TestConnection::postgresLoginWithQuotedPassword()
{
    QFETCH(QString, password);
    Start start;
    // Creates a server login role that has this password; the test fails early if that cannot be
    // done.
    PostgresRole role(password);
    QVERIFY2(role.isValid(), qPrintable(role.error()));
    // As the menu program leaves it: the string without, the password beside it.
    start.handOver(QStringLiteral("Driver={PostgreSQL Unicode};") + role.serverPart() +
                       QStringLiteral(";Database=postgres;Uid=") + role.name() + u';',
                   password);
    // The login succeeds only if the password reaches the server intact, and current_user then
    // names the role.
    QVERIFY2(InitGCNT(), qPrintable(start.platform.errorLog()));
    QVERIFY(!start.platform.ended);
    QCOMPARE(app().DatabaseKind, QStringLiteral("PG_SQL"));
    QSqlQuery q;
    QVERIFY(app().MainConnection->select(QStringLiteral("SELECT current_user"), q));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), role.name());
    // The query is let go first, so no open query still holds the connection when it is dropped.
    q = QSqlQuery();
    app().MainConnection.reset();

    // A wrong password is refused, and nothing of it is shown or logged.
    start.handOver(QStringLiteral("Driver={PostgreSQL Unicode};") + role.serverPart() +
                       QStringLiteral(";Database=postgres;Uid=") + role.name() + u';',
                   password + QStringLiteral(";SECRET"));
    // The extra ";SECRET" makes the password wrong. Neither the one box nor the error log may show
    // any of it, and both must show the mask.
    QVERIFY(!InitGCNT());
    QCOMPARE(start.platform.boxes.size(), 1);
    for (const QString &shown : {start.platform.boxes[0].text, start.platform.errorLog()}) {
        QVERIFY2(shown.contains(QLatin1String(";Password=****;")), qPrintable(shown));
        QVERIFY2(!shown.contains(QLatin1String("SECRET")), qPrintable(shown));
    }
}

void TestConnection::odbcConnection()
{
    // Any driver the string does not name as SQLite3 or PostgreSQL goes to
    // ODBC unchanged; scripts/test registers this name for the SQLite ODBC driver.
    ScriptedPlatform platform;
    TestDatabase database(QStringLiteral("sqlite"));
    const QString file =
        db::parseConnectionString(database.connectionString()).value(QStringLiteral("database"));
    const QString cs = QStringLiteral("Driver={QV310 SQLite ODBC};Database=") + file + u';';
    QVERIFY2(ConnectADO(cs, app().MainConnection),
             qPrintable(ScriptedPlatform::readTextFile(app().ErrFile)));
    // The connection goes through Qt's ODBC driver with the Odbc dialect, and SetDBType's word for
    // it gives PG_SQL, as the odbc row of databaseKind expects.
    QCOMPARE(app().MainConnection->driverName(), QStringLiteral("QODBC"));
    QCOMPARE(app().MainConnection->dialect().kind(), db::Dialect::Kind::Odbc);
    SetDBType();
    QCOMPARE(app().DatabaseKind, QStringLiteral("PG_SQL"));
    {
        // Scoped so the query is gone before the connection is reset.
        QSqlQuery q;
        QVERIFY(app().MainConnection->select(QStringLiteral("SELECT count(*) FROM xxPARAM"), q));
        QVERIFY(q.next());
        // The fresh test database's xxPARAM table has no rows.
        QCOMPARE(q.value(0).toInt(), 0);
    }
    app().MainConnection.reset();
}

// The command time-out holds in every transaction, also on a session opened
// again after the server dropped it, and is never left on the session, which
// a pooler would hand to another client.
void TestConnection::sessionAfterReconnection()
{
    ScriptedPlatform platform;
    TestDatabase database(QStringLiteral("postgresql"));
    QVERIFY2(database.isValid(), qPrintable(database.error()));
    ErrInfo err;
    // The third argument is the command time-out, which shows up as 7s below; the admin connection
    // is opened with 0 for it.
    ConnectionPtr conn = db::Connection::open(database.connectionString(), 9, 7, &err);
    ConnectionPtr admin = db::Connection::open(database.connectionString(), 9, 0, &err);
    QVERIFY2(conn && admin, qPrintable(err.description));
    const auto value = [&conn](const QString &sql) {
        QSqlQuery q;
        return conn->select(sql, q) && q.next() ? q.value(0).toString() : QString();
    };
    // Reads the setting inside a transaction, which is the only place the test expects the
    // time-out to show.
    const auto inTransaction = [&]() {
        db::Transaction transaction(*conn);
        return transaction.begin() ? value(QStringLiteral("SHOW statement_timeout")) : QString();
    };
    QCOMPARE(inTransaction(), QStringLiteral("7s"));
    // Outside a transaction the session reports 0, so the time-out lasts no longer than the
    // transaction.
    QCOMPARE(value(QStringLiteral("SHOW statement_timeout")), QStringLiteral("0"));
    const QString pid = value(QStringLiteral("SELECT pg_backend_pid()"));
    // The admin connection ends conn's server process, and QTRY_VERIFY polls until conn reports
    // itself lost.
    QVERIFY(admin->execute(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid)));
    QTRY_VERIFY(conn->isLost());
    // The next select runs on a new server process, shown by the changed pid, and that session
    // also starts with no time-out.
    QCOMPARE(value(QStringLiteral("SHOW statement_timeout")), QStringLiteral("0"));
    QVERIFY(value(QStringLiteral("SELECT pg_backend_pid()")) != pid);
    QCOMPARE(inTransaction(), QStringLiteral("7s"));
}

// On SQLite the connection gives Left and Right that count characters, so two Chinese characters
// come back whole. NULL in gives NULL out, and text inside a string literal, even "Left(x)", is
// returned unchanged.
void TestConnection::sqliteLeftFunction()
{
    ScriptedPlatform platform;
    TestDatabase database(QStringLiteral("sqlite"));
    QVERIFY(database.connectMain());
    QSqlQuery q;
    QVERIFY(app().MainConnection->select(
        QStringLiteral("SELECT Left('TKType01', 6), left('票券類型', 2), Right('AB12', 2), "
                       "Left(NULL, 2), 'it''s Left(x)'"),
        q));
    QVERIFY(q.next());
    QCOMPARE(q.value(4).toString(), QStringLiteral("it's Left(x)"));
    QCOMPARE(q.value(0).toString(), QStringLiteral("TKType"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("票券"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("12"));
    QVERIFY(q.value(3).isNull());
}

// Creates the application object and runs every slot above. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestConnection)
#include "tst_connection.moc"
