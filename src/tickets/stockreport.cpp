// StockRangeWalk, plusTicket, minusTicket, makeStockLine, soldCountSql,
// soldNumbersSql, columns: stock ranges and lines of the ticket stock report.

#include "stockreport.h"

#include "db/sqlvalues.h"
#include "tickets/ticketnumbers.h"

namespace stockreport {

namespace {

// prefix + value padded with zeros to width digits; a longer number is
// written in full, a negative one keeps its sign in front.
QString withSequence(const QString &prefix, qint64 value, int width)
{
    // Padding counts digits only: prefix "AB", value 7, width 4 gives "AB0007"; 12345 gives
    // "AB12345"; -1 with width 3 gives "AB-001".
    const QString digits = QString::number(value < 0 ? -value : value);
    return prefix + (value < 0 ? QStringLiteral("-") : QString()) +
           QString(qMax<qsizetype>(0, width - digits.size()), u'0') + digits;
}

// Keeps everything before the last seqLens characters and rewrites the sequence that
// ticketSequence reads, moved by step; on failure out is left untouched.
bool shiftTicket(const QString &ticketNo, int seqLens, int step, QString *out)
{
    if (seqLens < 0 || ticketNo.size() < seqLens)
        return false;
    *out = withSequence(ticketNo.left(ticketNo.size() - seqLens),
                        ticketSequence(ticketNo, seqLens) + step, seqLens);
    return true;
}

} // namespace

// The trailing ';' is dropped before splitting at '|'; ">900" gives width 900 right aligned, and
// an index with no title gets an empty one.
QList<Column> columns()
{
    QString format = tableFormat;
    format.chop(1);
    const QStringList widths = format.split(u'|');
    const QStringList titles = columnTitles.split(u'|');
    QList<Column> out;
    for (qsizetype i = 0; i < widths.size(); ++i) {
        Column c;
        c.rightAligned = widths[i].startsWith(u'>');
        c.width = (c.rightAligned ? widths[i].mid(1) : widths[i]).toInt();
        c.title = titles.value(i);
        out.append(c);
    }
    return out;
}

QString plusTicket(const QString &ticketNo, int seqLens)
{
    QString out;
    // An empty result means seqLens was negative or the number shorter than it.
    return shiftTicket(ticketNo, seqLens, 1, &out) ? out : QString();
}

QString minusTicket(const QString &ticketNo, int seqLens)
{
    QString out;
    return shiftTicket(ticketNo, seqLens, -1, &out) ? out : QString();
}

StockRangeWalk::StockRangeWalk(const QString &first, const QString &last, int seqLens)
    : m_first(first), m_last(last), m_seqLens(seqLens)
{
}

void StockRangeWalk::addRange(const QString &from, const QString &to)
{
    // CR LF goes only between ranges, never before the first.
    if (!m_ranges.isEmpty())
        m_ranges += QStringLiteral("\r\n");
    m_ranges += from + QStringLiteral("->") + to;
}

bool StockRangeWalk::end(const QString &ticketNo, int step, QString *out)
{
    if (shiftTicket(ticketNo, m_seqLens, step, out))
        return true;
    // Setting m_error is what makes failed() true; add and finish test it first, so one failure
    // stops the whole walk.
    m_error = QStringLiteral("票券號碼 %1 短於序號長度 %2").arg(ticketNo).arg(m_seqLens);
    return false;
}

bool StockRangeWalk::add(const QString &sold)
{
    // Numbers after finish are refused as well.
    if (failed() || m_finished)
        return false;
    ++m_seen;
    const qint64 seq = ticketSequence(sold, m_seqLens);
    // First sold number: the part of the batch before it is in stock, e.g. first "A001" and sold
    // "A004" give "A001->A003"; nothing is added when the first number itself was sold.
    if (m_previous.isEmpty()) {
        if (sold != m_first) {
            QString to;
            if (!end(sold, -1, &to))
                return false;
            addRange(m_first, to);
        }
    } else if (seq - m_previousSeq > 1) {
        QString from, to;
        if (!end(m_previous, 1, &from) || !end(sold, -1, &to))
            return false;
        addRange(from, to);
    }
    m_previous = sold;
    m_previousSeq = seq;
    return true;
}

bool StockRangeWalk::finish()
{
    if (failed())
        return false;
    // A second finish changes nothing and reports success.
    if (m_finished)
        return true;
    m_finished = true;
    // No sold number at all: the whole batch is one range from first to last.
    if (m_seen == 0) {
        m_ranges = m_first + QStringLiteral("->") + m_last;
    } else if (m_previous != m_last) {
        QString from;
        if (!end(m_previous, 1, &from))
            return false;
        addRange(from, m_last);
    }
    return true;
}

StockBatch StockBatch::fromListRow(const QStringList &cells)
{
    StockBatch b;
    b.csno = cells.value(1);
    b.storeId = cells.value(2);
    b.tkType = cells.value(3);
    b.tkDscp = cells.value(4);
    b.tkNoB = cells.value(5);
    b.tkNoE = cells.value(6);
    b.tkDate = cells.value(7);
    b.tkValidDate = cells.value(8);
    b.tkCount = cells.value(9);
    return b;
}

QString StockLine::text() const
{
    // Cells are joined by '|' and the line closed with ';'.
    return cells.join(tableSeparators.at(0)) + tableSeparators.at(1);
}

bool makeStockLine(const StockBatch &batch, qint64 sold, const QString &ranges, StockLine *line,
                   QString *error)
{
    bool ok = false;
    // Stock is issued minus sold, with no check; it goes negative when more sold rows are found
    // than were issued.
    const qint64 issued = batch.tkCount.trimmed().toLongLong(&ok);
    if (!ok) {
        if (error)
            *error = QStringLiteral("發行張數不是數字: ") + batch.tkCount;
        return false;
    }
    // Twelve cells, as lineCells says, keeping the count column as the list showed it.
    line->cells = QStringList{batch.csno,
                              batch.storeId,
                              batch.tkType,
                              batch.tkDscp,
                              batch.tkNoB,
                              batch.tkNoE,
                              batch.tkDate,
                              batch.tkValidDate,
                              batch.tkCount,
                              QString::number(sold),
                              QString::number(issued - sold),
                              ranges};
    return true;
}

namespace {

QString conditions(const StockBatch &batch)
{
    // The range test compares TKNO as text between the batch's quoted first and last numbers.
    return QStringLiteral(" where csno = ") + QuotText(batch.csno) +
           QStringLiteral("   and TKNO >= ") + QuotText(batch.tkNoB) +
           QStringLiteral("   and TKNO <= ") + QuotText(batch.tkNoE) +
           QStringLiteral("   and TKType = ") + QuotText(batch.tkType);
}

} // namespace

QString soldCountSql(const StockBatch &batch)
{
    return QStringLiteral(" Select count(*) as TKCountS from tk_i ") + conditions(batch);
}

QString soldNumbersSql(const StockBatch &batch)
{
    return QStringLiteral(" Select tkno from tk_i ") + conditions(batch) +
           QStringLiteral(" order by tkno ");
}

} // namespace stockreport
