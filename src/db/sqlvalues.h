// QuotText, QuotDate, dateAddSep, DBDateSave, DBDateDisp, readDateValue: texts and dates in SQL.
#pragma once

#include "platform/dbconnection.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

// Writing texts and dates into SQL, and moving dates between the user's format
// (Calendar and DateSep of the settings, possibly the Republic of China
// calendar) and the database's Gregorian dates.

// The value as an SQL text literal: apostrophes doubled, outer blanks dropped,
// in the form MainConnection's server reads (TextQuote; on PostgreSQL E'...'
// with backslashes doubled too, whatever the server's settings).
QString QuotText(const QString &value);
QString QuotText(const QVariant &value);
// The same for a statement that runs on another connection.
QString QuotText(const QString &value, const db::Connection &connection);
QString QuotText(const QVariant &value, const db::Connection &connection);
// The same in a given form.
QString QuotText(const QString &value, db::TextQuoting quoting);

// The value as a date-time literal for the current database kind, or "NULL".
QString QuotDate(const QVariant &value);

// Inserts DateSep into a date typed without separators ("980501" -> "98/05/01").
QString dateAddSep(const QString &text);

// A user-interface date as a Gregorian date text for the database, or the
// empty text when it is not a valid date in the current format.
QString DBDateSave(const QString &text);

// A database date as its user-interface text; the format defaults to Calendar.
QString DBDateDisp(const QVariant &value, const QString &format = {});

// A date value, or a text that reads as one (year, month, day order with an
// optional time of day).
std::optional<QDateTime> readDateValue(const QVariant &value);
