// getParamValue, SetParamValue, DelByRNo: parameters and deletion by record number.
#pragma once

#include <QString>

// Store-wide settings in xxPARAM, and deleting one row by its record number.

// True when the parameter exists and its value is not empty. value is left
// unchanged when there is no row.
bool getParamValue(const QString &paramID, QString &value);
bool SetParamValue(const QString &paramID, const QString &value);
// True when exactly one row was deleted.
bool DelByRNo(const QString &tableName, qint64 rno);
