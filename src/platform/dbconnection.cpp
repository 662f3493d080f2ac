// db::Connection, db::Transaction, parseConnectionString, maskPassword, providerOf,
// resolveConnectionString, sqliteDialect, TextQuoting, textLiteral, withValues: connections
// opened from suite connection strings.
#include "dbconnection.h"

#include "sqliteprocedures.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QStringList>
#include <QThread>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace db {

namespace {

// One key=value pair and where its value, quoting included, sits in the text.
struct Pair
{
    QString key;
    QString value;
    qsizetype valueStart = 0;
    qsizetype valueEnd = 0;
    bool unterminated = false; // an opening brace or quote that never closes
};

// The string's own quoting: ODBC strings brace values ("{a;b}", "}}" for a
// brace); OLE DB strings (a Provider other than the ODBC one) quote them
// ("'a;b'" or "\"a;b\"", the quote doubled inside).
enum class Quoting { Odbc, OleDb };

// Splits "k=v;k={v;w};" into pairs, keeping the original spelling of keys.
QList<Pair> splitPairs(const QString &cs, Quoting quoting)
{
    QList<Pair> pairs;
    qsizetype i = 0;
    while (i < cs.size()) {
        const qsizetype eq = cs.indexOf(u'=', i);
        const qsizetype semi = cs.indexOf(u';', i);
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            if (semi < 0)
                break;
            i = semi + 1;
            continue;
        }
        Pair pair;
        pair.key = cs.mid(i, eq - i).trimmed();
        qsizetype j = eq + 1;
        while (j < cs.size() && cs[j] == u' ')
            ++j;
        const QChar open = j < cs.size() ? cs[j] : QChar();
        const QChar close = open == u'{' ? QChar(u'}')
                            : quoting == Quoting::OleDb && (open == u'"' || open == u'\'')
                                ? open
                                : QChar();
        if (!close.isNull()) {
            // A doubled closing character stands for itself.
            pair.valueStart = j;
            qsizetype k = j + 1;
            pair.unterminated = true;
            while (k < cs.size()) {
                if (cs[k] == close) {
                    if (k + 1 < cs.size() && cs[k + 1] == close) {
                        pair.value += close;
                        k += 2;
                        continue;
                    }
                    pair.unterminated = false;
                    ++k;
                    break;
                }
                pair.value += cs[k++];
            }
            // Anything between the closing character and the next ";" is
            // taken as part of the value's text, so masking covers it too.
            const qsizetype next = cs.indexOf(u';', k);
            pair.valueEnd = next < 0 ? cs.size() : next;
            i = next < 0 ? cs.size() : next + 1;
        } else {
            const qsizetype next = cs.indexOf(u';', j);
            pair.valueStart = j;
            pair.valueEnd = next < 0 ? cs.size() : next;
            pair.value = cs.mid(j, pair.valueEnd - j).trimmed();
            i = next < 0 ? cs.size() : next + 1;
        }
        if (!pair.key.isEmpty() || pair.unterminated)
            pairs.append(pair);
    }
    return pairs;
}

Quoting quotingOf(const QString &cs)
{
    // Provider names hold no quotes, so a first pass with braces alone finds it.
    for (const Pair &p : splitPairs(cs, Quoting::Odbc)) {
        if (p.key.compare(QLatin1String("provider"), Qt::CaseInsensitive) == 0)
            return p.value.startsWith(QLatin1String("MSDASQL"), Qt::CaseInsensitive)
                       ? Quoting::Odbc
                       : Quoting::OleDb;
    }
    return Quoting::Odbc;
}

QList<Pair> pairsOf(const QString &cs)
{
    return splitPairs(cs, quotingOf(cs));
}

// "Password", "Pwd", "Jet OLEDB:Database Password" and the like.
bool isPasswordKey(const QString &key)
{
    if (key.compare(QLatin1String("pwd"), Qt::CaseInsensitive) == 0)
        return true;
    const QLatin1String word("password");
    if (!key.endsWith(word, Qt::CaseInsensitive))
        return false;
    const qsizetype before = key.size() - word.size() - 1;
    return before < 0 || !key[before].isLetterOrNumber();
}

QString firstOf(const QMap<QString, QString> &map, std::initializer_list<const char *> keys)
{
    for (const char *k : keys) {
        const auto it = map.constFind(QString::fromLatin1(k));
        if (it != map.constEnd())
            return it.value();
    }
    return {};
}

