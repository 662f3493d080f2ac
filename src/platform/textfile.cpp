// decodeSystemText, encodeSystemText, appendTextFile: text files in the system code page.
#include "textfile.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace platform {

QString decodeSystemText(const QByteArray &bytes)
{
    // Uses the locale's encoding; bytes that do not decode come out as replacement characters
    // rather than an error.
    QStringDecoder decoder(QStringConverter::System);
    return decoder.decode(bytes);
}

QByteArray encodeSystemText(const QString &text)
{
    QStringEncoder encoder(QStringConverter::System);
    return encoder.encode(text);
}

bool appendTextFile(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = encodeSystemText(text);
    // A short write makes the call fail, but the bytes already appended stay in the file.
    const bool ok = file.write(bytes) == bytes.size();
    file.close();
    return ok;
}

} // namespace platform
