// suite::existingDatabases, create, install, upgrade, handover, menuConnection, desktopChoice,
// and the demo data they write: a suite folder set up, and a user handed over to it.
#include "suitesetup.h"

#include "db/connection.h"
#include "platform/dbconnection.h"
#include "platform/inifile.h"
#include "platform/privatefile.h"
#include "platform/settingsstore.h"
#include "schema.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace suite {

namespace {

// Section name shared by the SUITE.INI that create writes and the readers upgrade, handover and
// menuConnection; renaming it here renames it for all of them.
const QString suiteSection = QStringLiteral("SUITE");
// Application and section under which handover records the chosen suite folder and user, and from
// which desktopChoice reads them back.
const QString desktopApp = QStringLiteral("QV310");
const QString desktopSection = QStringLiteral("Desktop");

// Builds folder/DAT/name. The result is absolute only if folder is, so create calls absolutePath
// on it before a path goes into a stored connection string.
QString datPath(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(QStringLiteral("DAT/") + name);
}

// The suite's settings files hold the password key, the scrambled password
// and connection strings: only their owner may read them.
bool writeSecretText(const QString &path, const QString &text, QString *error)
{
    // Text is written as UTF-8, so the Chinese demo names in ZAROVUZ.INI keep their bytes.
    return platform::writePrivateFile(path, text.toUtf8(), error);
}

bool makeDatPrivate(const QString &folder, QString *error)
{
    // Used both on a new suite and by protectSecrets on an existing one. A failure leaves a
    // message naming the folder and the intended mode.
    const QString dat = QDir(folder).filePath(QStringLiteral("DAT"));
    if (platform::makePrivateFolder(dat))
        return true;
    *error = QStringLiteral("cannot make ") + dat + QStringLiteral(" private (mode 0700)");
    return false;
}

ConnectionPtr openOrFail(const QString &cs, QString *error)
{
    ErrInfo err;
    // On failure the message starts with the connection string with its password masked, so an
    // error shown to the user does not reveal the password.
    ConnectionPtr conn = db::Connection::open(cs, 9, 0, &err);
    if (!conn)
        *error = db::maskPassword(cs) + QStringLiteral(": ") + err.description;
    return conn;
}

ConnectionPtr createSqlite(const QString &path, QString *error)
{
    // Any earlier database at path is deleted first, data and all, so the schema is applied to an
    // empty file. create only gets this far after the replace check.
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot create ") + path;
        return {};
    }
    file.close();
    // The SQLite connection string has no password; it is the same form that create later stores
    // in SUITE.INI.
    return openOrFail(QStringLiteral("Driver={SQLite3};Database=") + path + u';', error);
}

// A statement with its values, bound or written for the connection's server
// (db::Connection::execute), never pasted into the text.
struct Statement
{
    // SQL text with ? placeholders. Only the dialect's current-time expression is pasted into it
    // as %1, because that is SQL, not a value.
    QString sql;
    QVariantList values;
};

// Runs the statements in order and stops at the first failure. The error holds the server's
// message plus the failing SQL. Statements already run stay applied unless the caller has opened a
// transaction, as create does for the main database.
bool run(db::Connection &conn, const QList<Statement> &statements, QString *error)
{
    ErrInfo err;
    for (const Statement &s : statements) {
        if (!conn.execute(s.sql, s.values, nullptr, &err)) {
            *error = err.description + QStringLiteral("\n") + s.sql;
            return false;
        }
    }
    return true;
}

QString now(const db::Connection &conn)
{
    // Returns an SQL expression for the current time in this server's dialect, not a value. That
    // is why callers splice it into the text as %1 instead of binding it.
    return conn.dialect().now();
}

QVariantList texts(std::initializer_list<const char *> values)
{
    // Each C string is read as UTF-8, so the Chinese literals in the demo tables arrive as proper
    // QStrings.
    QVariantList out;
    for (const char *v : values)
        out << QString::fromUtf8(v);
    return out;
}

