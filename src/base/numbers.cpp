// leadingNumber
#include "numbers.h"

#include <limits>

qint64 leadingNumber(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        negative = t[i++] == u'-';
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) {
        const int digit = t[i].unicode() - u'0';
        // This is checked before multiplying, so value*10+digit never exceeds the largest qint64;
        // "9223372036854775808" stops at the largest value.
        if (value > (largest - digit) / 10)
            return negative ? -largest : largest;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}
