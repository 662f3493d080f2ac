// db::Dialect (SQLite, PostgreSQL, PostgreSQL through ODBC, other ODBC), textLiteral: what
// differs between the database kinds a connection may reach.
#include "dialect.h"

#include "dbconnection.h"
#include "driverlibraries.h"
#include "sqliteprocedures.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QStringList>
#include <QVariant>

#include <sqlext.h>
#include <sqlite3.h>

namespace db {

namespace {

// The driver property that names a connection's dialect, for Dialect::of.
const char dialectProperty[] = "qv310Dialect";

// The lock space of this program's advisory locks on PostgreSQL.
const int typeLockSpace = 310;

// A native handle of the type Qt's driver hands out, or null.
template <typename T>
T *nativeHandle(const QVariant &handle, std::initializer_list<const char *> names)
{
    const char *type = handle.typeName();
    if (!handle.isValid() || !type)
        return nullptr;
    for (const char *name : names) {
        if (qstrcmp(type, name) == 0)
            return *static_cast<T *const *>(handle.constData());
    }
    return nullptr;
}

// Left(text, n) and Right(text, n) as the suite's SQL uses them. SQLite has
// neither and its grammar reserves the names for joins, so statements reach it
// with the calls renamed (see SqliteDialect::statement). Counted in characters.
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
    sqlite3 *sqlite = nativeHandle<sqlite3>(db.driver()->handle(), {"sqlite3*"});
    if (!sqlite)
        return;
    static int leftTag = 1;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(sqlite, "qv_left", 2, flags, &leftTag, sqliteLeftRight, nullptr,
                            nullptr);
    sqlite3_create_function(sqlite, "qv_right", 2, flags, nullptr, sqliteLeftRight, nullptr,
                            nullptr);
}

// SQLite's "database is locked" (SQLITE_BUSY, SQLITE_LOCKED).
bool sqliteLockConflict(const QSqlError &error)
{
    bool numeric = false;
    const int sqliteCode = error.nativeErrorCode().toInt(&numeric) & 0xFF;
    return numeric && (sqliteCode == SQLITE_BUSY || sqliteCode == SQLITE_LOCKED) &&
           error.databaseText().contains(QLatin1String("locked"), Qt::CaseInsensitive);
}

// PostgreSQL's deadlock or lock not available, by the error's state.
bool postgresLockConflict(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("40P01") || code == QLatin1String("55P03");
}

QString postgresTypeLock(const QString &type)
{
    return QStringLiteral("SELECT pg_advisory_xact_lock(%1, hashtext(").arg(typeLockSpace) +
           textLiteral(type.trimmed(), TextQuoting::PostgresEscape) + QStringLiteral("))");
}

const QString sqliteNow = QStringLiteral("strftime('%Y-%m-%d %H:%M:%S' , 'now', 'localtime')");
const QString sqliteNewRecordNumber = QStringLiteral(" SELECT last_insert_rowid() AS NewRNo ");
const QString postgresNow = QStringLiteral("now()");
const QString postgresNewRecordNumber = QStringLiteral(" SELECT lastval() AS NewRNo ");

// The server's default (4 MB) makes it misjudge a grouping it cannot
// estimate and sort the rows on disk.
const QString postgresGroupingRoom = QStringLiteral("SET LOCAL work_mem = '32MB'");

QString postgresReturning(const QString &insert, const QString &keyColumn)
{
    return insert + QStringLiteral(" RETURNING ") + keyColumn + QStringLiteral(" AS NewRNo");
}
const QString postgresRowLock = QStringLiteral(" FOR UPDATE");

// Qt's SQLite driver on a database file.
class SqliteDialect final : public Dialect
{
public:
    SqliteDialect() : Dialect(Kind::SQLite) {}