bool fillSystemDemo(db::Connection &conn, QString *error)
{
    // One timestamp expression is built per call and reused for every FileDate column below.
    const QString t = now(conn);
    QList<Statement> sql;
    const QString param =
        QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue, FileDate) VALUES (?, ?, %1)")
            .arg(t);
    // The demo store ID A01 matches the first row of the store table below.
    sql << Statement{param, texts({"StoreID", "A01"})}
        << Statement{param, texts({"TKSeqLens", "5"})}
        << Statement{param, texts({"SlipRemark", "示範票券公司"})}
        << Statement{param,
                     {QStringLiteral("OPDATE"),
                      QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"))}};
    // Rows are StoreID, name, ZoneNo and ListNo. ListNo is kept as text here and converted with
    // toInt when bound.
    const char *stores[][4] = {{"A01", "台北總店", "N", "1"},
                               {"A02", "新竹分店", "N", "2"},
                               {"B01", "台中分店", "C", "1"},
                               {"C01", "高雄分店", "S", "1"}};
    for (const auto &s : stores) {
        sql << Statement{QStringLiteral("INSERT INTO store (StoreID, StoreName, ZoneNo, ListNo, "
                                        "FileDate) VALUES (?, ?, ?, ?, %1)")
                             .arg(t),
                         {QString::fromUtf8(s[0]), QString::fromUtf8(s[1]), QString::fromUtf8(s[2]),
                          QString::fromUtf8(s[3]).toInt()}};
    }
    // These TKType codes are the ones the ticket demo's batches and sales use.
    const char *types[][2] = {{"GT", "禮券"}, {"CG", "折價券"}, {"MV", "電影票"}};
    for (const auto &k : types) {
        sql << Statement{QStringLiteral("INSERT INTO xxCODE (CodeType, Code, Dscp, Remark, "
                                        "FileDate) VALUES ('TKType', ?, ?, '', %1)")
                             .arg(t),
                         texts({k[0], k[1]})};
    }
    return run(conn, sql, error);
}

// A few issue batches with sales batches and single tickets, some of them
// taken back, so the list, counts, usage detail and stock report show
// something real.
bool fillTicketDemo(db::Connection &conn, QString *error)
{
    // Every row here depends on the TKType codes and store IDs that fillSystemDemo writes. create
    // calls both inside one transaction, system data first.
    const QString t = now(conn);
    QList<Statement> sql;
    struct Batch
    {
        const char *csno, *type, *dscp, *store, *first, *last, *date, *valid, *remark;
        int count;
    };
    // Each batch covers the TKNoB to TKNoE range with TKCount tickets; for example, GT00001 to
    // GT00500 is 500. The last remark contains quotes, which reach the database unchanged because
    // values are bound.
    const Batch batches[] = {
        {"20261201-001", "GT", "禮券", "A01", "GT00001", "GT00500", "2026-12-01", "2027-12-31",
         "年終禮券", 500},
        {"20261201-002", "CG", "折價券", "A02", "CG10001", "CG10200", "2026-12-01", "2027-06-30",
         "週年慶折價券", 200},
        {"20261205-001", "GT", "禮券", "B01", "GT00501", "GT01000", "2026-12-05", "2027-12-31", "",
         500},
        {"20261205-002", "MV", "電影票", "C01", "MV00001", "MV00100", "2026-12-05", "2027-03-31",
         "員工福利 'A'", 100},
    };
    for (const Batch &b : batches) {
        QVariantList values = texts({b.csno, b.type, b.dscp, b.first, b.last, b.date, b.valid});
        values << b.count << QString::fromUtf8(b.store) << QString::fromUtf8(b.remark);
        // The used count, deleted count and price of a new batch all start at 0.
        sql << Statement{
            QStringLiteral("INSERT INTO TK_C (CSNO, TKType, TKDscp, TKNoB, TKNoE, TKDate, "
                           "TKValidDate, TKCount, TKCountU, TKCountD, TKPrice, StoreID, Remark, "
                           "FileDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, ?, ?, %1)")
                .arg(t),
            values};
    }
    // One number counter per batch day. NoNext is 3 because days 20261201 and 20261205 each
    // already have batch numbers -001 and -002 above.
    const QString counter = QStringLiteral("INSERT INTO xxNO (NoCode, NoBy, NoNext, FileDate, "
                                           "UpdDate) VALUES ('TK_C', ?, 3, %1, %1)")
                                .arg(t);
    sql << Statement{counter, texts({"20261201"})} << Statement{counter, texts({"20261205"})};

    struct Sale
    {
        const char *csno, *batch, *type, *dscp, *first, *last, *date, *store, *valid, *cust, *tel,
            *remark;
        int firstNo, count, price;
    };
    // Each sale lies inside a batch of the same CSNO. firstNo is the numeric part of first, and
    // first + count - 1 gives last; for example, 201 + 50 - 1 = 250, which is GT00250.
    const Sale sales[] = {
        {"20261201-001", "S20261208-01", "GT", "禮券", "GT00001", "GT00100", "2026-12-08", "A01",
         "2027-12-31", "王小明", "02-2345-6789", "公司尾牙", 1, 100, 500},
        {"20261201-001", "S20261209-01", "GT", "禮券", "GT00201", "GT00250", "2026-12-09", "A02",
         "2027-12-31", "林美華", "03-555-1234", "", 201, 50, 500},
        {"20261201-002", "S20261210-01", "CG", "折價券", "CG10001", "CG10020", "2026-12-10", "A02",
         "2027-06-30", "陳大同", "0912-345-678", "門市活動", 10001, 20, 100},
    };
    // The mobile, ZIP and address columns are fixed text in the SQL, so every demo sale shares one
    // address.
    const QString sale =
        QStringLiteral("INSERT INTO TK_H (CSNO, TKBatch, TKType, TKDscp, TKNoB, TKNoE, "
                       "TKDateS, StoreID, TKValidDate, TKCount, TKPrice, TKAmt, TKCust, "
                       "TEL1, Mobile, ZIP, ADDR1, ADDR2, Remark, FileDate) VALUES (?, ?, ?, "
                       "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', '100', '台北市', "
                       "'中正區忠孝西路1號', ?, %1)")
            .arg(t);
    const QString ticket =
        QStringLiteral("INSERT INTO TK_I (TKNo, CSNO, TKBatch, TKType, TKDateS, StoreID, TKDateU, "
                       "UStoreID, DelMark, TKRemark, TKPrice, FileDate) VALUES (?, ?, ?, ?, ?, "
                       "?, ?, ?, '', '', ?, %1)")
            .arg(t);
    for (const Sale &s : sales) {
        QVariantList values =
            texts({s.csno, s.batch, s.type, s.dscp, s.first, s.last, s.date, s.store, s.valid});
        // TKAmt is computed as count times price; for the first sale that is 100 × 500 = 50000.
        values << s.count << s.price << s.count * s.price << QString::fromUtf8(s.cust)
               << QString::fromUtf8(s.tel) << QString::fromUtf8(s.remark);
        sql << Statement{sale, values};
        // The digit width is the length of first minus its two-letter type prefix. GT00001 has 7
        // characters, giving a width of 5, so ticket 1 becomes GT00001 and ticket 10001 becomes
        // CG10001.
        const int width = int(qstrlen(s.first)) - 2;
        for (int i = 0; i < s.count; ++i) {
            const int no = s.firstNo + i;
            // The first three tenths of each sale came back to a store.
            const bool returned = i < s.count * 3 / 10;
            // Returned tickets get a use date and use store B01. The others get a null date and an
            // empty store, marking them as unused.
            sql << Statement{ticket,
                             {QString::fromUtf8(s.type) +
                                  QStringLiteral("%1").arg(no, width, 10, QLatin1Char('0')),
                              QString::fromUtf8(s.csno), QString::fromUtf8(s.batch),
                              QString::fromUtf8(s.type), QString::fromUtf8(s.date),
                              QString::fromUtf8(s.store),
                              returned ? QVariant(QStringLiteral("2026-12-11")) : QVariant(),
                              returned ? QStringLiteral("B01") : QString(), s.price}};
        }
    }
    // This can amount to several hundred statements, all run one by one on the same connection.
    return run(conn, sql, error);
}

bool fillMenuDemo(db::Connection &conn, const QString &appId, QString *error)
{
    const QString t = now(conn);
    QList<Statement> sql;
    // Each user's third field is a GrpID that must match a row in the rights table below.
    // Otherwise the user's group has no rights.
    const char *users[][3] = {
        {"ADMIN", "系統管理員", "ADMIN"}, {"CLERK", "門市人員", "VIEW"}, {"GUEST", "訪客", "NONE"}};
    for (const auto &u : users) {
        sql << Statement{QStringLiteral("INSERT INTO ID_User (UserID, UserName, GrpID, FileDate) "
                                        "VALUES (?, ?, ?, %1)")
                             .arg(t),
                         texts({u[0], u[1], u[2]})};
    }
    // ADMIN may do everything, VIEW only look and print, NONE may not run QV310.
    const char *rights[][7] = {{"ADMIN", "Y", "Y", "Y", "Y", "Y", "Y"},
                               {"VIEW", "Y", "N", "Y", "N", "N", "Y"},
                               {"NONE", "N", "N", "N", "N", "N", "N"}};
    for (const auto &r : rights) {
        // The rights rows are tied to the caller's application id, so they match the APID that
        // create writes to SUITE.INI.
        QVariantList values{QString::fromUtf8(r[0]), appId};
        // The six flags map, in order, to RFlag, AFlag, QFlag, UFlag, DFlag and PFlag.
        values << texts({r[1], r[2], r[3], r[4], r[5], r[6]});
        sql << Statement{QStringLiteral("INSERT INTO ID_Right (GrpID, APID, ProgID, RFlag, AFlag, "
                                        "QFlag, UFlag, DFlag, PFlag) VALUES (?, ?, 'QV310', ?, ?, "
                                        "?, ?, ?, ?)"),
                         values};
    }
    // The menu database is filled without a transaction, so a failure can leave some of the demo
    // users and rights in place.
    return run(conn, sql, error);
}

} // namespace

