// ticketSequence, ticketCount, seqLensSetting, issueBatchNumber: ticket and batch numbers.
#pragma once

#include <QString>

// Ticket numbers and issue batch numbers, shared by validation, saving and the
// stock report.

// The longest running sequence the ticket arithmetic takes: with 18 digits
// every sequence, count and neighbouring number stays within 64 bits.
constexpr int MaxSeqLens = 18;

// The running sequence of a ticket number: the number written at the start of
// its last seqLens characters (all of it when shorter), 0 when they do not
// start with a digit. A seqLens above MaxSeqLens counts as MaxSeqLens.
qint64 ticketSequence(const QString &ticketNo, int seqLens);

// Tickets in the range from first to last: sequence(last) - sequence(first) + 1.
// Not positive when the range runs backwards in its sequence part.
qint64 ticketCount(const QString &first, const QString &last, int seqLens);

// SeqLens from the text of the parameter TKSeqLens: its leading number, 5
// when that is 0. A number above MaxSeqLens is bounded to it, a negative one
// gives 5; refusal then says so, for the caller to show.
struct SeqLensSetting
{
    int seqLens = 5;
    QString refusal;
};
SeqLensSetting seqLensSetting(const QString &parameter);

// The issue batch number CSNO: the day part "YYYYMMDD" followed by "-" and
// three digits below 1000, else by the number with at least four digits.
QString issueBatchNumber(const QString &dayPart, qint64 number);
