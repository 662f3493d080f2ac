// decodeSystemText, encodeSystemText, appendTextFile: text files in the system code page.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Text files shared with the rest of the suite (settings, logs) are in the
// system's code page; on the Linux machines that is UTF-8.
QString decodeSystemText(const QByteArray &bytes);
QByteArray encodeSystemText(const QString &text);

// Appends the text at the end of the file, creating it when missing. Opens and
// closes the file for every call, so nothing stays open between records.
bool appendTextFile(const QString &path, const QString &text);

} // namespace platform