    bool checkTarget(const ConnectionTarget &target, ErrInfo *err) const override
    {
        // Qt's driver would create a missing file; a suite database never is.
        if (!target.databaseName.isEmpty() && QFileInfo(target.databaseName).isFile())
            return true;
        if (err)
            *err = {3044, QStringLiteral("找不到資料庫檔案: ") + target.databaseName};
        return false;
    }
    void configure(QSqlDatabase &db, const ConnectionTarget &, int, int) const override
    {
        // SQLite's own wait for another workstation's lock, per attempt;
        // Connection::retryOnLock goes on from there.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=1000"));
    }
    void prepareSession(QSqlDatabase &db, int) const override { registerSqliteFunctions(db); }

    // Calls of Left( and Right( outside text literals go to the functions
    // the session registers under other names.
    QString statement(const QString &sql) const override
    {
        static const QRegularExpression call(QStringLiteral("\\b(left|right)\\s*\\("),
                                             QRegularExpression::CaseInsensitiveOption);
        if (!sql.contains(call))
            return sql;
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
    QString now() const override { return sqliteNow; }
    QString newRecordNumber() const override { return sqliteNewRecordNumber; }

    // SQLite keeps no types of its own; the column's declaration is what the
    // table script said.
    QString columnType(const QSqlQuery &query, int field) const override
    {
        if (!query.result())
            return {};
        sqlite3_stmt *stmt =
            nativeHandle<sqlite3_stmt>(query.result()->handle(), {"sqlite3_stmt*"});
        if (!stmt || field < 0 || field >= sqlite3_column_count(stmt))
            return {};
        const void *declared = sqlite3_column_decltype16(stmt, field);
        return declared ? QString::fromUtf16(static_cast<const char16_t *>(declared)) : QString();
    }

    // The write lock at once, so two writers cannot both read first.
    QString beginWrite() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    bool inTransaction(const QSqlDatabase &db, bool) const override
    {
        return sqlite::inTransaction(db);
    }
    bool commit(QSqlDatabase &db, ErrInfo *err) const override
    {
        // Qt's SQLite driver drops the error code of a refused COMMIT, and
        // with it the sign that another connection's lock was in the way.
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("COMMIT")))
            return true;
        if (err)
            *err = errorOf(q);
        return false;
    }
    bool callProcedure(QSqlDatabase &db, const QString &name, const QVariantList &inputs,
                       QVariantMap &outputs, ErrInfo *err) const override
    {
        return sqlite::callProcedure(db, name, inputs, outputs, err);
    }
    bool isLockConflict(const QSqlError &error) const override { return sqliteLockConflict(error); }
};

// Qt's PostgreSQL driver.
class PostgresDialect final : public Dialect
{
public:
    PostgresDialect() : Dialect(Kind::PostgreSQL) {}

    void configure(QSqlDatabase &db, const ConnectionTarget &target, int connectTimeout,
                   int serverTimeout) const override
    {
        db.setHostName(target.host);
        db.setPort(target.port);
        db.setUserName(target.user);
        db.setPassword(target.password);
        QStringList options;
        if (connectTimeout > 0)
            options << QStringLiteral("connect_timeout=%1").arg(connectTimeout);
        if (serverTimeout > 0) {
            // Unanswered data gives up after the time-out, and an idle
            // connection is probed so a vanished server shows within it too.
            options << QStringLiteral("tcp_user_timeout=%1").arg(qint64(serverTimeout) * 1000)
                    << QStringLiteral("keepalives=1")
                    << QStringLiteral("keepalives_idle=%1").arg(qMax(1, serverTimeout / 3))
                    << QStringLiteral("keepalives_interval=%1").arg(qMax(1, serverTimeout / 9))
                    << QStringLiteral("keepalives_count=3");
        }
        db.setConnectOptions(options.join(u';'));
    }
    // Nothing is set on the session, which a pooler in transaction mode
    // shares with other clients; the command time-out holds per transaction.
    QString transactionSetting(int commandTimeout) const override
    {
        if (commandTimeout <= 0)
            return {};
        return QStringLiteral("SET LOCAL statement_timeout = %1")
            .arg(qint64(commandTimeout) * 1000);
    }

