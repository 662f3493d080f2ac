// QuotText, QuotDate, dateAddSep, DBDateSave, DBDateDisp, readDateValue: texts and dates in SQL.
#include "sqlvalues.h"

#include "base/numbers.h"

#include "base/appcontext.h"

#include <QRegularExpression>

namespace {

// Year, month, day in that order, with one kind of separator.
std::optional<QDate> readDayText(const QString &text)
{
    // The backreference \2 forces both separators to match: "2024/05/01" reads, "2024/05-01" does
    // not. One to four year digits are taken literally, so "98/5/1" is the year 98.
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,4})([/\\-.])(\\d{1,2})\\2(\\d{1,2})$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // QDate rejects impossible days such as 2023/02/30, which therefore give nullopt.
    const QDate date(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    if (!date.isValid() || date.year() < 1)
        return std::nullopt;
    return date;
}

bool isValidDayText(const QString &text)
{
    return readDayText(text).has_value();
}

QString two(int n)
{
    // Pads to at least two digits: 5 gives "05"; wider numbers are kept whole.
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString rocYear(int gregorianYear)
{
    // The Gregorian year less 1911, padded to two digits: 2024 gives "113", 1920 gives "09".
    return QStringLiteral("%1").arg(gregorianYear - 1911, 2, 10, QLatin1Char('0'));
}

// A date pattern of the classic kind ("yyyy-mm-dd", "mm" for month) in Qt's terms.
QString qtDatePattern(const QString &pattern)
{
    // "m" becomes the month "M", "Y" and "D" become lower case, and "n" or "N" becomes Qt's minute
    // "m": "YYYY/mm/DD hh:nn" gives "yyyy/MM/dd hh:mm".
    QString out;
    for (QChar c : pattern) {
        if (c == u'm')
            out += u'M';
        else if (c == u'Y' || c == u'D')
            out += c.toLower();
        else if (c == u'n' || c == u'N')
            out += u'm';
        else
            out += c;
    }
    return out;
}

} // namespace

QString QuotText(const QString &value, db::TextQuoting quoting)
{
    // Trims before quoting, so surrounding blanks never reach the literal.
    return db::textLiteral(value.trimmed(), quoting);
}

QString QuotText(const QString &value)
{
    // Uses the application's TextQuote setting, not a connection's dialect.
    return QuotText(value, app().TextQuote);
}

QString QuotText(const QVariant &value)
{
    // A null or invalid value becomes the empty literal '', not NULL.
    if (value.isNull() || !value.isValid())
        return QStringLiteral("''");
    return QuotText(value.toString());
}

QString QuotText(const QString &value, const db::Connection &connection)
{
    return connection.dialect().textLiteral(value.trimmed());
}

QString QuotText(const QVariant &value, const db::Connection &connection)
{
    if (value.isNull() || !value.isValid())
        return QStringLiteral("''");
    return QuotText(value.toString(), connection);
}

std::optional<QDateTime> readDateValue(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    // Date-time and date values are taken directly; a bare date gets midnight.
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.isValid() ? std::optional(dt) : std::nullopt;
    }
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        return d.isValid() ? std::optional(QDateTime(d, QTime(0, 0))) : std::nullopt;
    }
    default:
        break;
    }
    // Numbers and other non-text types are never read as dates.
    if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray)
        return std::nullopt;

    // A date, then optionally blanks or a "T" and H:MM with optional seconds; fractional seconds
    // are matched but dropped: "2024-05-01T13:45:30.5" gives 13:45:30.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\d{1,4}[/\\-.]\\d{1,2}[/\\-.]\\d{1,2})"
                       "(?:[ T]+(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.\\d+)?)?)?\\s*$"));
    const QRegularExpressionMatch m = re.match(value.toString());
    if (!m.hasMatch())
        return std::nullopt;
    const std::optional<QDate> day = readDayText(m.captured(1));
    if (!day)
        return std::nullopt;
    QTime time(0, 0);
    // Without a time part the value stays at midnight; QTime rejects out-of-range hours such as
    // 25:00.
    if (m.capturedLength(2) > 0) {
        time = QTime(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
        if (!time.isValid())
            return std::nullopt;
    }
    return QDateTime(*day, time);
}

