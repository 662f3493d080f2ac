// ErrInfo, db::errorOf: the failure a routine traps.
#pragma once

#include <QString>

// The failure a routine traps: a number and a description, written into the
// error record under the routine's label.
struct ErrInfo
{
    int number = 0;
    QString description;

    bool isSet() const { return number != 0 || !description.isEmpty(); }
};

class QSqlError;

namespace db {
// A database failure as the error trap records it.
ErrInfo errorOf(const QSqlError &error);
} // namespace db
