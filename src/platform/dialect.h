// db::Dialect, TextQuoting, textLiteral: what differs between the database kinds a connection
// may reach.
#pragma once

#include "errinfo.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class QSqlDatabase;
class QSqlError;
class QSqlQuery;

namespace db {

struct ConnectionTarget;

// How a server reads a text literal.
enum class TextQuoting {
    // 'it''s': apostrophes doubled, everything else as it stands.
    Plain,
    // E'it''s a \\': PostgreSQL. Whether a backslash in a plain literal is an
    // escape depends on the server's standard_conforming_strings, which a
    // database, a role or an old installation may turn off; in the E form it
    // always is, so the literal reads the same whatever the setting, and
    // needs nothing set on the session (a pooler may hand every statement to
    // another one).
    PostgresEscape,
};

// The text as a literal of that form, nothing trimmed.
QString textLiteral(const QString &text, TextQuoting quoting);

// The answers to everything that differs between the database kinds, as one
// object per kind: Qt's SQLite driver, Qt's PostgreSQL driver, PostgreSQL
// through ODBC, and any other ODBC source. A connection gets its dialect once
// when it opens; nothing else asks which driver it runs on. The objects live
// as long as the process.
class Dialect
{
public:
    enum class Kind { SQLite, PostgreSQL, OdbcPostgreSQL, Odbc };

    Dialect(const Dialect &) = delete;
    Dialect &operator=(const Dialect &) = delete;
    virtual ~Dialect() = default;

    Kind kind() const { return m_kind; }

    // The dialect a Qt driver opens with: QSQLITE, QPSQL, every other one ODBC.
    static const Dialect &forDriver(const QString &driverName);
    // The dialect of the open database: an ODBC source by the server it
    // reports, the others as they opened. The database's queries find it
    // by of() from then on.
    const Dialect &forServer(const QSqlDatabase &db) const;
    // The dialect of the connection a query runs on; for a database that was
    // not opened as a db::Connection, the one of an unknown ODBC source.
    static const Dialect &of(const QSqlQuery &query);
    // Every dialect there is.
    static QList<const Dialect *> all();

    // Opening. checkTarget refuses a target this kind cannot open; configure
    // sets the login and options (timeouts in seconds, 0 for none);
    // prepareSession readies a session that has just opened (again).
    virtual bool checkTarget(const ConnectionTarget &target, ErrInfo *err) const;
    virtual void configure(QSqlDatabase &db, const ConnectionTarget &target, int connectTimeout,
                           int serverTimeout) const;
    virtual void prepareSession(QSqlDatabase &db, int commandTimeout) const;
    // A statement run first in each transaction, holding only for it (the
    // command time-out in ms on PostgreSQL); empty for none.
    virtual QString transactionSetting(int commandTimeout) const;

    // The statement as this kind takes it.
    virtual QString statement(const QString &sql) const;
    // Whether values are bound to "?" marks; otherwise they are written into
    // the statement as literals.
    virtual bool bindsValues() const;
    // How text literals are written: the E form whenever the server is
    // PostgreSQL, the plain form for every other.
    virtual TextQuoting textQuoting() const;
    QString textLiteral(const QString &text) const;

    // The server's current date and time.
    virtual QString now() const;
    // Run right after an insert: the new row's record number as column NewRNo.
    virtual QString newRecordNumber() const;
    // The insert made to answer the new row's record number as its result,
    // one round trip instead of two; empty where the server cannot.
    virtual QString insertReturning(const QString &insert, const QString &keyColumn) const;
    // What a select appends to lock the rows it reads until the transaction ends.
    virtual QString rowLock() const;
    // A statement that holds other writers of one ticket type off until the
    // transaction ends; empty where the write transaction holds the whole
    // database already. The type is trimmed, as every written text is.
    virtual QString typeLock(const QString &type) const;
    // A date-and-time column read as its day only, and one read as the text
    // "yyyy-MM-dd HH:mm:ss" (null stays null). Where the driver turns every
    // date-and-time value into a zoned date-time, long lists read far faster so.
    virtual QString dayOnly(const QString &column) const;
    virtual QString stampText(const QString &column) const;
    // The type a result column was declared with ("DATETIME", "VARCHAR(20)"),
    // where the driver does not pass the server's types on; else empty.
    virtual QString columnType(const QSqlQuery &query, int field) const;

    // A statement run first in the transaction of a report that groups
    // millions of rows, giving the server room to hash the groups where it
    // would sort them on disk; it holds for that transaction only. Empty for
    // none.
    virtual QString groupingRoom() const;
    // A statement that opens a transaction holding the write lock from its
    // first read; empty for an ordinary transaction.
    virtual QString beginWrite() const;
    // Whether a transaction is open; opened tells whether one was begun.
    virtual bool inTransaction(const QSqlDatabase &db, bool opened) const;
    virtual bool commit(QSqlDatabase &db, ErrInfo *err) const;
    // Calls a stored procedure: inputs in order, outputs by parameter name.
    virtual bool callProcedure(QSqlDatabase &db, const QString &name, const QVariantList &inputs,
                               QVariantMap &outputs, ErrInfo *err) const;

    // A refusal because another connection holds a lock.
    virtual bool isLockConflict(const QSqlError &error) const;
    // True when the server has dropped the connection.
    virtual bool isLost(const QSqlDatabase &db) const;
    // The failure as the error trap records it, and the failure of a
    // statement, whose state some drivers keep with it.
    ErrInfo errorOf(const QSqlError &error) const;
    ErrInfo errorOf(const QSqlQuery &failed) const;

protected:
    explicit Dialect(Kind kind) : m_kind(kind) {}
    virtual const Dialect &refined(const QSqlDatabase &db) const;
    // A failed statement that met another connection's lock, by what the
    // driver kept of it beyond its error.
    virtual bool failedForLock(const QSqlQuery &failed) const;

private:
    Kind m_kind;
};

} // namespace db
