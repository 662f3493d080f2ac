// ConnectADO, SetDBType, setDatabaseKind, kindWordOf, ChkDevRun, Encrypt, passwordKey,
// completeConnectionString: connections and database kinds.
#include "connection.h"

#include "base/appcontext.h"
#include "base/errlog.h"
#include "platform/inifile.h"
#include "platform/platform.h"

using platform::current;

namespace {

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

// The characters of a text by their codes; a unit of a broken surrogate pair
// stands for itself.
QList<char32_t> characterCodes(QStringView text)
{
    QList<char32_t> codes;
    codes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            codes.append(QChar::surrogateToUcs4(text[i], text[i + 1]));
            ++i;
        } else {
            codes.append(text[i].unicode());
        }
    }
    return codes;
}

void appendCode(QString &out, char32_t code)
{
    if (QChar::requiresSurrogates(code)) {
        out += QChar(QChar::highSurrogate(code));
        out += QChar(QChar::lowSurrogate(code));
    } else {
        out += QChar(char16_t(code));
    }
}

// The code combined with the key's code by exclusive or. Where that would be
// no character (a surrogate, or beyond U+10FFFF) only the key's low 11 or 16
// bits are combined: the code stays within its aligned block of 2048 or 65536
// characters, each of which takes the same way back, so every result is text
// a file keeps and scrambling twice gives the character back. A broken
// surrogate in the text is no character and stays as it is.
char32_t scrambledCode(char32_t code, char32_t key)
{
    if (QChar::isSurrogate(code))
        return code;
    const char32_t combined = code ^ key;
    if (QChar::isSurrogate(combined))
        return code ^ (key & 0x7FF);
    if (combined > 0x10FFFF)
        return code ^ (key & 0xFFFF);
    return combined;
}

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
    const QList<char32_t> keyCodes = characterCodes(key);
    QString out;
    out.reserve(text.size());
    qsizetype counter = 0;
    for (const char32_t code : characterCodes(text)) {
        appendCode(out, scrambledCode(code, keyCodes[counter]));
        counter = (counter + 1) % keyCodes.size();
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
    conn = db::Connection::open(connectionString, 9, commandTimeout, &err, app().DBTimeout);
    if (!conn) {
        WriteErrLogQuiet(QStringLiteral("ConnectADO:") + db::maskPassword(connectionString), err);
        return false;
    }
    conn->setLockWait(app().DBLockWait);
    // A failed statement is trapped by its routine; the reconnection (or its
    // failure) is only noted, under the data source, which holds no login.
    db::setReconnectReporter([](const db::Connection &lost, bool, const ErrInfo &e) {
        WriteErrLogQuiet(QStringLiteral("ConnectADO:") + lost.dataSource(), e);
    });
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
        WriteErrLog(QStringLiteral("basADODB_SetDBType"), db::notConnected());
        return;
    }
    const QString cs = connectionString.isEmpty() ? conn->connectionString() : connectionString;
    setDatabaseKind(kindWordOf(conn->provider(), cs));
    // Not from the kind: ODBC sources of any server are "PG_SQL".
    app().TextQuote = conn->dialect().textQuoting();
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
