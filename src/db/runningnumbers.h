// getXXNo, getNoNext, getNoMDB, runningNumberText: running numbers.
#pragma once

#include "platform/errinfo.h"

#include <QString>

// Running numbers: the next number of a counter, one per series and key,
// drawn the way the database kind provides (a stored procedure, the
// PostgreSQL function getnonext, or the counter table xxNO itself).

// failure, when given, receives why no number was drawn (empty when the
// method ran and gave none); its lockConflict tells that another workstation
// held the counter past the wait, so the same draw may work a moment later.
bool getXXNo(const QString &series, const QString &key, qint64 &number, QString &numberText,
             ErrInfo *failure = nullptr);

// The stored-procedure method.
bool getNoNext(const QString &series, const QString &key, QString &numberText,
               qint64 *number = nullptr, ErrInfo *failure = nullptr);

// The table method: reads and advances the xxNO row under a row lock.
bool getNoMDB(const QString &series, const QString &key, qint64 &number,
              QString *numberText = nullptr, ErrInfo *failure = nullptr);

// The number text of the table method: key + "-001" .. "-999", then key + "1000".
QString runningNumberText(const QString &key, qint64 number);