QStringList existingDatabases(const QString &folder)
{
    // Returns only the files that exist, as full paths inside DAT, in the fixed order MAIN.DB then
    // MENU.DB.
    QStringList found;
    for (const char *name : {"MAIN.DB", "MENU.DB"}) {
        const QString path = datPath(folder, QString::fromLatin1(name));
        if (QFileInfo::exists(path))
            found << path;
    }
    return found;
}

bool create(const QString &folder, const Options &options, QString *error)
{
    // A suite in use may have lost its settings file; its data must not go
    // with it unless the caller says so.
    const QStringList existing = existingDatabases(folder);
    // The check runs before any folder or file is touched. Refusing here therefore really leaves
    // the folder unchanged.
    if (!existing.isEmpty() && !options.replace) {
        *error = QStringLiteral("the folder already holds a suite database (") +
                 existing.join(QStringLiteral(", ")) +
                 QStringLiteral("); nothing was changed. Give --replace to delete it and its "
                                "data and create a new suite.");
        return false;
    }
    QDir root(folder);
    // mkpath also creates the suite folder itself when it is missing, and succeeds when the
    // folders already exist.
    for (const char *sub : {"EXE", "LOG"}) {
        if (!root.mkpath(QString::fromLatin1(sub))) {
            *error = QStringLiteral("cannot create ") + root.filePath(QString::fromLatin1(sub));
            return false;
        }
    }
    // DAT is made private before either settings file is written into it.
    if (!makeDatPrivate(folder, error))
        return false;
    // The INI uses CRLF line ends, unlike SUITE.INI below. When passwordKey is empty, the default
    // key is written, so later readers always find a PwdKey here.
    const QString ini =
        QStringLiteral("[PARAM]\r\nCustName=示範門市\r\nCorpName=示範票券公司\r\n"
                       "Calendar=YYYY/MM/DD\r\nDateSep=/\r\nPwdKey=") +
        (options.passwordKey.isEmpty() ? defaultPasswordKey() : options.passwordKey) +
        QStringLiteral("\r\n");
    if (!writeSecretText(datPath(folder, QStringLiteral("ZAROVUZ.INI")), ini, error))
        return false;

    // Main database: the connection string the menu program hands over keeps
    // no password; the password travels scrambled beside it.
    QString mainCs;
    QString mainPassword;
    ConnectionPtr main;
    if (options.postgres.isEmpty()) {
        // The path is made absolute so the stored connection string works from any working
        // directory.
        const QString path = QDir(datPath(folder, QStringLiteral("MAIN.DB"))).absolutePath();
        main = createSqlite(path, error);
        mainCs = QStringLiteral("Driver={SQLite3};Database=") + path + u';';
    } else {
        const QMap<QString, QString> pg = db::parseConnectionString(options.postgres);
        // A pwd or password entry in the given string overrides options.postgresPassword.
        mainPassword = pg.value(QStringLiteral("pwd"),
                                pg.value(QStringLiteral("password"), options.postgresPassword));
        // The stored string is rebuilt from four keys only, with port defaulting to 5432. It never
        // holds the password, which is appended only for this one open.
        mainCs = QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;Uid=%4;")
                     .arg(pg.value(QStringLiteral("server")),
                          pg.value(QStringLiteral("port"), QStringLiteral("5432")),
                          pg.value(QStringLiteral("database")), pg.value(QStringLiteral("uid")));
        main = openOrFail(mainCs + QStringLiteral(";Pwd=") +
                              db::quoteConnectionValue(mainCs, mainPassword) + u';',
                          error);
    }
    // Schemas are applied in order: system, then tickets. The demo data needs both.
    if (!main || !schema::apply(*main, QStringLiteral("system"), error) ||
        !schema::apply(*main, QStringLiteral("tickets"), error))
        return false;
    // Both demo fills share one transaction, so the system and ticket rows are committed together
    // or not at all.
    if (options.demoData) {
        db::Transaction transaction(*main);
        ErrInfo err;
        if (!transaction.begin(&err) || !fillSystemDemo(*main, error) ||
            !fillTicketDemo(*main, error) || !transaction.commit(&err)) {
            // The fill functions write their message into *error, while begin and commit report
            // only through err. err's description is therefore used only when no fill left a
            // message.
            if (error->isEmpty())
                *error = err.description;
            return false;
        }
    }

    // The menu database is always SQLite in DAT, even when the main database is on PostgreSQL.
    const QString menuPath = QDir(datPath(folder, QStringLiteral("MENU.DB"))).absolutePath();
    ConnectionPtr menu = createSqlite(menuPath, error);
    if (!menu || !schema::apply(*menu, QStringLiteral("menu"), error))
        return false;
    if (options.demoData && !fillMenuDemo(*menu, options.appId, error))
        return false;

    // The key is read back from the file just written, so it is the same key whether it came from
    // options or from the default.
    const QString key = IniGetString(datPath(folder, QStringLiteral("ZAROVUZ.INI")),
                                     QStringLiteral("PARAM"), QStringLiteral("PwdKey"));
    // The scrambled password is stored as hex of its UTF-8 bytes, which keeps the INI line plain
    // ASCII. upgrade and handover undo the hex before using it.
    const QString suiteIni = u'[' + suiteSection + QStringLiteral("]\n") + QStringLiteral("APID=") +
                             options.appId + u'\n' + QStringLiteral("MainConnection=") + mainCs +
                             u'\n' + QStringLiteral("MainPassword=") +
                             QString::fromLatin1(Encrypt(mainPassword, key).toUtf8().toHex()) +
                             u'\n' + QStringLiteral("MenuConnection=Driver={SQLite3};Database=") +
                             menuPath + QStringLiteral(";\n");
    return writeSecretText(datPath(folder, QStringLiteral("SUITE.INI")), suiteIni, error);
}

