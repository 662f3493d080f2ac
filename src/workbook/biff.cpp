// xls::biff record helpers, shortUnicodeString, fitsCompressed, clampCellText: BIFF8 records.
#include "biff.h"

namespace xls::biff {

bool fitsCompressed(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}

QByteArray shortUnicodeString(QStringView text)
{
    // The length is stored in one byte, so names are cut to 255 UTF-16 units.
    const QStringView name = text.left(255);
    const bool wide = !fitsCompressed(name);
    QByteArray out;
    out.reserve(2 + name.size() * 2);
    out.append(char(name.size()));
    // The option byte is 1 for two bytes per character and 0 for the compressed form.
    out.append(char(wide ? 1 : 0));
    for (QChar c : name) {
        out.append(char(c.unicode() & 0xFF));
        if (wide)
            out.append(char(c.unicode() >> 8));
    }
    return out;
}

QString clampCellText(const QString &text)
{
    if (text.size() <= MaxCellChars)
        return text;
    qsizetype n = MaxCellChars;
    // Drops a high surrogate whose low half would be cut off. The result is then 32766 units.
    if (text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

} // namespace xls::biff