int g_connectionCounter = 0;
quint64 g_statements = 0;
int g_serverTimeout = DefaultServerTimeoutSeconds;

ReconnectReporter &reconnectReporter()
{
    static ReconnectReporter reporter;
    return reporter;
}

// Left(text, n) and Right(text, n) as the suite's SQL uses them. SQLite has
// neither and its grammar reserves the names for joins, so statements reach it
// with the calls renamed (see sqliteDialect). Counted in characters.
void sqliteLeftRight(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (argc != 2 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const QString text = QString::fromUtf8(bytes, sqlite3_value_bytes(argv[0]));
    const qsizetype n = qMax<qsizetype>(0, sqlite3_value_int64(argv[1]));
    const bool left = sqlite3_user_data(context) != nullptr;
    const QByteArray out = (left ? text.left(n) : text.right(n)).toUtf8();
    sqlite3_result_text(context, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

void registerSqliteFunctions(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return;
    sqlite3 *sqlite = *static_cast<sqlite3 *const *>(handle.data());
    if (!sqlite)
        return;
    static int leftTag = 1;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(sqlite, "qv_left", 2, flags, &leftTag, sqliteLeftRight, nullptr,
                            nullptr);
    sqlite3_create_function(sqlite, "qv_right", 2, flags, nullptr, sqliteLeftRight, nullptr,
                            nullptr);
}

} // namespace

QString sqliteDialect(const QString &sql)
{
    static const QRegularExpression call(QStringLiteral("\\b(left|right)\\s*\\("),
                                         QRegularExpression::CaseInsensitiveOption);
    if (!sql.contains(call))
        return sql;
    // Only outside text literals.
    QString out;
    qsizetype start = 0;
    bool inText = false;
    for (qsizetype i = 0; i <= sql.size(); ++i) {
        if (i == sql.size() || sql[i] == u'\'') {
            QString part = sql.mid(start, i - start + (i < sql.size() ? 1 : 0));
            if (!inText)
                part.replace(call, QStringLiteral("qv_\\1("));
            out += part;
            start = i + 1;
            if (i < sql.size())
                inText = !inText;
        }
    }
    return out;
}

QString textLiteral(const QString &text, TextQuoting quoting)
{
    QString out = text;
    out.replace(u'\'', QStringLiteral("''"));
    if (quoting == TextQuoting::Plain)
        return u'\'' + out + u'\'';
    out.replace(u'\\', QStringLiteral("\\\\"));
    return QStringLiteral("E'") + out + u'\'';
}

namespace {

QString valueLiteral(const QVariant &value, TextQuoting quoting)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Not-a-number and the infinities have no digits; the server reads them as texts.
        if (!qIsFinite(d))
            return textLiteral(value.toString(), quoting);
        return QString::number(d, 'g', 17);
    }
    case QMetaType::QDate:
        return textLiteral(value.toDate().toString(Qt::ISODate), quoting);
    case QMetaType::QTime:
        return textLiteral(value.toTime().toString(QStringLiteral("HH:mm:ss.zzz")), quoting);
    case QMetaType::QDateTime:
        return textLiteral(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
                           quoting);
    case QMetaType::QByteArray:
        return textLiteral(QString::fromUtf8(value.toByteArray()), quoting);
    default:
        return textLiteral(value.toString(), quoting);
    }
}

// The length of the dollar quote ("$$", "$tag$") that starts at i, or 0.
qsizetype dollarQuote(const QString &sql, qsizetype i)
{
    // Not after a name's character: "a$1" and the like are names.
    if (i > 0 && (sql[i - 1].isLetterOrNumber() || sql[i - 1] == u'_'))
        return 0;
    qsizetype j = i + 1;
    while (j < sql.size() &&
           (sql[j].isLetter() || sql[j] == u'_' || (j > i + 1 && sql[j].isDigit())))
        ++j;
    return j < sql.size() && sql[j] == u'$' ? j - i + 1 : 0;
}

} // namespace

