// IniGetString: one value of an INI file.
#pragma once

#include <QString>

// Reads one value of an INI file by the classic profile-string rules: section
// and key compare without case, blanks around key and value are dropped, a
// value in matching quotes loses them, and at most 255 characters come back.
// A missing file, section or key, or any failure, gives the empty text.
QString IniGetString(const QString &file, const QString &section, const QString &key);
