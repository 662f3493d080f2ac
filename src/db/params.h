// getParamValue, SetParamValue, DelByRNo, paramReadSQL, paramUpdateSQL, paramInsertSQL,
// delByRNoSQL: parameters and deletion by record number.
#pragma once

#include "platform/errinfo.h"

#include <QString>

namespace db {
class Connection;
}

// Store-wide settings in xxPARAM, and deleting one row by its record number.

// True when the parameter exists and its value is not empty. value is left
// unchanged when there is no row.
bool getParamValue(const QString &paramID, QString &value);
bool SetParamValue(const QString &paramID, const QString &value);
// True when exactly one row was deleted.
bool DelByRNo(const QString &tableName, qint64 rno);
// The same without the error trap: a failure comes back in err, for a caller
// inside a transaction, which must not show a box while it holds the lock.
bool DelByRNo(const QString &tableName, qint64 rno, ErrInfo &err);
// The same on a given connection.
bool DelByRNo(db::Connection &connection, const QString &tableName, qint64 rno, ErrInfo &err);

// The statements of the routines above. The look-up follows MainConnection's
// DatabaseKind (PG_SQL compares the id upper-cased); the writes take their
// literals and the server's time from the connection's dialect.
QString paramReadSQL(const QString &paramID);
QString paramUpdateSQL(const db::Connection &connection, const QString &paramID,
                       const QString &value);
QString paramInsertSQL(const db::Connection &connection, const QString &paramID,
                       const QString &value);
QString delByRNoSQL(const QString &tableName, qint64 rno);
