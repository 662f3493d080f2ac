// ticketSequence, ticketCount, issueBatchNumber: ticket and batch numbers.
#include "ticketnumbers.h"

qint64 ticketSequence(const QString &ticketNo, int seqLens)
{
    // A view, not a copy: reports call this for every sold ticket.
    const QStringView all(ticketNo);
    const QStringView tail = seqLens <= 0           ? QStringView()
                             : all.size() > seqLens ? all.last(seqLens)
                                                    : all;
    qint64 value = 0;
    for (QChar c : tail) {
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

qint64 ticketCount(const QString &first, const QString &last, int seqLens)
{
    return ticketSequence(last, seqLens) - ticketSequence(first, seqLens) + 1;
}

QString issueBatchNumber(const QString &dayPart, qint64 number)
{
    if (number < 1000)
        return dayPart + QStringLiteral("-%1").arg(number, 3, 10, QLatin1Char('0'));
    return dayPart + QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}
