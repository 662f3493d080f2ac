// leadingNumber: the number a text starts with, as the suite reads numeric settings and fields.
#pragma once

#include <QString>

// The whole number at the start of the text: blanks before it are skipped, a
// sign may lead, then the digits 0 to 9 as far as they go; 0 when there are
// none. A number beyond 64 bits stops at the largest one.
qint64 leadingNumber(const QString &text);