QString QuotDate(const QVariant &value)
{
    const std::optional<QDateTime> dt = readDateValue(value);
    if (!dt)
        return QStringLiteral("NULL");
    const QString dateQuote = app().DateQuote;
    // Three forms: TO_DATE with a full time, a quoted ISO text, or anything else as #yyyy/MM/dd
    // HH:mm:ss#.
    if (dateQuote == QLatin1String("TO_DATE")) {
        return QStringLiteral("TO_DATE('") + dt->toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) +
               QStringLiteral("','YYYY/MM/DD HH24:MI:SS')");
    }
    if (dateQuote == QLatin1String("'")) {
        QString text = dt->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // A midnight value is written as the date alone: '2024-05-01'.
        if (text.endsWith(QLatin1String("00:00:00")))
            text.truncate(10);
        return u'\'' + text + u'\'';
    }
    return u'#' + dt->toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) + u'#';
}

QString dateAddSep(const QString &text)
{
    const QString sep = app().DateSep;
    // Text already holding DateSep is returned unchanged; an empty DateSep skips this test.
    if (!sep.isEmpty() && text.contains(sep))
        return text;
    // Six characters split 2/2/2 and eight split 4/2/2: "20240501" with "/" gives "2024/05/01";
    // any other length gives the empty text.
    if (text.size() == 6)
        return text.mid(0, 2) + sep + text.mid(2, 2) + sep + text.mid(4, 2);
    if (text.size() == 8)
        return text.mid(0, 4) + sep + text.mid(4, 2) + sep + text.mid(6, 2);
    return {};
}

QString DBDateSave(const QString &text)
{
    const QString calendar = app().Calendar;
    const QString t = text.trimmed();
    if (calendar == QLatin1String("CC/MM/DD")) {
        if (text.size() != 8)
            return {};
        // The year is the leading number plus 1911: "98/05/01" gives "2009/05/01"; month and day
        // are read at fixed positions.
        const QString candidate = QString::number(int(leadingNumber(t.left(2))) + 1911) + u'/' +
                                  t.mid(3, 2) + u'/' + t.right(2);
        return isValidDayText(candidate) ? candidate : QString();
    }
    if (calendar == QLatin1String("YYYY/MM/DD") || calendar == QLatin1String("yyyy-MM-dd") ||
        calendar == QLatin1String("yyyy-MM-DD") || calendar == QLatin1String("YYYY-MM-DD")) {
        if (text.size() != 10)
            return {};
        // These four formats must be exactly ten characters and are returned with their own
        // separator.
        return isValidDayText(t) ? t : QString();
    }
    // Every other calendar is a two-digit year taken as 20YY: "24/05/01" gives "2024/05/01".
    const QString candidate = QStringLiteral("20") + t;
    return isValidDayText(candidate) ? candidate : QString();
}

QString DBDateDisp(const QVariant &value, const QString &format)
{
    const std::optional<QDateTime> dt = readDateValue(value);
    if (!dt)
        return {};
    const QDate d = dt->date();
    const QString fmt = format.isEmpty() ? app().Calendar : format;
    const QString sep = app().DateSep;
    const QString yyyy = QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
    const QString yy = two(d.year() % 100);
    const QString mm = two(d.month());
    const QString dd = two(d.day());
    // For 2024-05-01, "CCMMDD" gives "1130501" and "YYMMDD" gives "240501".
    if (fmt == QLatin1String("CCMMDD"))
        return rocYear(d.year()) + mm + dd;
    if (fmt == QLatin1String("YYYY/MM"))
        return yyyy + u'/' + mm;
    if (fmt == QLatin1String("YYMMDD"))
        return yy + mm + dd;
    if (fmt == QLatin1String("CC/MM/DD"))
        return rocYear(d.year()) + sep + mm + sep + dd;
    if (fmt == QLatin1String("YYYY/MM/DD"))
        return yyyy + sep + mm + sep + dd;
    if (fmt == QLatin1String("YY/MM/DD"))
        return yy + sep + mm + sep + dd;
    // Any other format goes through qtDatePattern: "yyyy-mm-dd" gives "2024-05-01".
    return d.toString(qtDatePattern(fmt));
}