QString withValues(const QString &sql, const QVariantList &values, TextQuoting quoting, bool *ok)
{
    QString out;
    out.reserve(sql.size() + 16 * values.size());
    qsizetype next = 0;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // A literal or a quoted name, the closing quote doubled inside; in
            // an E literal a backslash takes the next character along.
            const bool escapes = c == u'\'' && i > 0 &&
                                 (sql[i - 1] == u'E' || sql[i - 1] == u'e') &&
                                 (i < 2 || !(sql[i - 2].isLetterOrNumber() || sql[i - 2] == u'_'));
            qsizetype j = i + 1;
            while (j < n) {
                if (escapes && sql[j] == u'\\') {
                    j += 2;
                    continue;
                }
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            j = qMin(j + 1, n);
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == u'$' && dollarQuote(sql, i) > 0) {
            // A dollar-quoted text ($$...$$, $tag$...$tag$).
            const QString tag = sql.mid(i, dollarQuote(sql, i));
            qsizetype j = sql.indexOf(tag, i + tag.size());
            j = j < 0 ? n : j + tag.size();
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            qsizetype j = sql.indexOf(u'\n', i);
            j = j < 0 ? n : j;
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == u'?') {
            if (next >= values.size()) {
                if (ok)
                    *ok = false;
                return {};
            }
            out += valueLiteral(values.at(next++), quoting);
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    if (ok)
        *ok = next == values.size();
    return next == values.size() ? out : QString();
}

QMap<QString, QString> parseConnectionString(const QString &connectionString)
{
    QMap<QString, QString> map;
    for (const Pair &p : pairsOf(connectionString)) {
        if (!p.key.isEmpty())
            map.insert(p.key.toLower(), p.value);
    }
    return map;
}

QString maskPassword(const QString &connectionString)
{
    // Whatever the value holds, its quoting included; a value whose quoting
    // never closes may hold anything after it, so that goes too. A crafted
    // string can read differently with and without OLE DB quotes (a
    // Provider inside a quoted value), so what either reading calls a
    // password goes.
    QList<std::pair<qsizetype, qsizetype>> spans;
    for (Quoting quoting : {Quoting::Odbc, Quoting::OleDb}) {
        for (const Pair &p : splitPairs(connectionString, quoting)) {
            if (p.unterminated || isPasswordKey(p.key))
                spans.append({p.valueStart, p.valueEnd});
        }
    }
    std::sort(spans.begin(), spans.end());
    QList<std::pair<qsizetype, qsizetype>> merged;
    for (const auto &span : std::as_const(spans)) {
        if (!merged.isEmpty() && span.first <= merged.last().second)
            merged.last().second = qMax(merged.last().second, span.second);
        else
            merged.append(span);
    }
    QString masked = connectionString;
    for (auto it = merged.crbegin(); it != merged.crend(); ++it)
        masked.replace(it->first, it->second - it->first, QStringLiteral("****"));
    return masked;
}

QString quoteConnectionValue(const QString &connectionString, const QString &value)
{
    const bool padded = !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
    if (quotingOf(connectionString) == Quoting::OleDb) {
        static const QRegularExpression special(QStringLiteral("[;'\"={]"));
        if (!padded && !value.contains(special))
            return value;
        if (value.contains(u'"') && !value.contains(u'\''))
            return u'\'' + value + u'\'';
        return u'"' + QString(value).replace(u'"', QStringLiteral("\"\"")) + u'"';
    }
    // The characters ODBC wants braced.
    static const QRegularExpression special(QStringLiteral("[\\[\\]{}(),;?*=!@]"));
    if (!padded && !value.contains(special))
        return value;
    return u'{' + QString(value).replace(u'}', QStringLiteral("}}")) + u'}';
}

QString providerOf(const QString &connectionString)
{
    const QString provider =
        parseConnectionString(connectionString).value(QStringLiteral("provider"));
    return provider.isEmpty() ? QStringLiteral("MSDASQL") : provider;
}

ConnectionTarget resolveConnectionString(const QString &connectionString)
{
    const QMap<QString, QString> map = parseConnectionString(connectionString);
    ConnectionTarget target;
    // A password may hold any text, the names looked for here too.
    const QString visible = maskPassword(connectionString);
    if (visible.contains(QLatin1String("SQLite3"), Qt::CaseInsensitive)) {
        target.driver = QStringLiteral("QSQLITE");
        target.databaseName = firstOf(map, {"database", "data source", "dbq"});
        target.dataSource = target.databaseName;
    } else if (visible.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive)) {
        target.driver = QStringLiteral("QPSQL");
        target.host = firstOf(map, {"server", "host", "servername", "data source"});
        bool ok = false;
        const int port = firstOf(map, {"port"}).toInt(&ok);
        target.port = ok ? port : 5432;
        target.databaseName = firstOf(map, {"database", "dbname", "initial catalog"});
        target.user = firstOf(map, {"uid", "user id", "user", "username"});
        target.password = firstOf(map, {"pwd", "password"});
        target.dataSource = target.host + u'/' + target.databaseName;
    } else {
        target.driver = QStringLiteral("QODBC");
        target.databaseName = connectionString;
        target.dataSource = firstOf(map, {"data source", "dsn", "server", "database", "dbq"});
    }
    return target;
}