    // The driver binds through a named server-side PREPARE, which a pooler in
    // transaction mode loses when it moves the next statement to another
    // session; values go into the text instead.
    bool bindsValues() const override { return false; }
    TextQuoting textQuoting() const override { return TextQuoting::PostgresEscape; }
    QString now() const override { return postgresNow; }
    QString newRecordNumber() const override { return postgresNewRecordNumber; }
    QString insertReturning(const QString &insert, const QString &keyColumn) const override
    {
        return postgresReturning(insert, keyColumn);
    }
    QString groupingRoom() const override { return postgresGroupingRoom; }
    QString rowLock() const override { return postgresRowLock; }
    // A transaction-scoped advisory lock keyed by the program and the type.
    QString typeLock(const QString &type) const override { return postgresTypeLock(type); }
    // The driver reads every date-and-time value as a zoned date-time, which
    // is slow for long lists.
    QString dayOnly(const QString &column) const override
    {
        return QStringLiteral("Cast(") + column + QStringLiteral(" as Date)");
    }
    QString stampText(const QString &column) const override
    {
        return QStringLiteral("to_char(") + column + QStringLiteral(", 'YYYY-MM-DD HH24:MI:SS')");
    }
    bool isLockConflict(const QSqlError &error) const override
    {
        return postgresLockConflict(error);
    }

    bool isLost(const QSqlDatabase &db) const override
    {
        // Qt closes the database itself after some failures.
        if (!db.isOpen())
            return true;
        const QVariant handle = db.driver()->handle();
        const char *type = handle.typeName();
        if (!handle.isValid() || !type ||
            (qstrcmp(type, "pg_conn*") != 0 && qstrcmp(type, "PGconn*") != 0))
            return false;
        PGconn *pg = *static_cast<PGconn *const *>(handle.constData());
        if (!pg)
            return true;
        const driverlibraries::Postgres *pq = driverlibraries::postgres();
        if (!pq)
            return false;
        // Reads what already waits on the socket, without blocking: a server
        // that went away has sent its last words and closed, and the second
        // read meets the end of the stream, which marks the connection bad.
        for (int i = 0; i < 2 && pq->status(pg) == CONNECTION_OK; ++i) {
            if (!pq->consumeInput(pg))
                break;
        }
        return pq->status(pg) == CONNECTION_BAD;
    }
};

// The handle of Qt's ODBC driver or of its statement.
SQLHANDLE odbcHandle(const QVariant &handle)
{
    return nativeHandle<void>(handle, {"SQLHANDLE", "void*"});
}

// The state of a failed statement's first diagnostic, which Qt's ODBC driver
// keeps to itself ("55P03").
QString odbcStateOf(const QSqlQuery &failed)
{
    SQLHSTMT stmt = failed.result() ? odbcHandle(failed.result()->handle()) : nullptr;
    const driverlibraries::Odbc *odbc = stmt ? driverlibraries::odbc() : nullptr;
    if (!odbc)
        return {};
    SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(
            odbc->getDiagRec(SQL_HANDLE_STMT, stmt, 1, state, &native, nullptr, 0, &length)))
        return {};
    return QString::fromLatin1(reinterpret_cast<const char *>(state));
}

// The server an ODBC source reports, as SQLGetInfo names it ("SQLite",
// "PostgreSQL", "Microsoft SQL Server").
QString odbcServerName(const QSqlDatabase &db)
{
    // Qt's ODBC driver hands out its connection handle.
    SQLHDBC dbc = odbcHandle(db.driver()->handle());
    const driverlibraries::Odbc *odbc = dbc ? driverlibraries::odbc() : nullptr;
    if (!odbc)
        return {};
    SQLCHAR name[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(odbc->getInfo(dbc, SQL_DBMS_NAME, name, sizeof name, &length)))
        return {};
    return QString::fromUtf8(reinterpret_cast<const char *>(name));
}

// Any ODBC source. Of a server it does not know it takes what the suite
// takes of an unknown provider: SQL Server's forms.
class OdbcDialect : public Dialect
{
public:
    OdbcDialect() : Dialect(Kind::Odbc) {}

