#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The rows we write into a worksheet: every cell a shared string (LABELSST),
// grouped in blocks of 32 rows, each block its ROW records, its cells and,
// where the sheet keeps an INDEX, a DBCELL.
namespace xls {

struct PreparedRows
{
    int columns = 0;
    QList<quint32> sstIndex;   // row by row, columns cells a row
    QByteArray wraps;          // 1 where the cell holds a line break
    QList<quint8> lines;       // lines of the tallest cell, per row
    QStringList newStrings;    // strings the table does not hold yet, in index order
    bool anyWrap = false;

    qsizetype rowCount() const { return columns > 0 ? sstIndex.size() / columns : 0; }
};

// Cell texts of the rows, cut or padded to columns cells, as shared strings:
// texts already in known (a text -> index table, which grows) are reused, the
// others get the indices from nextIndex on.
PreparedRows prepareRows(const QList<QStringList> &rows, int columns,
                         QHash<QString, quint32> &known, quint32 nextIndex);

struct CellTableFormat
{
    quint16 plainXf = 15;
    quint16 wrapXf = 15;
    quint16 lineHeight = 255; // twips a line of text
};

// Appends the rows from firstRow on; returns the stream positions of the
// DBCELL records written (none unless withDbcell).
QList<quint32> writeCellTable(QByteArray &out, const PreparedRows &rows, int firstRow,
                              const CellTableFormat &format, bool withDbcell);

// The DIMENSIONS record's data (BIFF8: 32-bit rows).
QByteArray dimensionsData(quint32 firstRow, quint32 lastRowPlus1, quint16 firstCol,
                          quint16 lastColPlus1);

} // namespace xls
