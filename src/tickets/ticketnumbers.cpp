// ticketSequence, ticketCount, seqLensSetting, issueBatchNumber: ticket and batch numbers.
#include "ticketnumbers.h"

qint64 ticketSequence(const QString &ticketNo, int seqLens)
{
    // A view, not a copy: reports call this for every sold ticket.
    const QStringView all(ticketNo);
    // Bounding seqLens to MaxSeqLens keeps the digits read below 10^18, so the value always fits
    // in qint64.
    seqLens = qMin(seqLens, MaxSeqLens);
    // A seqLens of 0 or less reads nothing and gives 0. For "AB0012345" with seqLens 5 the tail is
    // "12345" and the result is 12345. A ticket shorter than seqLens, such as "123", is read
    // whole.
    const QStringView tail = seqLens <= 0           ? QStringView()
                             : all.size() > seqLens ? all.last(seqLens)
                                                    : all;
    qint64 value = 0;
    for (QChar c : tail) {
        // Only the leading digits of the tail count. A tail of "12A45" gives 12, and a tail that
        // starts with a letter gives 0.
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

qint64 ticketCount(const QString &first, const QString &last, int seqLens)
{
    // With seqLens 5, first "X00010" and last "X00019" give 19 - 10 + 1 = 10. The prefixes are
    // never compared, so ranges whose prefixes differ are still counted by their sequences alone.
    return ticketSequence(last, seqLens) - ticketSequence(first, seqLens) + 1;
}

SeqLensSetting seqLensSetting(const QString &parameter)
{
    // The leading number as the suite reads numeric settings: blanks, a sign,
    // digits; anything else ends it.
    const QString text = parameter.trimmed();
    qsizetype i = 0;
    // The sign is noted before it is skipped, so "-3" reads as 3 with negative set.
    const bool negative = i < text.size() && text[i] == u'-';
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = qMin<qint64>(value * 10 + (text[i].unicode() - u'0'), MaxSeqLens + 1);

    SeqLensSetting setting;
    // No digits at all ("", "abc") and zero ("0", "-0") all keep the default 5, with no refusal.
    if (value == 0)
        return setting;
    // A negative number leaves seqLens at its default of 5.
    if (negative) {
        setting.refusal = QStringLiteral("參數 TKSeqLens=%1 不可小於 0, 票號序號長度以 5 計")
                              .arg(parameter.trimmed());
        return setting;
    }
    if (value > MaxSeqLens) {
        setting.seqLens = MaxSeqLens;
        setting.refusal = QStringLiteral("參數 TKSeqLens=%1 超過上限 %2, 票號序號長度以 %2 計")
                              .arg(parameter.trimmed())
                              .arg(MaxSeqLens);
        return setting;
    }
    setting.seqLens = int(value);
    return setting;
}

QString issueBatchNumber(const QString &dayPart, qint64 number)
{
    // The dash form is used only below 1000: 7 gives "-007" and 999 gives "-999", while 1000 gives
    // "1000" and 12345 gives "12345", with no dash.
    if (number < 1000)
        return dayPart + QStringLiteral("-%1").arg(number, 3, 10, QLatin1Char('0'));
    return dayPart + QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}
