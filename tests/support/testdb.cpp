// TestDatabase, PostgresRole, addDatabaseKindRows: real test databases.
#include "testdb.h"

#include "base/appcontext.h"
#include "db/connection.h"
#include "platform/dbconnection.h"
#include "schema.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QUuid>

namespace {

// Connects to the postgres maintenance database on the given server. The error text is filled only
// when asked for; null means no connection.
ConnectionPtr openAdmin(const QString &server, QString *error)
{
    ErrInfo err;
    ConnectionPtr admin = db::Connection::open(QStringLiteral("Driver={PostgreSQL Unicode};") +
                                                   server + QStringLiteral(";Database=postgres;"),
                                               9, 0, &err);
    if (!admin && error)
        *error = err.description;
    return admin;
}

} // namespace

QString TestDatabase::postgresServer()
{
    // Empty when the variable is unset.
    return qEnvironmentVariable("QV310_TEST_PG");
}

// An empty server argument falls back to QV310_TEST_PG.
TestDatabase::TestDatabase(const QString &kind, const QStringList &schemas, const QString &server)
    : m_kind(kind), m_server(server.isEmpty() ? postgresServer() : server)
{
    // Both PostgreSQL kinds make their database the same way; the escapes kind only adds the ALTER
    // DATABASE below.
    if (kind == QLatin1String("postgresql") || kind == PostgresEscapesKind) {
        if (m_server.isEmpty()) {
            m_error =
                QStringLiteral("QV310_TEST_PG is not set: run the tests through scripts/test");
            return;
        }
        ConnectionPtr admin = openAdmin(m_server, &m_error);
        if (!admin)
            return;
        // Twelve hex digits of a random UUID give each test its own name on the shared server, and
        // the name needs no quoting.
        m_pgName = QStringLiteral("qv310_t_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        ErrInfo err;
        if (!admin->execute(QStringLiteral("CREATE DATABASE ") + m_pgName +
                                QStringLiteral(" ENCODING 'UTF8' TEMPLATE template0"),
                            nullptr, &err)) {
            m_error = err.description;
            // Cleared so the destructor does not try to drop a database that was never made.
            m_pgName.clear();
            return;
        }
        // Every session on the database starts with it; nothing is set per session.
        if (kind == PostgresEscapesKind &&
            !admin->execute(QStringLiteral("ALTER DATABASE ") + m_pgName +
                                QStringLiteral(" SET standard_conforming_strings = off"),
                            nullptr, &err)) {
            // m_pgName stays set here, so the destructor still drops the database that was made.
            m_error = err.description;
            return;
        }
        m_connectionString = QStringLiteral("Driver={PostgreSQL Unicode};") + m_server +
                             QStringLiteral(";Database=") + m_pgName + u';';
    } else if (kind == QLatin1String("sqlite")) {
        // An SQLite database lives in its own uniquely named temp folder. The empty main.db is
        // created so the file exists before the first connection.
        m_folder = QDir::temp().filePath(QStringLiteral("qv310-db-") +
                                         QUuid::createUuid().toString(QUuid::Id128).left(12));
        QDir().mkpath(m_folder);
        const QString file = m_folder + QStringLiteral("/main.db");
        QFile(file).open(QIODevice::WriteOnly);
        m_connectionString = QStringLiteral("Driver={SQLite3};Database=") + file + u';';
    } else {
        m_error = QStringLiteral("no such test database kind: ") + kind;
        return;
    }

    // Both kinds end here. The schemas are applied in the given order on a connection of their
    // own, not on MainConnection; the first failure stops the loop and leaves its message in
    // m_error.
    ErrInfo err;
    ConnectionPtr conn = db::Connection::open(m_connectionString, 9, 0, &err);
    if (!conn) {
        m_error = err.description;
        return;
    }
    for (const QString &name : schemas) {
        if (!schema::apply(*conn, name, &m_error))
            return;
    }
}

TestDatabase::~TestDatabase()
{
    // MainConnection is released first, only when it points at this database, so it is not left on
    // a database that is about to be dropped or deleted.
    if (app().MainConnection && app().MainConnection->connectionString() == m_connectionString)
        app().MainConnection.reset();
    if (!m_pgName.isEmpty()) {
        // Failures are ignored here. WITH (FORCE) ends any sessions still open on the database, so
        // they do not block the drop.
        if (ConnectionPtr admin = openAdmin(m_server, nullptr))
            admin->execute(QStringLiteral("DROP DATABASE IF EXISTS ") + m_pgName +
                           QStringLiteral(" WITH (FORCE)"));
    }
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
}

QString TestDatabase::odbcConnectionString() const
{
    // For SQLite only the database file is carried over to the ODBC driver name.
    const auto parts = db::parseConnectionString(m_connectionString);
    if (!isPostgres()) {
        return QStringLiteral("Driver={QV310 SQLite ODBC};Database=") +
               parts.value(QStringLiteral("database")) + u';';
    }
    const auto server = db::parseConnectionString(m_server);
    // For PostgreSQL the server, port, user and password come from the server part, with the
    // test's own database name. Only the password goes through quoteConnectionValue.
    return QStringLiteral("Driver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so;Server=%1;Port=%2;"
                          "Database=%3;Uid=%4;Pwd=%5;")
        .arg(server.value(QStringLiteral("server")), server.value(QStringLiteral("port")), m_pgName,
             server.value(QStringLiteral("uid")),
             db::quoteConnectionValue(QString(), server.value(QStringLiteral("pwd"))));
}

bool TestDatabase::connectMain()
{
    // SetDBType runs only after the connection opened; on failure the kind is left as it was.
    if (!ConnectADO(m_connectionString, app().MainConnection))
        return false;
    SetDBType(app().MainConnection.get(), m_connectionString);
    return true;
}

bool TestDatabase::execute(const QString &sql) const
{
    ErrInfo err;
    // Each call opens its own connection, apart from MainConnection, so it works before
    // connectMain() or without it.
    ConnectionPtr conn = db::Connection::open(m_connectionString, 9, 0, &err);
    return conn && conn->execute(sql, nullptr, &err);
}

PostgresRole::PostgresRole(const QString &password, bool ownDatabase)
{
    if (TestDatabase::postgresServer().isEmpty()) {
        m_error = QStringLiteral("QV310_TEST_PG is not set: run the tests through scripts/test");
        return;
    }
    ConnectionPtr admin = openAdmin(TestDatabase::postgresServer(), &m_error);
    if (!admin)
        return;
    // The role and its database share one id: qv310_r_<id> and qv310_t_<id>.
    const QString id = QUuid::createUuid().toString(QUuid::Id128).left(12);
    const QString name = QStringLiteral("qv310_r_") + id;
    ErrInfo err;
    // A utility statement takes no bound values; the literal is written for the server.
    if (!admin->execute(QStringLiteral("CREATE ROLE ") + name + QStringLiteral(" LOGIN PASSWORD ") +
                            admin->dialect().textLiteral(password),
                        nullptr, &err)) {
        m_error = err.description;
        return;
    }
    // The name is kept only once the role exists. If the database then fails, the destructor still
    // drops the role.
    m_name = name;
    if (ownDatabase) {
        const QString database = QStringLiteral("qv310_t_") + id;
        if (!admin->execute(QStringLiteral("CREATE DATABASE ") + database +
                                QStringLiteral(" OWNER ") + name +
                                QStringLiteral(" ENCODING 'UTF8' TEMPLATE template0"),
                            nullptr, &err)) {
            m_error = err.description;
            return;
        }
        m_database = database;
    }
}

PostgresRole::~PostgresRole()
{
    // With no role made, there is nothing to drop.
    if (m_name.isEmpty())
        return;
    if (app().MainConnection && app().MainConnection->dataSource().endsWith(u'/' + database()))
        app().MainConnection.reset();
    if (ConnectionPtr admin = openAdmin(TestDatabase::postgresServer(), nullptr)) {
        // The database goes before the role, because PostgreSQL does not drop a role that still
        // owns a database.
        if (!m_database.isEmpty())
            admin->execute(QStringLiteral("DROP DATABASE IF EXISTS ") + m_database +
                           QStringLiteral(" WITH (FORCE)"));
        // Sessions of the role would keep it from going.
        admin->execute(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                      "WHERE usename = ?"),
                       {m_name});
        admin->execute(QStringLiteral("DROP ROLE IF EXISTS ") + m_name);
    }
}

QString PostgresRole::serverPart() const
{
    // Only the server and port of QV310_TEST_PG are passed on; its admin user and password are
    // not.
    const auto server = db::parseConnectionString(TestDatabase::postgresServer());
    return QStringLiteral("Server=%1;Port=%2")
        .arg(server.value(QStringLiteral("server")), server.value(QStringLiteral("port")));
}

void addDatabaseKindRows(bool withEscapes)
{
    // One data row per kind, named after the kind.
    QTest::addColumn<QString>("kind");
    // QV310_TEST_KINDS ("postgresql,postgresql-scs-off") keeps a run to some
    // kinds, as the run through the connection pooler does.
    const QStringList only =
        qEnvironmentVariable("QV310_TEST_KINDS").split(u',', Qt::SkipEmptyParts);
    QStringList kinds{QStringLiteral("sqlite"), QStringLiteral("postgresql")};
    if (withEscapes)
        kinds << PostgresEscapesKind;
    // std::as_const keeps the range-for from detaching the list.
    for (const QString &kind : std::as_const(kinds)) {
        if (only.isEmpty() || only.contains(kind))
            QTest::newRow(qPrintable(kind)) << kind;
    }
}