void setServerTimeout(int seconds)
{
    g_serverTimeout = qMax(0, seconds);
}

int serverTimeout()
{
    return g_serverTimeout;
}

void setReconnectReporter(ReconnectReporter reporter)
{
    reconnectReporter() = std::move(reporter);
}

quint64 statementsRun()
{
    return g_statements;
}

Connection::~Connection()
{
    if (m_db.isOpen())
        m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

std::unique_ptr<Connection> Connection::open(const QString &connectionString, int connectTimeout,
                                             int commandTimeout, ErrInfo *err, int serverTimeout)
{
    const ConnectionTarget target = resolveConnectionString(connectionString);
    auto fail = [err](int number, const QString &text) {
        if (err)
            *err = {number, text};
        return std::unique_ptr<Connection>();
    };

    if (target.driver == QLatin1String("QSQLITE")) {
        // Qt's driver would create a missing file; a suite database never is.
        if (target.databaseName.isEmpty() || !QFileInfo(target.databaseName).isFile())
            return fail(3044, QStringLiteral("找不到資料庫檔案: ") + target.databaseName);
    }
    if (!QSqlDatabase::isDriverAvailable(target.driver))
        return fail(3706, QStringLiteral("找不到資料庫驅動程式: ") + target.driver);

    std::unique_ptr<Connection> c(new Connection);
    c->m_name = QStringLiteral("qv310-connection-%1").arg(++g_connectionCounter);
    c->m_connectionString = connectionString;
    c->m_provider = providerOf(connectionString);
    c->m_dataSource = target.dataSource;
    c->m_db = QSqlDatabase::addDatabase(target.driver, c->m_name);
    c->m_db.setDatabaseName(target.databaseName);

    QStringList options;
    if (target.driver == QLatin1String("QSQLITE")) {
        // SQLite's own wait for another workstation's lock, per attempt;
        // retryOnLock goes on from there.
        options << QStringLiteral("QSQLITE_BUSY_TIMEOUT=1000");
    } else if (target.driver == QLatin1String("QPSQL")) {
        c->m_db.setHostName(target.host);
        c->m_db.setPort(target.port);
        c->m_db.setUserName(target.user);
        c->m_db.setPassword(target.password);
        if (connectTimeout > 0)
            options << QStringLiteral("connect_timeout=%1").arg(connectTimeout);
        if (serverTimeout < 0)
            serverTimeout = g_serverTimeout;
        if (serverTimeout > 0) {
            // Unanswered data gives up after the time-out, and an idle
            // connection is probed so a vanished server shows within it too.
            options << QStringLiteral("tcp_user_timeout=%1").arg(qint64(serverTimeout) * 1000)
                    << QStringLiteral("keepalives=1")
                    << QStringLiteral("keepalives_idle=%1").arg(qMax(1, serverTimeout / 3))
                    << QStringLiteral("keepalives_interval=%1").arg(qMax(1, serverTimeout / 9))
                    << QStringLiteral("keepalives_count=3");
        }
    } else if (connectTimeout > 0) {
        options << QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(connectTimeout);
    }
    c->m_db.setConnectOptions(options.join(u';'));

    if (!c->m_db.open()) {
        const ErrInfo e = errorOf(c->m_db.lastError());
        return fail(e.number, e.description);
    }
    if (target.driver == QLatin1String("QSQLITE"))
        registerSqliteFunctions(c->m_db);
    if (commandTimeout > 0 && target.driver == QLatin1String("QPSQL"))
        c->execute(QStringLiteral("SET statement_timeout = %1").arg(commandTimeout * 1000));
    return c;
}

bool Connection::retryOnLock(const std::function<bool(ErrInfo &)> &attempt, ErrInfo *err)
{
    ErrInfo e;
    // Inside a transaction a failed statement may have ended it; the whole
    // transaction is what can be tried again.
    if (m_retrying || inTransaction()) {
        const bool ok = attempt(e);
        if (!ok && err)
            *err = e;
        return ok;
    }
    m_retrying = true;
    const QDeadlineTimer deadline(qint64(m_lockWait) * 1000);
    bool ok = false;
    for (;;) {
        e = {};
        ok = attempt(e);
        if (ok || !e.lockConflict || deadline.hasExpired())
            break;
        // Random, so that waiting workstations do not keep meeting.
        QThread::msleep(QRandomGenerator::global()->bounded(10, 100));
    }
    m_retrying = false;
    if (!ok && err)
        *err = e;
    return ok;
}

bool Connection::isLost() const
{
    if (m_db.driverName() != QLatin1String("QPSQL"))
        return false;
    // Qt closes the database itself after some failures.
    if (!m_db.isOpen())
        return true;
    const QVariant handle = m_db.driver()->handle();
    const char *type = handle.typeName();
    if (!handle.isValid() || !type ||
        (qstrcmp(type, "pg_conn*") != 0 && qstrcmp(type, "PGconn*") != 0))
        return false;
    PGconn *pg = *static_cast<PGconn *const *>(handle.data());
    if (!pg)
        return true;
    // Reads what already waits on the socket, without blocking: a server
    // that went away has sent its last words and closed, and the second read
    // meets the end of the stream, which marks the connection bad.
    for (int i = 0; i < 2 && PQstatus(pg) == CONNECTION_OK; ++i) {
        if (!PQconsumeInput(pg))
            break;
    }
    return PQstatus(pg) == CONNECTION_BAD;
}

bool Connection::reconnectIfLost(ErrInfo *err)
{
    if (!isLost())
        return true;
    if (m_transactionOpen) {
        if (err)
            *err = {3709, QStringLiteral("與資料庫的連線已中斷, 交易已取消")};
        return false;
    }
    m_db.close();
    ErrInfo e;
    const bool ok = m_db.open();
    if (ok) {
        e = {3709, QStringLiteral("與資料庫的連線曾中斷, 已重新連線")};
    } else {
        e = errorOf(m_db.lastError());
        e.description = QStringLiteral("與資料庫的連線已中斷, 重新連線失敗: ") + e.description;
        if (err)
            *err = e;
    }
    if (reconnectReporter())
        reconnectReporter()(*this, ok, e);
    return ok;
}

bool Connection::inTransaction() const
{
    if (m_db.driverName() == QLatin1String("QSQLITE"))
        return sqlite::inTransaction(m_db);
    return m_transactionOpen;
}

bool Connection::run(const QString &sql, const QVariantList *values, QSqlQuery &q, ErrInfo *err)
{
    ++g_statements;
    if (!reconnectIfLost(err))
        return false;
    QString text = dialect(sql);
    const bool bind = values && bindsValues();
    if (values && !bind) {
        bool ok = false;
        text = withValues(text, *values, textQuoting(), &ok);
        if (!ok) {
            if (err)
                *err = {3001, QStringLiteral("參數數目不符: ") + sql};
            return false;
        }
    }
    auto attempt = [&](ErrInfo &e) {
        q = QSqlQuery(m_db);
        q.setForwardOnly(true);
        bool ok = false;
        if (bind) {
            ok = q.prepare(text);
            for (const QVariant &value : *values)
                q.addBindValue(value);
            ok = ok && q.exec();
        } else {
            ok = q.exec(text);
        }
        if (!ok) {
            e = errorOf(q.lastError());
            return false;
        }
        return true;
    };
    return retryOnLock(attempt, err);
}

bool Connection::select(const QString &sql, QSqlQuery &q, ErrInfo *err)
{
    return run(sql, nullptr, q, err);
}

bool Connection::select(const QString &sql, const QVariantList &values, QSqlQuery &q, ErrInfo *err)
{
    return run(sql, &values, q, err);
}

bool Connection::execute(const QString &sql, int *rowsAffected, ErrInfo *err)
{
    QSqlQuery q;
    if (!run(sql, nullptr, q, err))
        return false;
    if (rowsAffected)
        *rowsAffected = q.numRowsAffected();
    return true;
}

bool Connection::execute(const QString &sql, const QVariantList &values, int *rowsAffected,
                         ErrInfo *err)
{
    QSqlQuery q;
    if (!run(sql, &values, q, err))
        return false;
    if (rowsAffected)
        *rowsAffected = q.numRowsAffected();
    return true;
}

bool Connection::bindsValues() const
{
    return m_db.driverName() != QLatin1String("QPSQL");
}

TextQuoting Connection::textQuoting() const
{
    // Qt's ODBC driver reads the DBMS name when it connects.
    const QSqlDriver *driver = m_db.driver();
    return driver && driver->dbmsType() == QSqlDriver::PostgreSQL ? TextQuoting::PostgresEscape
                                                                  : TextQuoting::Plain;
}

QString Connection::dialect(const QString &sql) const
{
    return m_db.driverName() == QLatin1String("QSQLITE") ? sqliteDialect(sql) : sql;
}

bool Connection::callProcedure(const QString &name, const QVariantList &inputs,
                               QVariantMap &outputs, ErrInfo *err)
{
    if (!reconnectIfLost(err))
        return false;
    // A procedure that failed has undone its own work, so it can run again.
    auto run = [&](ErrInfo &e) { return callProcedureOnce(name, inputs, outputs, &e); };
    return retryOnLock(run, err);
}

bool Connection::callProcedureOnce(const QString &name, const QVariantList &inputs,
                                   QVariantMap &outputs, ErrInfo *err)
{
    if (m_db.driverName() == QLatin1String("QSQLITE"))
        return sqlite::callProcedure(m_db, name, inputs, outputs, err);

    // Elsewhere the procedure takes its inputs first, then the outputs
    // @pNoStr and @pNoNext, as the suite's procedures are declared.
    QString marks;
    for (qsizetype i = 0; i < inputs.size() + 2; ++i)
        marks += i ? QStringLiteral(", ?") : QStringLiteral("?");
    QSqlQuery q(m_db);
    if (!q.prepare(QStringLiteral("{call ") + name + u'(' + marks + QStringLiteral(")}"))) {
        if (err)
            *err = errorOf(q.lastError());
        return false;
    }
    for (const QVariant &input : inputs)
        q.addBindValue(input);
    q.addBindValue(QString(), QSql::Out);
    q.addBindValue(0, QSql::Out);
    if (!q.exec()) {
        if (err)
            *err = errorOf(q.lastError());
        return false;
    }
    outputs.insert(QStringLiteral("@pNoStr"), q.boundValue(int(inputs.size())));
    outputs.insert(QStringLiteral("@pNoNext"), q.boundValue(int(inputs.size()) + 1));
    return true;
}

bool Connection::beginWriteTransaction(ErrInfo *err)
{
    if (m_db.driverName() != QLatin1String("QSQLITE"))
        return beginTransaction(err);
    return m_transactionOpen = execute(QStringLiteral("BEGIN IMMEDIATE"), nullptr, err);
}

QString Connection::dayOnly(const QString &column) const
{
    if (m_db.driverName() == QLatin1String("QPSQL"))
        return QStringLiteral("Cast(") + column + QStringLiteral(" as Date)");
    return column;
}

QString Connection::stampText(const QString &column) const
{
    if (m_db.driverName() == QLatin1String("QPSQL"))
        return QStringLiteral("to_char(") + column + QStringLiteral(", 'YYYY-MM-DD HH24:MI:SS')");
    return column;
}

QString Connection::rowLockClause() const
{
    return m_db.driverName() == QLatin1String("QPSQL") ? QStringLiteral(" FOR UPDATE") : QString();
}

bool Connection::beginTransaction(ErrInfo *err)
{
    if (!reconnectIfLost(err))
        return false;
    if (!m_db.transaction()) {
        if (err)
            *err = errorOf(m_db.lastError());
        return false;
    }
    m_transactionOpen = true;
    return true;
}

bool Connection::commit(ErrInfo *err)
{
    // Qt's SQLite driver drops the error code of a refused COMMIT, and with it
    // the sign that another connection's lock was in the way.
    if (m_db.driverName() == QLatin1String("QSQLITE")) {
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("COMMIT"))) {
            if (err)
                *err = errorOf(q.lastError());
            return false;
        }
        m_transactionOpen = false;
        return true;
    }
    if (!m_db.commit()) {
        if (err)
            *err = errorOf(m_db.lastError());
        return false;
    }
    m_transactionOpen = false;
    return true;
}

bool Connection::rollback()
{
    m_transactionOpen = false;
    return m_db.rollback();
}

} // namespace db
