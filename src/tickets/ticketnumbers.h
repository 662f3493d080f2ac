// ticketSequence, ticketCount, issueBatchNumber: ticket and batch numbers.
#pragma once

#include <QString>

// Ticket numbers and issue batch numbers, shared by validation, saving and the
// stock report.

// The running sequence of a ticket number: the number written at the start of
// its last seqLens characters (all of it when shorter), 0 when they do not
// start with a digit.
qint64 ticketSequence(const QString &ticketNo, int seqLens);

// Tickets in the range from first to last: sequence(last) - sequence(first) + 1.
// Not positive when the range runs backwards in its sequence part.
qint64 ticketCount(const QString &first, const QString &last, int seqLens);

// The issue batch number CSNO: the day part "YYYYMMDD" followed by "-" and
// three digits below 1000, else by the number with at least four digits.
QString issueBatchNumber(const QString &dayPart, qint64 number);
