// db::Connection, db::Transaction, parseConnectionString, maskPassword, providerOf,
// resolveConnectionString, sqliteDialect: connections opened from suite connection strings.
#pragma once

#include "errinfo.h"

#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

// Our stand-in for the database providers of the suite: a connection opened
// from a suite connection string through QtSql. A string that names SQLite3
// opens the file with Qt's SQLite driver, one that names PostgreSQL opens Qt's
// PostgreSQL driver, and anything else goes to ODBC unchanged.
namespace db {

// Key/value pairs of a connection string; keys lower-cased, braces removed.
QMap<QString, QString> parseConnectionString(const QString &connectionString);

// The connection string with every password value replaced by "****", for
// anything that is shown or logged.
QString maskPassword(const QString &connectionString);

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

// A statement as SQLite takes it: calls of Left( and Right( outside text
// literals go to functions the connection registers under other names.
QString sqliteDialect(const QString &sql);

// Statements run on every connection of the process so far; the benchmarks
// count the statements of one user action by it.
quint64 statementsRun();

class Connection
{
public:
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Opens a new connection; timeouts in seconds, 0 for none. On failure
    // returns null and fills err.
    static std::unique_ptr<Connection> open(const QString &connectionString, int connectTimeout,
                                            int commandTimeout, ErrInfo *err);

    QString connectionString() const { return m_connectionString; }
    QString provider() const { return m_provider; }
    // What the status band shows as the connection's data source.
    QString dataSource() const { return m_dataSource; }
    QString driverName() const { return m_db.driverName(); }
    QSqlDatabase database() const { return m_db; }

    // Runs a query; q is left before its first row, forward only.
    bool select(const QString &sql, QSqlQuery &q, ErrInfo *err = nullptr);
    // Runs a statement and reports the rows it changed.
    bool execute(const QString &sql, int *rowsAffected = nullptr, ErrInfo *err = nullptr);

    // Calls a stored procedure: inputs in order, outputs by parameter name.
    bool callProcedure(const QString &name, const QVariantList &inputs, QVariantMap &outputs,
                       ErrInfo *err = nullptr);

    bool beginTransaction(ErrInfo *err = nullptr);
    // A transaction that holds the write lock from its first read (SQLite
    // takes the database's write lock at once).
    bool beginWriteTransaction(ErrInfo *err = nullptr);
    // What a select appends to lock the rows it reads until the transaction ends.
    QString rowLockClause() const;
    bool commit(ErrInfo *err = nullptr);
    bool rollback();

    // The statement as this connection's database takes it.
    QString dialect(const QString &sql) const;

private:
    Connection() = default;

    QSqlDatabase m_db;
    QString m_name;
    QString m_connectionString;
    QString m_provider;
    QString m_dataSource;
};

// Rolls a transaction back unless it was committed.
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
