// db::Connection, db::Transaction, parseConnectionString, maskPassword, providerOf,
// resolveConnectionString, withValues: connections opened from suite connection strings.
#pragma once

#include "dialect.h"
#include "errinfo.h"

#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>

// Our stand-in for the database providers of the suite: a connection opened
// from a suite connection string through QtSql. A string that names SQLite3
// opens the file with Qt's SQLite driver, one that names PostgreSQL opens Qt's
// PostgreSQL driver, and anything else goes to ODBC unchanged.
namespace db {

// Key/value pairs of a connection string; keys lower-cased. Values may be
// braced ("{a;b}", "}}" inside for "}"), and in OLE DB strings (a Provider
// other than MSDASQL) quoted ("'a;b'", "\"a;b\"", the quote doubled inside).
QMap<QString, QString> parseConnectionString(const QString &connectionString);

// The connection string with every password value ("Password=", "Pwd=",
// "Jet OLEDB:Database Password=" ...) replaced by "****", quoting and all,
// for anything that is shown or logged.
QString maskPassword(const QString &connectionString);

// A value to append to connectionString, quoted as that string's syntax
// wants when it holds separators, quotes or outer blanks; otherwise as is.
QString quoteConnectionValue(const QString &connectionString, const QString &value);

// The provider the string asks for: its "Provider=" value, or the ODBC
// provider "MSDASQL" that serves strings without one.
QString providerOf(const QString &connectionString);

struct ConnectionTarget
{
    QString driver; // QSQLITE, QPSQL or QODBC
    QString databaseName;
    QString host;
    int port = -1;
    QString user;
    QString password;
    QString dataSource;
};

ConnectionTarget resolveConnectionString(const QString &connectionString);

// How long a connection keeps trying when the database is locked, unless set.
constexpr int DefaultLockWaitSeconds = 60;
// How long a statement waits on a database server that stopped answering
// (the network or the machine gone), unless set.
constexpr int DefaultServerTimeoutSeconds = 30;

// The statement with each "?" outside literals (dollar-quoted ones too), quoted names and
// comments replaced by its value as a literal of the form: null as NULL, numbers as digits,
// dates and times as ISO texts, anything else as a text. Empty with ok false when the marks
// and the values do not pair up.
QString withValues(const QString &sql, const QVariantList &values, TextQuoting quoting,
                   bool *ok = nullptr);

// Statements run on every connection of the process so far; the benchmarks
// count the statements of one user action by it.
quint64 statementsRun();

class Connection;

// The wait for a server that stopped answering, for connections opened
// without one of their own; seconds, 0 for the system's limits.
void setServerTimeout(int seconds);
int serverTimeout();

// Hears of every reconnection of a lost connection, and of every failed one.
using ReconnectReporter =
    std::function<void(const Connection &, bool reconnected, const ErrInfo &)>;
void setReconnectReporter(ReconnectReporter reporter);

class Connection
{
public:
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Opens a new connection; timeouts in seconds, 0 for none. serverTimeout
    // bounds the wait for a server that stopped answering (PostgreSQL; 0
    // leaves it to the system, -1 takes the process's setting). On failure
    // returns null and fills err.
    static std::unique_ptr<Connection> open(const QString &connectionString, int connectTimeout,
                                            int commandTimeout, ErrInfo *err,
                                            int serverTimeout = -1);

    // What a connection was opened with, for another one to the same
    // database: a worker thread opens its own from these, uses it and closes
    // it there (a QSqlDatabase belongs to the thread that opened it).
    struct Parameters
    {
        QString connectionString;
        int connectTimeout = 0;
        int commandTimeout = 0;
        int serverTimeout = 0;
        int lockWait = DefaultLockWaitSeconds;
    };
    Parameters parameters() const;
    static std::unique_ptr<Connection> open(const Parameters &parameters, ErrInfo *err);

    QString connectionString() const { return m_connectionString; }
    QString provider() const { return m_provider; }
    // What the status band shows as the connection's data source.
    QString dataSource() const { return m_dataSource; }
    QString driverName() const { return m_db.driverName(); }
    QSqlDatabase database() const { return m_db; }
    // What differs on this connection's database kind, chosen when it opened.
    const Dialect &dialect() const { return *m_dialect; }

