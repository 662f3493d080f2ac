// getParamValue, SetParamValue, DelByRNo: parameters and deletion by record number.
#pragma once

#include "platform/errinfo.h"

#include <QString>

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
