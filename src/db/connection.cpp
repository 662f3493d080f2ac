#include "connection.h"

#include "dialogs/messagewindow.h"
#include "platform/inifile.h"
#include "platform/platform.h"
#include "platform/settingsstore.h"
#include "startup/appcontext.h"
#include "startup/errlog.h"

using platform::current;

namespace {

const QString crlf = QStringLiteral("\r\n");

struct KindSettings
{
    const char *word;
    const char *kind;
    const char *nowSQL;
    const char *dateQuote;
    const char *newRNoSQL;
};

const KindSettings kindTable[] = {
    {"SQLITE3", "SQLITE", "strftime('%Y-%m-%d %H:%M:%S' , 'now', 'localtime')", "'",
     " SELECT last_insert_rowid() AS NewRNo "},
    {"SQLOLED", "MS_SQL", "getDate()", "'", " SELECT @@IDENTITY AS 'NewRNo' "},
    {"MSDAORA", "ORACLE", "SYSDATE", "TO_DATE", " SELECT @@IDENTITY AS 'NewRNo' "},
    {"MSDASQL", "PG_SQL", "now()", "'", " SELECT lastval() AS NewRNo "},
    {"MICROSO", "ACCESS", "now()", "#", " SELECT @@IDENTITY AS 'NewRNo' "},
    {"POSTGRE", "PG_SQL", "now()", "'", " SELECT lastval() AS NewRNo "},
};
const KindSettings otherKind = {"", "SQL_DB", "getDate()", "'", " SELECT @@IDENTITY AS 'NewRNo' "};

} // namespace

QString defaultPasswordKey()
{
    return QStringLiteral("QV7z3K");
}

QString passwordKey()
{
    const QString key =
        IniGetString(app().IniFile, QStringLiteral("PARAM"), QStringLiteral("PwdKey"));
    return key.isEmpty() ? defaultPasswordKey() : key;
}

QString Encrypt(const QString &text, const QString &key)
{
    if (key.isEmpty()) {
        WriteErrLog(QStringLiteral("Encrypt"), {5, QStringLiteral("加密鍵不可空白")});
        return {};
    }
    QString out = text;
    qsizetype counter = 0;
    for (QChar &c : out) {
        c = QChar(static_cast<char16_t>(c.unicode() ^ key[counter].unicode()));
        counter = (counter + 1) % key.size();
    }
    return out;
}

bool ChkDevRun()
{
    return current().isDevelopmentRun();
}

bool ConnectADO(const QString &connectionString, ConnectionPtr &conn, int commandTimeout)
{
    conn.reset();
    ErrInfo err;
    conn = db::Connection::open(connectionString, 9, commandTimeout, &err);
    if (!conn) {
        WriteErrLogQuiet(QStringLiteral("ConnectADO:") + db::maskPassword(connectionString), err);
        return false;
    }
    conn->setLockWait(app().DBLockWait);
    return true;
}

QString kindWordOf(const QString &provider, const QString &connectionString)
{
    // Not inside the password, which may hold any text.
    const QString visible = db::maskPassword(connectionString);
    if (visible.indexOf(QLatin1String("PostgreSQL"), 0, Qt::CaseInsensitive) >= 1)
        return QStringLiteral("POSTGRE");
    if (visible.indexOf(QLatin1String("SQLite3"), 0, Qt::CaseInsensitive) >= 1)
        return QStringLiteral("SQLITE3");
    return provider.left(7).toUpper();
}

void SetDBType(const db::Connection *connection, const QString &connectionString)
{
    const db::Connection *conn = connection ? connection : app().MainConnection.get();
    if (!conn) {
        WriteErrLog(QStringLiteral("basADODB_SetDBType"), {91, QStringLiteral("資料庫尚未連線")});
        return;
    }
    const QString cs = connectionString.isEmpty() ? conn->connectionString() : connectionString;
    setDatabaseKind(kindWordOf(conn->provider(), cs));
}

void setDatabaseKind(const QString &kindWord)
{
    const KindSettings *settings = &otherKind;
    for (const KindSettings &k : kindTable) {
        if (kindWord == QLatin1String(k.word)) {
            settings = &k;
            break;
        }
    }
    AppContext &c = app();
    c.DatabaseKind = QString::fromLatin1(settings->kind);
    c.NowSQL = QString::fromLatin1(settings->nowSQL);
    c.DateQuote = QString::fromLatin1(settings->dateQuote);
    c.NewRNoSQL = QString::fromLatin1(settings->newRNoSQL);
}

QString completeConnectionString(const QString &gcnt, const QString &password)
{
    if (gcnt.contains(QLatin1String("Password="), Qt::CaseInsensitive))
        return gcnt;
    // Quoted as the string's syntax wants, so a ";" in the password cannot
    // end the value early.
    const QString value = db::quoteConnectionValue(gcnt, password);
    if (gcnt.indexOf(QLatin1String(".Jet."), 0, Qt::CaseInsensitive) >= 1)
        return gcnt + QStringLiteral(";Jet OLEDB:Database Password=") + value + u';';
    return gcnt + QStringLiteral(";Password=") + value + u';';
}

bool InitGCNT(const std::optional<QString> &appId, const std::optional<int> &commandTimeout)
{
    AppContext &c = app();
    SettingsStore &store = current().settings();

    if (ChkDevRun()) {
        c.GCNT = IniGetString(c.IniFile, QStringLiteral("PARAM"), QStringLiteral("GCNT"));
        if (!ConnectADO(c.GCNT, c.MainConnection)) {
            platform::messageBox(QStringLiteral("連線失敗!") + crlf + db::maskPassword(c.GCNT));
            current().endProcess(1);
            return false;
        }
        SetDBType(c.MainConnection.get(), c.GCNT);
        c.APID = QStringLiteral("MZ");
        return true;
    }

    const QString id = appId ? *appId
                             : store.getSetting(QStringLiteral("SYS"), QStringLiteral("ID"),
                                                QStringLiteral("APID"));
    c.APID = id;
    c.GCNT = store.getSetting(QStringLiteral("DU_VEZ"), QStringLiteral("ADOCntStr"), id);
    c.DBPWD = Encrypt(store.getSetting(QStringLiteral("DU_VEZ"), QStringLiteral("DBPWD"), id),
                      passwordKey());

    if (c.GCNT.isEmpty()) {
        c.LastMsg = QStringLiteral("未設定連線字串!") + crlf +
                    QStringLiteral("請系統管理人員檢查主選單系統設定");
        platform::messageBox(c.LastMsg, platform::MsgIcon::Critical);
        current().endProcess(1);
        return false;
    }

    c.GCNT = completeConnectionString(c.GCNT, c.DBPWD);
    const int timeout = commandTimeout ? *commandTimeout : 0;
    if (ConnectADO(c.GCNT, c.MainConnection, timeout)) {
        SetDBType(c.MainConnection.get(), c.GCNT);
        return true;
    }

    if (current().isNetworkAlive()) {
        c.LastMsg = QStringLiteral("連線失敗!") + crlf + db::maskPassword(c.GCNT) + crlf;
        platform::messageBox(c.LastMsg, platform::MsgIcon::Critical);
    } else {
        c.LastMsg = QStringLiteral("連線失敗!") + crlf +
                    QStringLiteral("[原因]網路已斷線, 請檢查集線器/路由器!!");
        SHOWMSG(c.LastMsg, QString());
    }
    current().endProcess(1);
    return false;
}
