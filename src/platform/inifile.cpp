// IniGetString: one value of an INI file.
#include "inifile.h"

#include "textfile.h"

#include <QFile>
#include <QStringList>

QString IniGetString(const QString &file, const QString &section, const QString &key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = platform::decodeSystemText(f.readAll());
    // A byte-order mark left after decoding is dropped, so a first line that opens a section still
    // starts with [.
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);

    bool inSection = false;
    const QStringList lines = text.split(u'\n');
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // A header with no ] takes the rest of the line as its name.
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            // Each header sets the flag again, so another section ends the match and a repeated
            // section name matches once more.
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection || line.startsWith(u';'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // The first line whose key matches, in any section of that name, gives the value.
        if (eq < 0 || line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        QString value = line.mid(eq + 1).trimmed();
        // Quotes are removed only when both ends carry the same one: "a" gives a, while "a' stays
        // as it is.
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        // Anything after an embedded NUL character is dropped.
        const qsizetype nul = value.indexOf(QChar(0));
        if (nul >= 0)
            value.truncate(nul);
        return value.left(255);
    }
    return {};
}
