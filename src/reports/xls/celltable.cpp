/*
 * Turns export rows into worksheet cell records in two passes. prepareRows maps each cell text to
 * a shared-string index, reusing the caller's text table and listing texts new to it, and notes
 * which cells break lines and how many lines each row's tallest cell has. writeCellTable then
 * emits blocks of ROW records followed by LABELSST cells, sizing rows from those line counts, and
 * an optional DBCELL per block whose positions go back to the caller.
 */
#include "celltable.h"

#include "biff.h"

namespace xls {

using namespace xls::biff;

namespace {

// Lines a text shows with wrapping on: CR LF, LF and a lone CR each break.
int lineCount(const QString &text)
{
    // A text with no break counts one line; "a\r\nb" counts two because a CR right before LF is
    // skipped, and "a\rb\nc" counts three.
    int lines = 1;
    const qsizetype n = text.size();
    const QChar *p = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == u'\n' || (p[i] == u'\r' && (i + 1 >= n || p[i + 1] != u'\n')))
            ++lines;
    }
    return lines;
}

constexpr quint16 MaxRowHeight = 8190; // 409.5 points

} // namespace

PreparedRows prepareRows(const QList<QStringList> &rows, int columns,
                         QHash<QString, quint32> &known, quint32 nextIndex)
{
    PreparedRows out;
    out.columns = qMax(columns, 0);
    // With no columns every list stays empty, rowCount() answers 0 and known is left untouched.
    if (out.columns == 0)
        return out;
    out.sstIndex.reserve(rows.size() * out.columns);
    out.wraps.reserve(rows.size() * out.columns);
    out.lines.reserve(rows.size());
    const QString empty;
    for (const QStringList &row : rows) {
        int tallest = 1;
        for (int c = 0; c < out.columns; ++c) {
            // Missing cells pad with the empty string, which is looked up and indexed like any
            // other text.
            const QString text = clampCellText(c < row.size() ? row.at(c) : empty);
            auto it = known.constFind(text);
            quint32 index;
            if (it != known.constEnd()) {
                index = it.value();
            } else {
                // New texts take consecutive indices in the order met, so newStrings.at(i) has
                // index nextIndex + i, and a repeat later in the same call reuses it.
                index = nextIndex++;
                known.insert(text, index);
                out.newStrings.append(text);
            }
            out.sstIndex.append(index);
            const int lines = lineCount(text);
            out.wraps.append(char(lines > 1 ? 1 : 0));
            out.anyWrap = out.anyWrap || lines > 1;
            tallest = qMax(tallest, lines);
        }
        // Capped at 255 to fit the quint8 it is kept in.
        out.lines.append(quint8(qMin(tallest, 255)));
    }
    return out;
}

QList<quint32> writeCellTable(QByteArray &out, const PreparedRows &rows, int firstRow,
                              const CellTableFormat &format, bool withDbcell)
{
    QList<quint32> dbcells;
    const qsizetype count = rows.rowCount();
    const int columns = rows.columns;
    constexpr int rowRecordSize = 20;
    constexpr int cellRecordSize = 14;
    qsizetype r = 0;
    while (r < count) {
        // Blocks end on multiples of 32 rows, as Excel lays them out.
        const int absolute = firstRow + int(r);
        // Blocks run only to the next multiple of 32: with firstRow 30 and 100 rows they hold 2
        // (rows 30 and 31), then 32, 32, 32 and 2.
        const qsizetype inBlock =
            qMin<qsizetype>(RowsPerBlock - absolute % RowsPerBlock, count - r);
        const qsizetype blockStart = out.size();
        out.reserve(out.size() + inBlock * (rowRecordSize + columns * cellRecordSize) + 80);
        for (qsizetype k = 0; k < inBlock; ++k) {
            const int lines = rows.lines.at(r + k);
            const quint16 height =
                quint16(qMin<int>(MaxRowHeight, int(format.lineHeight) * lines));
            char rec[rowRecordSize];
            put16(rec, ROW);
            put16(rec + 2, 16);
            put16(rec + 4, quint16(absolute + k));
            put16(rec + 6, 0);
            put16(rec + 8, quint16(columns));
            put16(rec + 10, height);
            put16(rec + 12, 0);
            put16(rec + 14, 0);
            // Reserved bit 8 is always set; a taller row keeps its own height.
            put16(rec + 16, quint16(0x0100 | (lines > 1 ? 0x0040 : 0)));
            put16(rec + 18, 0x000F);
            out.append(rec, rowRecordSize);
        }
        for (qsizetype k = 0; k < inBlock; ++k) {
            const qsizetype base = (r + k) * columns;
            const qsizetype at = out.size();
            // Each row's cells are sized once and written in place, fourteen bytes each.
            out.resize(at + qsizetype(columns) * cellRecordSize);
            char *p = out.data() + at;
            for (int c = 0; c < columns; ++c, p += cellRecordSize) {
                put16(p, LABELSST);
                put16(p + 2, 10);
                put16(p + 4, quint16(absolute + k));
                put16(p + 6, quint16(c));
                put16(p + 8, rows.wraps.at(base + c) ? format.wrapXf : format.plainXf);
                put32(p + 10, rows.sstIndex.at(base + c));
            }
        }
        if (withDbcell) {
            const qsizetype dbcell = out.size();
            dbcells.append(quint32(dbcell));
            append16(out, DBCELL);
            append16(out, quint16(4 + 2 * inBlock));
            // The DBCELL's first field is its distance back to the block's first ROW record.
            append32(out, quint32(dbcell - blockStart));
            // The first row's cells follow all the block's ROW records; the
            // others follow the previous row's cells.
            const qsizetype cellsOfRow = qsizetype(columns) * cellRecordSize;
            for (qsizetype k = 0; k < inBlock; ++k)
                append16(out, quint16(k == 0 ? (inBlock - 1) * rowRecordSize : cellsOfRow));
        }
        r += inBlock;
    }
    // Positions are offsets into out, counting any bytes it held before the call.
    return dbcells;
}

QByteArray dimensionsData(quint32 firstRow, quint32 lastRowPlus1, quint16 firstCol,
                          quint16 lastColPlus1)
{
    QByteArray d;
    append32(d, firstRow);
    append32(d, lastRowPlus1);
    append16(d, firstCol);
    append16(d, lastColPlus1);
    append16(d, 0);
    return d;
}

} // namespace xls