bool install(const QString &folder, const QString &exe, const QString &catalog, QString *error)
{
    // Protection comes first, so a failure there copies nothing.
    if (!protectSecrets(folder, error))
        return false;
    const QDir exeDir(QDir(folder).filePath(QStringLiteral("EXE")));
    for (const QString &source : {exe, catalog}) {
        const QString target = exeDir.filePath(QFileInfo(source).fileName());
        // The old copy is removed first because QFile::copy does not overwrite an existing file.
        QFile::remove(target);
        if (!QFile::copy(source, target)) {
            *error = QStringLiteral("cannot copy ") + source + QStringLiteral(" to ") + target;
            return false;
        }
    }
    return true;
}

bool protectSecrets(const QString &folder, QString *error)
{
    // Without DAT there is nothing to protect, and the call succeeds with no change.
    if (!QFileInfo(QDir(folder).filePath(QStringLiteral("DAT"))).isDir())
        return true;
    if (!makeDatPrivate(folder, error))
        return false;
    // The files are handled in order and stop at the first failure. SUITE.INI may then be 0600
    // while ZAROVUZ.INI is not yet.
    for (const char *name : {"SUITE.INI", "ZAROVUZ.INI"}) {
        const QString path = datPath(folder, QString::fromLatin1(name));
        if (!platform::makePrivateFile(path)) {
            *error = QStringLiteral("cannot make ") + path + QStringLiteral(" private (mode 0600)");
            return false;
        }
    }
    return true;
}