    void configure(QSqlDatabase &db, const ConnectionTarget &, int connectTimeout,
                   int) const override
    {
        if (connectTimeout > 0)
            db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(connectTimeout));
    }

protected:
    explicit OdbcDialect(Kind kind) : Dialect(kind) {}
    const Dialect &refined(const QSqlDatabase &db) const override;
};

// A SQLite database behind the SQLite ODBC driver: SQLite's own expressions,
// without the functions and transactions of Qt's driver.
class OdbcSqliteDialect final : public OdbcDialect
{
public:
    QString now() const override { return sqliteNow; }
    QString newRecordNumber() const override { return sqliteNewRecordNumber; }
    // The code is the driver's state here; SQLite's own words, which are
    // never translated, tell ("database is locked", "database table is locked").
    bool isLockConflict(const QSqlError &error) const override
    {
        return sqliteLockConflict(error) ||
               error.databaseText().contains(QLatin1String("is locked"), Qt::CaseInsensitive);
    }
};

// PostgreSQL behind its ODBC driver: the server's literals, expressions and
// locks; the driver binds values itself and reads date-times plainly.
class OdbcPostgresDialect final : public OdbcDialect
{
public:
    OdbcPostgresDialect() : OdbcDialect(Kind::OdbcPostgreSQL) {}

    TextQuoting textQuoting() const override { return TextQuoting::PostgresEscape; }
    QString now() const override { return postgresNow; }
    QString newRecordNumber() const override { return postgresNewRecordNumber; }
    QString insertReturning(const QString &insert, const QString &keyColumn) const override
    {
        return postgresReturning(insert, keyColumn);
    }
    QString groupingRoom() const override { return postgresGroupingRoom; }
    QString rowLock() const override { return postgresRowLock; }
    QString typeLock(const QString &type) const override { return postgresTypeLock(type); }
    bool isLockConflict(const QSqlError &error) const override
    {
        return postgresLockConflict(error);
    }
    // The driver passes its own error number on; the server's state stays
    // with the statement.
    bool failedForLock(const QSqlQuery &failed) const override
    {
        const QString state = odbcStateOf(failed);
        return state == QLatin1String("40P01") || state == QLatin1String("55P03");
    }
};

const SqliteDialect sqliteDialect;
const PostgresDialect postgresDialect;
const OdbcDialect odbcDialect;
const OdbcSqliteDialect odbcSqliteDialect;
const OdbcPostgresDialect odbcPostgresDialect;

const Dialect &OdbcDialect::refined(const QSqlDatabase &db) const
{
    // Qt's ODBC driver reads the DBMS name when it connects; it knows
    // PostgreSQL but not SQLite.
    if (db.driver() && db.driver()->dbmsType() == QSqlDriver::PostgreSQL)
        return odbcPostgresDialect;
    if (odbcServerName(db).compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0)
        return odbcSqliteDialect;
    return *this;
}

} // namespace

QString textLiteral(const QString &text, TextQuoting quoting)
{
    QString out = text;
    out.replace(u'\'', QStringLiteral("''"));
    if (quoting == TextQuoting::Plain)
        return u'\'' + out + u'\'';
    out.replace(u'\\', QStringLiteral("\\\\"));
    return QStringLiteral("E'") + out + u'\'';
}

const Dialect &Dialect::forDriver(const QString &driverName)
{
    if (driverName == QLatin1String("QSQLITE"))
        return sqliteDialect;
    if (driverName == QLatin1String("QPSQL"))
        return postgresDialect;
    return odbcDialect;
}

const Dialect &Dialect::forServer(const QSqlDatabase &db) const
{
    const Dialect &chosen = refined(db);
    // The driver carries it from here on, for the queries of the database.
    if (QSqlDriver *driver = db.driver())
        driver->setProperty(dialectProperty, QVariant::fromValue(quintptr(&chosen)));
    return chosen;
}

const Dialect &Dialect::refined(const QSqlDatabase &) const
{
    return *this;
}

