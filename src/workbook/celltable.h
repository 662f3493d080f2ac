// xls::StringIndex, prepareRows, layoutCellTable, writeCellBlocks, dimensionsData: the cells of a
// worksheet.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <limits>
#include <span>

// The rows we write into a worksheet: every cell a shared string (LABELSST),
// grouped in blocks of 32 rows, each block its ROW records, its cells and,
// where the sheet keeps an INDEX, a DBCELL.
namespace xls {

// Texts of the shared-string table found by text: open addressing on a hash
// kept beside each slot, as a workbook export looks up every cell it writes.
class StringIndex
{
public:
    void reserve(qsizetype count);
    // Room for about count texts without growing the slot table.
    void reserveSlots(qsizetype count);
    // The table index of the text, or -1.
    qint64 find(QStringView text, quint32 hash) const;
    void insert(const QString &text, quint32 index, quint32 hash);
    // Brings the text's first slot into the cache ahead of find().
    void prefetch(quint32 hash) const
    {
#if defined(__GNUC__)
        if (!m_slots.isEmpty())
            __builtin_prefetch(m_slots.constData() + (hash & (m_slots.size() - 1)));
#else
        Q_UNUSED(hash);
#endif
    }

    static quint32 hashOf(QStringView text);
    // Every text inserted, in order.
    const QList<QString> &texts() const
    {
        return m_texts;
    }

private:
    struct Slot
    {
        quint32 hash = 0;
        quint32 entry = 0; // entry number + 1; 0 for an empty slot
    };
    void grow(qsizetype capacity);

    QList<Slot> m_slots;
    QList<QString> m_texts;
    QList<quint32> m_indices;
};

struct PreparedRows
{
    int columns = 0;
    QList<quint32> sstIndex; // row by row, columns cells a row
    QByteArray wraps;        // 1 where the cell holds a line break
    QList<quint8> lines;     // lines of the tallest cell, per row
    QList<quint16> widths;   // widest line per column, in digit widths
    // Strings the table does not hold yet, in index order; they live in the
    // StringIndex the rows were prepared with.
    std::span<const QString> newStrings;
    QByteArray newWide; // 1 where a new string needs 16-bit characters
    bool anyWrap = false;

    qsizetype rowCount() const { return columns > 0 ? sstIndex.size() / columns : 0; }
};

// Cell texts of the rows, cut or padded to columns cells, as shared strings:
// texts already in known (which grows) are reused, the others get the
// indices from nextIndex on.
PreparedRows prepareRows(const QList<QStringList> &rows, int columns, StringIndex &known,
                         quint32 nextIndex);

struct CellTableFormat
{
    quint16 plainXf = 15;
    quint16 wrapXf = 15;
    quint16 lineHeight = 255; // twips a line of text
};

// Where the cell table's parts fall when it starts at stream position start:
// the first row of each block, each block's DBCELL (when written), its end.
struct CellTableLayout
{
    QList<qsizetype> blockStarts;
    QList<quint32> dbcells;
    qint64 end = 0;
};
CellTableLayout layoutCellTable(const PreparedRows &rows, int firstRow, bool withDbcell,
                                qint64 start);

// Appends the blocks of rows [from, to) of the prepared rows, which are the
// sheet's rows from firstRow on; from is the first row of a block.
void writeCellBlocks(QByteArray &out, const PreparedRows &rows, int firstRow,
                     const CellTableFormat &format, bool withDbcell, qsizetype from = 0,
                     qsizetype to = std::numeric_limits<qsizetype>::max());

// The DIMENSIONS record's data (BIFF8: 32-bit rows).
QByteArray dimensionsData(quint32 firstRow, quint32 lastRowPlus1, quint16 firstCol,
                          quint16 lastColPlus1);

} // namespace xls