bool upgrade(const QString &folder, QString *error)
{
    const QString suiteIni = datPath(folder, QStringLiteral("SUITE.INI"));
    const QString mainCs = IniGetString(suiteIni, suiteSection, QStringLiteral("MainConnection"));
    // With no main connection the folder is taken to hold no suite. That counts as success, so
    // nothing is upgraded.
    if (mainCs.isEmpty())
        return true;
    const QString scrambled = QString::fromUtf8(QByteArray::fromHex(
        IniGetString(suiteIni, suiteSection, QStringLiteral("MainPassword")).toLatin1()));
    // This mirrors create: it reads the same key from ZAROVUZ.INI and falls back to the default
    // when the entry is empty.
    QString key = IniGetString(datPath(folder, QStringLiteral("ZAROVUZ.INI")),
                               QStringLiteral("PARAM"), QStringLiteral("PwdKey"));
    if (key.isEmpty())
        key = defaultPasswordKey();
    // The scrambled text goes through Encrypt with the key to give the password for this
    // connection. An empty stored value means no password.
    const QString password = scrambled.isEmpty() ? QString() : Encrypt(scrambled, key);
    ConnectionPtr main = openOrFail(completeConnectionString(mainCs, password), error);
    // Only the tickets schema is applied; the system tables and the menu database are not touched.
    return main && schema::apply(*main, QStringLiteral("tickets"), error);
}

