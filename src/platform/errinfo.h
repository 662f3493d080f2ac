// ErrInfo, db::notConnected, db::errorOf, db::isLockConflict: the failure a routine traps.
#pragma once

#include <QString>

// The failure a routine traps: a number and a description, written into the
// error record under the routine's label.
struct ErrInfo
{
    int number = 0;
    QString description;
    // The database refused because another connection held a lock; trying
    // again a moment later may succeed.
    bool lockConflict = false;

    bool isSet() const { return number != 0 || !description.isEmpty(); }
};

class QSqlError;

namespace db {
// What a routine records when it finds no open connection to work on.
inline ErrInfo notConnected()
{
    return {91, QStringLiteral("資料庫尚未連線")};
}

// A database failure as the error trap records it; lockConflict as the
// connection's dialect (db::Dialect::errorOf) judged it.
ErrInfo errorOf(const QSqlError &error, bool lockConflict);
// The same where the connection is not at hand: a lock conflict of any kind.
ErrInfo errorOf(const QSqlError &error);

// A refusal because another connection holds a lock, by the signs of any
// database kind: SQLite's "database is locked" (SQLITE_BUSY, SQLITE_LOCKED),
// PostgreSQL's deadlock or lock not available.
bool isLockConflict(const QSqlError &error);
} // namespace db