const Dialect &Dialect::of(const QSqlQuery &query)
{
    const QSqlDriver *driver = query.driver();
    const QVariant marked = driver ? driver->property(dialectProperty) : QVariant();
    for (const Dialect *d : all()) {
        if (marked.isValid() && quintptr(d) == marked.value<quintptr>())
            return *d;
    }
    return odbcDialect;
}

QList<const Dialect *> Dialect::all()
{
    return {&sqliteDialect, &postgresDialect, &odbcPostgresDialect, &odbcSqliteDialect,
            &odbcDialect};
}

bool Dialect::checkTarget(const ConnectionTarget &, ErrInfo *) const
{
    return true;
}

void Dialect::configure(QSqlDatabase &, const ConnectionTarget &, int, int) const {}

void Dialect::prepareSession(QSqlDatabase &, int) const {}

QString Dialect::statement(const QString &sql) const
{
    return sql;
}

bool Dialect::bindsValues() const
{
    return true;
}

TextQuoting Dialect::textQuoting() const
{
    return TextQuoting::Plain;
}

QString Dialect::textLiteral(const QString &text) const
{
    return db::textLiteral(text, textQuoting());
}

QString Dialect::now() const
{
    return QStringLiteral("getDate()");
}

QString Dialect::newRecordNumber() const
{
    return QStringLiteral(" SELECT @@IDENTITY AS 'NewRNo' ");
}

QString Dialect::insertReturning(const QString &, const QString &) const
{
    return {};
}

QString Dialect::groupingRoom() const
{
    return {};
}

QString Dialect::rowLock() const
{
    return {};
}

QString Dialect::typeLock(const QString &) const
{
    return {};
}

QString Dialect::dayOnly(const QString &column) const
{
    return column;
}

QString Dialect::stampText(const QString &column) const
{
    return column;
}

QString Dialect::columnType(const QSqlQuery &, int) const
{
    return {};
}

QString Dialect::transactionSetting(int) const
{
    return {};
}

QString Dialect::beginWrite() const
{
    return {};
}

bool Dialect::inTransaction(const QSqlDatabase &, bool opened) const
{
    return opened;
}

bool Dialect::commit(QSqlDatabase &db, ErrInfo *err) const
{
    if (db.commit())
        return true;
    if (err)
        *err = errorOf(db.lastError());
    return false;
}

bool Dialect::callProcedure(QSqlDatabase &db, const QString &name, const QVariantList &inputs,
                            QVariantMap &outputs, ErrInfo *err) const
{
    // The procedure takes its inputs first, then the outputs @pNoStr and
    // @pNoNext, as the suite's procedures are declared.
    QString marks;
    for (qsizetype i = 0; i < inputs.size() + 2; ++i)
        marks += i ? QStringLiteral(", ?") : QStringLiteral("?");
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("{call ") + name + u'(' + marks + QStringLiteral(")}"))) {
        if (err)
            *err = errorOf(q);
        return false;
    }
    for (const QVariant &input : inputs)
        q.addBindValue(input);
    q.addBindValue(QString(), QSql::Out);
    q.addBindValue(0, QSql::Out);
    if (!q.exec()) {
        if (err)
            *err = errorOf(q);
        return false;
    }
    outputs.insert(QStringLiteral("@pNoStr"), q.boundValue(int(inputs.size())));
    outputs.insert(QStringLiteral("@pNoNext"), q.boundValue(int(inputs.size()) + 1));
    return true;
}

bool Dialect::isLockConflict(const QSqlError &error) const
{
    // An unknown server: the signs of either kind we know.
    return sqliteLockConflict(error) || postgresLockConflict(error);
}

bool Dialect::isLost(const QSqlDatabase &) const
{
    return false;
}

ErrInfo Dialect::errorOf(const QSqlError &error) const
{
    return db::errorOf(error, isLockConflict(error));
}

ErrInfo Dialect::errorOf(const QSqlQuery &failed) const
{
    const QSqlError error = failed.lastError();
    return db::errorOf(error, isLockConflict(error) || failedForLock(failed));
}

bool Dialect::failedForLock(const QSqlQuery &) const
{
    return false;
}

} // namespace db