    // Outside a transaction, a statement or procedure that finds the database
    // locked is tried again after short random pauses until this many seconds
    // have passed (0: once). SQLite's own waiting is not fair, so its busy
    // time-out alone does not bound the wait.
    int lockWait() const { return m_lockWait; }
    void setLockWait(int seconds) { m_lockWait = qMax(0, seconds); }

    // Runs attempt, and again while it fails for a lock, as above; the whole
    // attempt (a transaction, say) is repeated. Calls inside a transaction
    // or inside another such call run once and leave the repeating to the
    // caller.
    bool retryOnLock(const std::function<bool(ErrInfo &)> &attempt, ErrInfo *err = nullptr);

    // A statement that finds the connection to the server lost, outside a
    // transaction, opens it again once before it runs (and tells the
    // reconnection reporter); a transaction that lost its connection is
    // gone, and its statements fail until it ends.
    // True when the server has dropped the connection (PostgreSQL).
    bool isLost() const;

    // Runs a query; q is left before its first row, forward only.
    bool select(const QString &sql, QSqlQuery &q, ErrInfo *err = nullptr);
    // Runs a statement and reports the rows it changed.
    bool execute(const QString &sql, int *rowsAffected = nullptr, ErrInfo *err = nullptr);

    // The same with a "?" in the statement for each value. SQLite and ODBC
    // bind the values; on Qt's PostgreSQL driver (whose binding is a named
    // server-side PREPARE, lost when a pooler in transaction mode moves the
    // next statement to another session) they go into the text as literals
    // of the server's form, one self-contained statement each time.
    bool select(const QString &sql, const QVariantList &values, QSqlQuery &q,
                ErrInfo *err = nullptr);
    bool execute(const QString &sql, const QVariantList &values, int *rowsAffected = nullptr,
                 ErrInfo *err = nullptr);
    // True when the statements above bind (and a prepared QSqlQuery may be
    // kept); false when they write the values into the text.
    bool bindsValues() const { return m_dialect->bindsValues(); }

    // Calls a stored procedure: inputs in order, outputs by parameter name.
    bool callProcedure(const QString &name, const QVariantList &inputs, QVariantMap &outputs,
                       ErrInfo *err = nullptr);

    // True while a transaction is open on the connection.
    bool inTransaction() const;

    bool beginTransaction(ErrInfo *err = nullptr);
    // A transaction that holds the write lock from its first read (SQLite
    // takes the database's write lock at once).
    bool beginWriteTransaction(ErrInfo *err = nullptr);
    bool commit(ErrInfo *err = nullptr);
    bool rollback();

    // Shorthands of the dialect's answers.
    QString rowLockClause() const { return m_dialect->rowLock(); }
    QString dialect(const QString &sql) const { return m_dialect->statement(sql); }
    QString dayOnly(const QString &column) const { return m_dialect->dayOnly(column); }
    QString stampText(const QString &column) const { return m_dialect->stampText(column); }

private:
    Connection() = default;

    bool callProcedureOnce(const QString &name, const QVariantList &inputs, QVariantMap &outputs,
                           ErrInfo *err);
    bool reconnectIfLost(ErrInfo *err);
    bool run(const QString &sql, const QVariantList *values, QSqlQuery &q, ErrInfo *err);

    QSqlDatabase m_db;
    const Dialect *m_dialect = nullptr;
    QString m_name;
    QString m_connectionString;
    QString m_provider;
    QString m_dataSource;
    int m_lockWait = DefaultLockWaitSeconds;
    int m_commandTimeout = 0;
    int m_connectTimeout = 0;
    int m_serverTimeout = 0;
    bool m_retrying = false;
    bool m_transactionOpen = false;
};

// Rolls a transaction back unless it was committed. A statement inside it
// that meets another connection's lock is not tried again on its own: run
// the whole transaction through Connection::retryOnLock for that.
class Transaction
{
public:
    explicit Transaction(Connection &connection) : m_connection(connection) {}
    ~Transaction()
    {
        if (m_open)
            m_connection.rollback();
    }
    bool begin(ErrInfo *err = nullptr) { return m_open = m_connection.beginTransaction(err); }
    bool beginWrite(ErrInfo *err = nullptr)
    {
        return m_open = m_connection.beginWriteTransaction(err);
    }
    bool commit(ErrInfo *err = nullptr)
    {
        if (!m_open || !m_connection.commit(err))
            return false;
        m_open = false;
        return true;
    }

private:
    Connection &m_connection;
    bool m_open = false;
};

} // namespace db

using ConnectionPtr = std::unique_ptr<db::Connection>;
