// suite::setUpHeadOffice, headOfficeGrants
#include "headoffice.h"

#include "platform/dbconnection.h"
#include "platform/dialect.h"
#include "schema.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace suite {

namespace {

// Names keep their letter case: workstations log in as "YUMM", not "yumm".
QString identifier(const QString &name)
{
    QString inner = name;
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

const QString numberFunction = QStringLiteral("getnonext(VARCHAR, VARCHAR)");

} // namespace

QStringList headOfficeGrants(const QString &role, const QString &database, const QString &schema)
{
    const QString r = identifier(role);
    const QString s = identifier(schema);
    return {
        // Nobody but the granted roles connects, and nobody makes tables or
        // temporary tables here.
        QStringLiteral("REVOKE ALL ON DATABASE ") + identifier(database) +
            QStringLiteral(" FROM PUBLIC"),
        QStringLiteral("GRANT CONNECT ON DATABASE ") + identifier(database) +
            QStringLiteral(" TO ") + r,
        QStringLiteral("REVOKE CREATE ON SCHEMA ") + s + QStringLiteral(" FROM PUBLIC"),
        QStringLiteral("REVOKE ALL ON SCHEMA ") + s + QStringLiteral(" FROM ") + r,
        QStringLiteral("GRANT USAGE ON SCHEMA ") + s + QStringLiteral(" TO ") + r,
        // What an earlier set-up or someone else granted goes first.
        QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA ") + s + QStringLiteral(" FROM ") + r,
        QStringLiteral("REVOKE ALL ON ALL SEQUENCES IN SCHEMA ") + s + QStringLiteral(" FROM ") + r,
        QStringLiteral("REVOKE ALL ON ALL FUNCTIONS IN SCHEMA ") + s + QStringLiteral(" FROM ") + r,
        // The screen's lists, look-up, usage detail and stock report read;
        // its pickers and type check read the code and store lists.
        QStringLiteral("GRANT SELECT ON TK_H, TK_I, xxCODE, store TO ") + r,
        QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON TK_C TO ") + r,
        QStringLiteral("GRANT USAGE ON SEQUENCE tk_c_rno_seq TO ") + r,
        // The action log is appended to, never read or changed.
        QStringLiteral("GRANT INSERT ON xxAPLOG TO ") + r,
        QStringLiteral("GRANT USAGE ON SEQUENCE xxaplog_rno_seq TO ") + r,
        // Numbers are drawn only through the function, which runs with its
        // owner's rights: the role cannot set a counter itself.
        QStringLiteral("ALTER FUNCTION ") + numberFunction +
            QStringLiteral(" SECURITY DEFINER SET search_path = ") + s +
            QStringLiteral(", pg_temp"),
        QStringLiteral("REVOKE ALL ON FUNCTION ") + numberFunction + QStringLiteral(" FROM PUBLIC"),
        QStringLiteral("GRANT EXECUTE ON FUNCTION ") + numberFunction + QStringLiteral(" TO ") + r,
    };
}

bool setUpHeadOffice(const HeadOfficeOptions &options, QString *error)
{
    static const QRegularExpression roleName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    if (!roleName.match(options.role).hasMatch()) {
        *error = QStringLiteral("the role name must be letters, digits and _: ") + options.role;
        return false;
    }
    if (options.rolePassword.isEmpty()) {
        *error = QStringLiteral("no password for the role ") + options.role;
        return false;
    }
    const QMap<QString, QString> pg = db::parseConnectionString(options.postgres);
    const QString password = pg.value(
        QStringLiteral("pwd"), pg.value(QStringLiteral("password"), options.postgresPassword));
    const QString cs =
        QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;Uid=%4;")
            .arg(pg.value(QStringLiteral("server")),
                 pg.value(QStringLiteral("port"), QStringLiteral("5432")),
                 pg.value(QStringLiteral("database")), pg.value(QStringLiteral("uid")));
    ErrInfo err;
    ConnectionPtr conn = db::Connection::open(
        cs + QStringLiteral("Pwd=") + db::quoteConnectionValue(cs, password) + u';', 9, 0, &err);
    if (!conn) {
        *error = err.description;
        return false;
    }
    if (schema::kindOf(*conn) != schema::Kind::PostgreSQL) {
        *error = QStringLiteral("the head office's database must be on PostgreSQL");
        return false;
    }
    if (!schema::apply(*conn, QStringLiteral("system"), error) ||
        !schema::apply(*conn, QStringLiteral("tickets"), error))
        return false;

    db::Transaction transaction(*conn);
    if (!transaction.begin(&err)) {
        *error = err.description;
        return false;
    }
    QSqlQuery q;
    if (!conn->select(QStringLiteral("SELECT current_database(), current_schema(), "
                                     "(SELECT count(*) FROM pg_roles WHERE rolname = ?)"),
                      {options.role}, q, &err) ||
        !q.next()) {
        *error = err.description;
        return false;
    }
    const QString database = q.value(0).toString();
    const QString schemaName = q.value(1).toString();
    const bool exists = q.value(2).toInt() > 0;
    q = QSqlQuery();
    // A utility statement takes no bound values; the literal is written for
    // the server. The role can log in and nothing more.
    QStringList statements{
        (exists ? QStringLiteral("ALTER ROLE ") : QStringLiteral("CREATE ROLE ")) +
        identifier(options.role) +
        QStringLiteral(" WITH LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION "
                       "NOBYPASSRLS INHERIT PASSWORD ") +
        conn->dialect().textLiteral(options.rolePassword)};
    statements += headOfficeGrants(options.role, database, schemaName);
    for (const QString &sql : std::as_const(statements)) {
        if (!conn->execute(sql, nullptr, &err)) {
            // The password stays out of the message.
            *error = err.description;
            return false;
        }
    }
    if (!transaction.commit(&err)) {
        *error = err.description;
        return false;
    }
    return true;
}

} // namespace suite