bool handover(const QString &folder, const QString &userId, SettingsStore &store, QString *error)
{
    const QString suiteIni = datPath(folder, QStringLiteral("SUITE.INI"));
    const QString appId = IniGetString(suiteIni, suiteSection, QStringLiteral("APID"));
    const QString mainCs = IniGetString(suiteIni, suiteSection, QStringLiteral("MainConnection"));
    const QString menuCs = IniGetString(suiteIni, suiteSection, QStringLiteral("MenuConnection"));
    // A missing menu connection string is not checked here; it only leaves the group lookup below
    // empty.
    if (appId.isEmpty() || mainCs.isEmpty()) {
        *error = QStringLiteral("not a suite folder: ") + folder;
        return false;
    }
    const QString scrambled = QString::fromUtf8(QByteArray::fromHex(
        IniGetString(suiteIni, suiteSection, QStringLiteral("MainPassword")).toLatin1()));

    QString group;
    // A menu database that fails to open, or a user not in ID_User, leaves group empty, and the
    // hand-over still goes on.
    if (ConnectionPtr menu = openOrFail(menuCs, error)) {
        QSqlQuery q;
        if (menu->select(QStringLiteral("SELECT GrpID FROM ID_User WHERE UserID = ?"), {userId},
                         q) &&
            q.next())
            group = q.value(0).toString();
    }

    const QString sys = QStringLiteral("SYS");
    const QString id = QStringLiteral("ID");
    const QString duVez = QStringLiteral("DU_VEZ");
    // The settings store receives the scrambled password, never the plain one. The && chain stops
    // at the first failed write, so any later entries stay unwritten.
    bool ok = store.saveSetting(sys, id, QStringLiteral("APID"), appId) &&
              store.saveSetting(duVez, QStringLiteral("ADOCntStr"), appId, mainCs) &&
              store.saveSetting(duVez, QStringLiteral("DBPWD"), appId, scrambled) &&
              store.saveSetting(sys, id, QStringLiteral("UserID"), userId) &&
              store.saveSetting(sys, id, QStringLiteral("GrpID"), group) &&
              store.saveSetting(sys, id, QStringLiteral("DAVERICNTSTR"), menuCs) &&
              store.saveSetting(desktopApp, desktopSection, QStringLiteral("Suite"),
                                QFileInfo(folder).absoluteFilePath()) &&
              store.saveSetting(desktopApp, desktopSection, QStringLiteral("User"), userId);
    if (!ok)
        *error = QStringLiteral("cannot write the settings store");
    return ok;
}

QString menuConnection(const QString &folder)
{
    return IniGetString(datPath(folder, QStringLiteral("SUITE.INI")), suiteSection,
                        QStringLiteral("MenuConnection"));
}

DesktopChoice desktopChoice(const SettingsStore &store)
{
    // Reads the folder and user that handover saved under the same application and section.
    return {store.getSetting(desktopApp, desktopSection, QStringLiteral("Suite")),
            store.getSetting(desktopApp, desktopSection, QStringLiteral("User"))};
}

} // namespace suite
