// getParamValue, SetParamValue, ParamPrefetch, DelByRNo, paramReadSQL, paramPrefetchSQL,
// paramUpdateSQL, paramInsertSQL, delByRNoSQL: parameters and deletion by record number.
#pragma once

#include "platform/errinfo.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace db {
class Connection;
}

// Store-wide settings in xxPARAM, and deleting one row by its record number.

// True when the parameter exists and its value is not empty. value is left
// unchanged when there is no row.
bool getParamValue(const QString &paramID, QString &value);
bool SetParamValue(const QString &paramID, const QString &value);

// While one lives, getParamValue on the same thread answers the listed
// parameters from one statement that read them all when it was made: start-up
// reads some sixty, each otherwise a round trip to the server. The statement
// compares as getParamValue's does, so the answers are the same. SetParamValue
// drops the one it writes, which is then read again. Should the statement
// fail, each parameter is read on its own as without it.
class ParamPrefetch
{
public:
    explicit ParamPrefetch(const QStringList &paramIDs);
    ~ParamPrefetch();
    ParamPrefetch(const ParamPrefetch &) = delete;
    ParamPrefetch &operator=(const ParamPrefetch &) = delete;

    // The answer for paramID: null when it was not read here; an empty
    // optional when it has no row; its value otherwise.
    const std::optional<QString> *answer(const QString &paramID) const;
    void forget(const QString &paramID);

private:
    // Every listed id once read; no value where there is no row.
    QHash<QString, std::optional<QString>> m_values;
    ParamPrefetch *m_outer;
};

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
// One statement giving, for each id found, a row of the id as asked
// (ParamKey) and its ParamValue, compared as in paramReadSQL.
QString paramPrefetchSQL(const QStringList &paramIDs);
QString paramUpdateSQL(const db::Connection &connection, const QString &paramID,
                       const QString &value);
QString paramInsertSQL(const db::Connection &connection, const QString &paramID,
                       const QString &value);
QString delByRNoSQL(const QString &tableName, qint64 rno);
