#pragma once

#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

// Creating a suite's tables from the SQL files kept under schema/.
namespace schema {

enum class Kind { SQLite, PostgreSQL };

Kind kindOf(const db::Connection &connection);

// The statements of a script: split at semicolons that end a line, except
// inside $$-quoted function bodies; comment lines dropped.
QStringList statementsOf(const QString &script);

// The script "<kind>/<name>.sql" compiled into the program.
QString scriptText(Kind kind, const QString &name);

// Runs every statement of the script in one transaction.
bool apply(db::Connection &connection, const QString &name, QString *error = nullptr);

} // namespace schema
