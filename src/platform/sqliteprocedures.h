// db::sqlite::hasProcedure, callProcedure, inTransaction: the suite's stored procedures on SQLite.
#pragma once

#include "errinfo.h"

#include <QSqlDatabase>
#include <QVariantList>
#include <QVariantMap>

// SQLite has no stored procedures, yet the suite calls some on every server
// kind. The SQLite provider answers those calls itself, here.
namespace db::sqlite {

bool hasProcedure(const QString &name);

// Runs the procedure; outputs are keyed by parameter name ("@pNoStr").
bool callProcedure(QSqlDatabase &db, const QString &name, const QVariantList &inputs,
                   QVariantMap &outputs, ErrInfo *err);

// True while the connection is inside a transaction.
bool inTransaction(const QSqlDatabase &db);

} // namespace db::sqlite
