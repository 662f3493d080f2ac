// TestDatabase, PostgresRole, addDatabaseKindRows, PostgresEscapesKind: real test databases.
#pragma once

#include <QString>
#include <QStringList>

// A PostgreSQL database with standard_conforming_strings off, as older and
// upgraded installations still have it: there a backslash in a plain literal
// escapes the next character, so 'a\'' does not end where doubling expects.
inline const QString PostgresEscapesKind = QStringLiteral("postgresql-scs-off");

// Real databases for the tests: a fresh SQLite file, or a fresh database on
// the PostgreSQL server that the test script starts (QV310_TEST_PG names it).
// Either is created with the suite's system tables and dropped afterwards.
class TestDatabase
{
public:
    // kind is "sqlite", "postgresql" or PostgresEscapesKind; schemas are
    // applied in order. server names another PostgreSQL server than the shared
    // one ("Server=..;Port=..;Uid=..;Pwd..").
    explicit TestDatabase(const QString &kind,
                          const QStringList &schemas = QStringList{QStringLiteral("system")},
                          const QString &server = {});
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    // A suite connection string for the database, password included.
    QString connectionString() const { return m_connectionString; }
    QString kind() const { return m_kind; }
    bool isPostgres() const { return m_kind != QLatin1String("sqlite"); }
    // The same database through ODBC (unixODBC), by a string that names no
    // PostgreSQL or SQLite3, so the program takes it for an unknown source:
    // psqlodbc's library by its path, or the SQLite ODBC driver the test
    // script registers.
    QString odbcConnectionString() const;

    // Opens MainConnection on the database and sets the database kind.
    bool connectMain();
    // Runs a statement on a connection of its own, leaving MainConnection alone.
    bool execute(const QString &sql) const;

    // The server's address as a suite connection string without a database.
    static QString postgresServer();

private:
    QString m_kind;
    QString m_server;
    QString m_connectionString;
    QString m_pgName;
    QString m_folder;
    QString m_error;
};

// A login role on the test PostgreSQL server with the given password, and
// with ownDatabase a fresh database it owns; both dropped afterwards.
class PostgresRole
{
public:
    explicit PostgresRole(const QString &password, bool ownDatabase = false);
    ~PostgresRole();
    PostgresRole(const PostgresRole &) = delete;
    PostgresRole &operator=(const PostgresRole &) = delete;

    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString name() const { return m_name; }
    // Its own database, or "postgres".
    QString database() const
    {
        return m_database.isEmpty() ? QStringLiteral("postgres") : m_database;
    }
    // "Server=...;Port=..." of the test server.
    QString serverPart() const;

private:
    QString m_name;
    QString m_database;
    QString m_error;
};

// Rows for a test table that runs once per database kind; withEscapes adds
// PostgresEscapesKind.
void addDatabaseKindRows(bool withEscapes = false);
