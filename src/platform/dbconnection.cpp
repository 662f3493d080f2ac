// db::Connection, db::Transaction, parseConnectionString, maskPassword, providerOf,
// resolveConnectionString, sqliteDialect: connections opened from suite connection strings.
#include "dbconnection.h"

#include "sqliteprocedures.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QStringList>

#include <sqlite3.h>

namespace db {

namespace {

// Splits "k=v;k={v;w};" into pairs, keeping the original spelling of keys.
QList<std::pair<QString, QString>> splitPairs(const QString &cs)
{
    QList<std::pair<QString, QString>> pairs;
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
        const QString key = cs.mid(i, eq - i).trimmed();
        qsizetype j = eq + 1;
        while (j < cs.size() && cs[j] == u' ')
            ++j;
        QString value;
        if (j < cs.size() && cs[j] == u'{') {
            const qsizetype close = cs.indexOf(u'}', j);
            value = cs.mid(j + 1, close < 0 ? -1 : close - j - 1);
            i = close < 0 ? cs.size() : close + 1;
            const qsizetype next = cs.indexOf(u';', i);
            i = next < 0 ? cs.size() : next + 1;
        } else {
            const qsizetype next = cs.indexOf(u';', j);
            value = cs.mid(j, next < 0 ? -1 : next - j).trimmed();
            i = next < 0 ? cs.size() : next + 1;
        }
        if (!key.isEmpty())
            pairs.append({key, value});
    }
    return pairs;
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

QMap<QString, QString> parseConnectionString(const QString &connectionString)
{
    QMap<QString, QString> map;
    for (const auto &[key, value] : splitPairs(connectionString))
        map.insert(key.toLower(), value);
    return map;
}

QString maskPassword(const QString &connectionString)
{
    static const QRegularExpression re(
        QStringLiteral("((?:^|;)\\s*(?:[^;=]*\\bpassword|pwd)\\s*=\\s*)(\\{[^}]*\\}|[^;]*)"),
        QRegularExpression::CaseInsensitiveOption);
    QString masked = connectionString;
    masked.replace(re, QStringLiteral("\\1****"));
    return masked;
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
    if (connectionString.contains(QLatin1String("SQLite3"), Qt::CaseInsensitive)) {
        target.driver = QStringLiteral("QSQLITE");
        target.databaseName = firstOf(map, {"database", "data source", "dbq"});
        target.dataSource = target.databaseName;
    } else if (connectionString.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive)) {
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
                                             int commandTimeout, ErrInfo *err)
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
        // Other workstations may hold a write lock for a moment.
        options << QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000");
    } else if (target.driver == QLatin1String("QPSQL")) {
        c->m_db.setHostName(target.host);
        c->m_db.setPort(target.port);
        c->m_db.setUserName(target.user);
        c->m_db.setPassword(target.password);
        if (connectTimeout > 0)
            options << QStringLiteral("connect_timeout=%1").arg(connectTimeout);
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

bool Connection::select(const QString &sql, QSqlQuery &q, ErrInfo *err)
{
    ++g_statements;
    q = QSqlQuery(m_db);
    q.setForwardOnly(true);
    if (!q.exec(dialect(sql))) {
        if (err)
            *err = errorOf(q.lastError());
        return false;
    }
    return true;
}

bool Connection::execute(const QString &sql, int *rowsAffected, ErrInfo *err)
{
    ++g_statements;
    QSqlQuery q(m_db);
    if (!q.exec(dialect(sql))) {
        if (err)
            *err = errorOf(q.lastError());
        return false;
    }
    if (rowsAffected)
        *rowsAffected = q.numRowsAffected();
    return true;
}

QString Connection::dialect(const QString &sql) const
{
    return m_db.driverName() == QLatin1String("QSQLITE") ? sqliteDialect(sql) : sql;
}

bool Connection::callProcedure(const QString &name, const QVariantList &inputs,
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
    return execute(QStringLiteral("BEGIN IMMEDIATE"), nullptr, err);
}

QString Connection::rowLockClause() const
{
    return m_db.driverName() == QLatin1String("QPSQL") ? QStringLiteral(" FOR UPDATE") : QString();
}

bool Connection::beginTransaction(ErrInfo *err)
{
    if (!m_db.transaction()) {
        if (err)
            *err = errorOf(m_db.lastError());
        return false;
    }
    return true;
}

bool Connection::commit(ErrInfo *err)
{
    if (!m_db.commit()) {
        if (err)
            *err = errorOf(m_db.lastError());
        return false;
    }
    return true;
}

bool Connection::rollback()
{
    return m_db.rollback();
}

} // namespace db
