// getXXNo, getNoNext, getNoMDB, runningNumberText: running numbers.
#pragma once

#include <QString>

// Running numbers: the next number of a counter, one per series and key,
// drawn the way the database kind provides (a stored procedure, the
// PostgreSQL function getnonext, or the counter table xxNO itself).

bool getXXNo(const QString &series, const QString &key, qint64 &number, QString &numberText);

// The stored-procedure method.
bool getNoNext(const QString &series, const QString &key, QString &numberText,
               qint64 *number = nullptr);

// The table method: reads and advances the xxNO row under a row lock.
bool getNoMDB(const QString &series, const QString &key, qint64 &number,
              QString *numberText = nullptr);

// The number text of the table method: key + "-001" .. "-999", then key + "1000".
QString runningNumberText(const QString &key, qint64 number);
