// ExportLines: reset, append, rowCount, row.
#include "exportlines.h"

#include <cstring>

namespace {

// A row as its cells' lengths, then their UTF-16 texts, read back by this
// same program only, while it runs.
QByteArray encode(const QStringList &cells, int columns)
{
    // Cells past the column count are dropped: with 3 columns a five-cell row keeps its first
    // three.
    const qsizetype count = qMin<qsizetype>(cells.size(), columns);
    QByteArray bytes;
    qint32 n = qint32(count);
    // Integers are copied as raw memory in the machine's byte order.
    bytes.append(reinterpret_cast<const char *>(&n), sizeof n);
    for (qsizetype i = 0; i < count; ++i) {
        const qint32 length = qint32(cells[i].size());
        bytes.append(reinterpret_cast<const char *>(&length), sizeof length);
    }
    for (qsizetype i = 0; i < count; ++i)
        bytes.append(reinterpret_cast<const char *>(cells[i].constData()),
                     cells[i].size() * qsizetype(sizeof(QChar)));
    return bytes;
}

QStringList decode(const QByteArray &bytes)
{
    QStringList cells;
    qint32 count = 0;
    if (bytes.size() < qsizetype(sizeof count))
        return cells;
    std::memcpy(&count, bytes.constData(), sizeof count);
    // Offset of the first cell's text: the count, then one length per cell. For the row "ab","c",
    // count 2 and lengths 2 and 1 take 12 bytes, then 3 characters take 6, 18 in all.
    qsizetype at = sizeof count + qsizetype(count) * qsizetype(sizeof(qint32));
    // A negative count, or a header longer than the bytes, gives an empty row.
    if (count < 0 || at > bytes.size())
        return cells;
    for (qint32 i = 0; i < count; ++i) {
        qint32 length = 0;
        std::memcpy(&length, bytes.constData() + sizeof count + i * sizeof length, sizeof length);
        const qsizetype size = qsizetype(qMax(0, length)) * qsizetype(sizeof(QChar));
        // A text running past the end stops decoding; the cells read so far are kept.
        if (size > bytes.size() - at)
            break;
        QString cell(qMax(0, length), Qt::Uninitialized);
        std::memcpy(cell.data(), bytes.constData() + at, size_t(size));
        cells.append(cell);
        at += size;
    }
    return cells;
}

} // namespace

void ExportLines::reset(int columns)
{
    // A negative column count is taken as zero.
    m_columns = qMax(0, columns);
    m_store.clear();
    m_records.clear();
}

void ExportLines::append(const QStringList &cells)
{
    // The store's record handle goes into m_records, and its position there is the row index.
    m_records.append(m_store.append(encode(cells, m_columns)));
}

QStringList ExportLines::row(qsizetype index) const
{
    QStringList cells;
    // An index out of range yields a row made only of padding.
    if (index >= 0 && index < m_records.size())
        cells = decode(m_store.read(m_records.at(index)));
    // Short rows are padded with empty texts up to the column count.
    while (cells.size() < m_columns)
        cells.append(QString());
    return cells;
}
