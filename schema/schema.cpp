/*
 * Creates tables by running a named SQL script compiled into the program's resources. kindOf picks
 * the script folder from the connection's dialect, and any dialect other than PostgreSQL counts as
 * SQLite. scriptText loads the text, statementsOf splits it into statements, and apply runs them
 * in one transaction, stopping at the first failure.
 */
#include "schema.h"

#include "platform/dbconnection.h"

#include <QFile>

namespace schema {

Kind kindOf(const db::Connection &connection)
{
    return connection.dialect().kind() == db::Dialect::Kind::PostgreSQL ? Kind::PostgreSQL
                                                                        : Kind::SQLite;
}

QStringList statementsOf(const QString &script)
{
    QStringList statements;
    QString current;
    bool inBody = false;
    const QStringList lines = script.split(u'\n');
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        // A comment is dropped only outside a $$ body and only when the whole trimmed line starts
        // with "--". A comment after code on the same line stays in the statement.
        if (!inBody && (line.isEmpty() || line.startsWith(QLatin1String("--"))))
            continue;
        current += raw + u'\n';
        // An odd count of "$$" toggles inBody, so "$$ select 1 $$" on one line leaves it
        // unchanged. Semicolons inside a body do not split.
        if (line.count(QLatin1String("$$")) % 2 == 1)
            inBody = !inBody;
        if (!inBody && line.endsWith(u';')) {
            current = current.trimmed();
            current.chop(1);
            statements.append(current);
            current.clear();
        }
    }
    // Text after the last line-ending ';' becomes a final statement, kept as is.
    if (!current.trimmed().isEmpty())
        statements.append(current.trimmed());
    return statements;
}

QString scriptText(Kind kind, const QString &name)
{
    const QString folder =
        kind == Kind::PostgreSQL ? QStringLiteral("postgresql") : QStringLiteral("sqlite");
    QFile file(QStringLiteral(":/schema/%1/%2.sql").arg(folder, name));
    // A missing script yields an empty string, and apply reports it as "no schema script". An
    // empty file reads the same way.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

bool apply(db::Connection &connection, const QString &name, QString *error)
{
    const QString script = scriptText(kindOf(connection), name);
    if (script.isEmpty()) {
        if (error)
            *error = QStringLiteral("no schema script ") + name;
        return false;
    }
    db::Transaction transaction(connection);
    ErrInfo err;
    if (!transaction.begin(&err)) {
        if (error)
            *error = err.description;
        return false;
    }
    const QStringList statements = statementsOf(script);
    for (const QString &statement : statements) {
        if (!connection.execute(statement, nullptr, &err)) {
            // The message gives the driver's text and then the failing statement.
            if (error)
                *error = err.description + QStringLiteral("\n") + statement;
            return false;
        }
    }
    if (!transaction.commit(&err)) {
        if (error)
            *error = err.description;
        return false;
    }
    return true;
}

} // namespace schema
