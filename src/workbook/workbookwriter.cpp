// xls::NewWorkbookStream: the stream of a new workbook.
#include "workbookwriter.h"

#include "biff.h"
#include "celltable.h"
#include "sst.h"

#include <QBuffer>

namespace xls {

using namespace xls::biff;

namespace {

QByteArray bofData(quint16 kind)
{
    QByteArray d;
    append16(d, BiffVersion8);
    append16(d, kind);
    append16(d, 0x0DBB); // build and year of the application that wrote it
    append16(d, 0x07CC);
    append32(d, 0);
    append32(d, 0x00000006); // lowest BIFF version that can read it: BIFF8
    return d;
}

// The site's users read Traditional Chinese: the default font is the one
// their Excel starts with, 新細明體 12 point, Big5 character set.
QByteArray fontData()
{
    QByteArray d;
    append16(d, 240);    // height in twips
    append16(d, 0);      // no italic, no strike-out
    append16(d, 0x7FFF); // automatic colour
    append16(d, 400);    // normal weight
    append16(d, 0);      // no super- or subscript
    d.append(char(0));   // no underline
    d.append(char(0));   // family
    d.append(char(136)); // CHINESEBIG5_CHARSET
    d.append(char(0));
    d.append(shortUnicodeString(QStringLiteral("新細明體")));
    return d;
}

QByteArray xfData(bool style, bool wrap)
{
    QByteArray d;
    append16(d, 0); // font 0
    append16(d, 0); // number format General
    // Locked; a style has no parent (0xFFF), a cell format has the Normal style.
    append16(d, style ? 0xFFF5 : 0x0001);
    d.append(char(0x20 | (wrap ? 0x08 : 0))); // bottom-aligned, wrapped when asked
    d.append(char(0));                        // no rotation
    d.append(char(0));                        // no indent
    // Which attributes a cell format sets itself rather than take from its style.
    d.append(char(style ? 0x00 : (wrap ? 0x10 : 0x00)));
    append32(d, 0); // no borders
    append32(d, 0);
    append16(d, 0x20C0); // automatic pattern colours
    return d;
}

QByteArray window1Data()
{
    QByteArray d;
    append16(d, 0x0168);
    append16(d, 0x001E);
    append16(d, 0x3A5C);
    append16(d, 0x23BE);
    append16(d, 0x0038); // scroll bars and sheet tabs shown
    append16(d, 0);      // first sheet active
    append16(d, 0);
    append16(d, 1);
    append16(d, 0x0258);
    return d;
}

QByteArray window2Data()
{
    QByteArray d;
    append16(d, 0x06B6); // grid, headers, zeros, outline symbols; sheet selected
    append16(d, 0);
    append16(d, 0);
    append16(d, 0x0040); // automatic grid colour
    append16(d, 0);
    append16(d, 0);
    append16(d, 0);
    append32(d, 0);
    return d;
}

constexpr quint16 PlainXf = 15;
constexpr quint16 WrapXf = 16;
constexpr quint16 LineHeight = 330; // one line of 12-point text

// The workbook's first records: code page, window, fonts and cell formats.
void appendGlobalsHead(QByteArray &out)
{
    appendRecord(out, BOF, bofData(GlobalsSubstream));
    QByteArray codepage;
    append16(codepage, 1200); // strings are UTF-16
    appendRecord(out, CODEPAGE, codepage);
    appendRecord(out, WINDOW1, window1Data());
    // Four fonts: readers count index 4 as absent, so a workbook has at least 0-3.
    for (int i = 0; i < 4; ++i)
        appendRecord(out, FONT, fontData());
    // Fifteen style formats, then the cell formats: plain and wrapped.
    for (int i = 0; i < 15; ++i)
        appendRecord(out, XF, xfData(true, false));
    appendRecord(out, XF, xfData(false, false));
    appendRecord(out, XF, xfData(false, true));
    QByteArray style;
    append16(style, 0x8000); // built-in style on format 0
    style.append(char(0));   // Normal
    style.append(char(0xFF));
    appendRecord(out, STYLE, style);
}

// Columns as wide as their widest line, within reason, so that lines
// break where the text breaks them.
void appendColumnWidths(QByteArray &out, const QList<quint16> &widths, int columns)
{
    for (int c = 0; c < columns; ++c) {
        QByteArray colInfo;
        append16(colInfo, quint16(c));
        append16(colInfo, quint16(c));
        append16(colInfo, quint16(256 * qBound(8, widths.at(c) + 2, 60)));
        append16(colInfo, PlainXf);
        append16(colInfo, 0);
        append16(colInfo, 0);
        appendRecord(out, COLINFO, colInfo);
    }
}

} // namespace

NewWorkbookStream::NewWorkbookStream(const QString &sheetName, const QList<QStringList> &rows,
                                     int columns)
{
    m_known.reserveSlots(rows.size() * qMax(columns, 0) / 2);
    m_cells = prepareRows(rows, columns, m_known, 0);
    const quint32 unique = quint32(m_cells.newStrings.size());
    const int bucket = sst::bucketSize(unique);

    QByteArray &out = m_head;
    qsizetype textBytes = 0;
    for (const QString &s : m_cells.newStrings)
        textBytes += 3 + 2 * s.size();
    out.reserve(4096 + textBytes + textBytes / 8000 * 5 + 4 * m_cells.rowCount() / 32);

    appendGlobalsHead(out);

    const qsizetype boundSheet = out.size();
    QByteArray sheetEntry;
    append32(sheetEntry, 0);    // the sheet's position, filled in below
    sheetEntry.append(char(0)); // visible
    sheetEntry.append(char(0)); // worksheet
    sheetEntry.append(shortUnicodeString(sheetName));
    appendRecord(out, BOUNDSHEET, sheetEntry);

    const qsizetype sstRecord = beginRecord(out, SST) - 2;
    append32(out, quint32(m_cells.sstIndex.size()));
    append32(out, unique);
    sst::Writer strings(out, sstRecord, 0, bucket);
    for (size_t i = 0; i < m_cells.newStrings.size(); ++i)
        strings.add(m_cells.newStrings[i], m_cells.newWide.at(qsizetype(i)));
    strings.finish();
    appendRecord(out, EXTSST, sst::extSstData(bucket, strings.bucketStarts()));
    appendRecord(out, EOF_, {});

    // The worksheet.
    put32(out.data() + boundSheet + 4, quint32(out.size()));
    appendRecord(out, BOF, bofData(WorksheetSubstream));
    const qsizetype rowCount = m_cells.rowCount();
    const qsizetype blocks = rowCount == 0 ? 0 : (rowCount + RowsPerBlock - 1) / RowsPerBlock;
    const qsizetype index = out.size();
    QByteArray indexData(16 + 4 * blocks, '\0');
    put32(indexData.data() + 8, quint32(rowCount));
    appendRecord(out, INDEX, indexData);
    QByteArray defaultRowHeight;
    append16(defaultRowHeight, 0);
    append16(defaultRowHeight, LineHeight);
    appendRecord(out, DEFAULTROWHEIGHT, defaultRowHeight);
    put32(out.data() + index + 4 + 12, quint32(out.size()));
    QByteArray defColWidth;
    append16(defColWidth, 8);
    appendRecord(out, DEFCOLWIDTH, defColWidth);
    appendColumnWidths(out, m_cells.widths, m_cells.columns);
    appendRecord(out, DIMENSIONS,
                 rowCount == 0 ? dimensionsData(0, 0, 0, 0)
                               : dimensionsData(0, quint32(rowCount), 0, quint16(columns)));

    m_layout = layoutCellTable(m_cells, 0, true, out.size());
    for (qsizetype i = 0; i < m_layout.dbcells.size(); ++i)
        put32(out.data() + index + 4 + 16 + 4 * i, m_layout.dbcells.at(i));
    appendRecord(m_tail, WINDOW2, window2Data());
    appendRecord(m_tail, EOF_, {});
}

qint64 NewWorkbookStream::size() const
{
    return m_layout.end + m_tail.size();
}

bool NewWorkbookStream::writeTo(QIODevice &out) const
{
    if (out.write(m_head) != m_head.size())
        return false;
    // The cells go out in pieces of about 256 KB, one buffer reused.
    constexpr qsizetype piece = 1 << 18;
    QByteArray buffer;
    const qsizetype blocks = m_layout.blockStarts.size();
    for (qsizetype b = 0; b < blocks;) {
        qsizetype e = b + 1;
        while (e < blocks && qint64(m_layout.blockStarts.at(e) - m_layout.blockStarts.at(b)) *
                                     m_cells.columns * 14 <
                                 piece)
            ++e;
        buffer.resize(0);
        writeCellBlocks(buffer, m_cells, 0, {PlainXf, WrapXf, LineHeight}, true,
                        m_layout.blockStarts.at(b),
                        e < blocks ? m_layout.blockStarts.at(e) : m_cells.rowCount());
        if (out.write(buffer) != buffer.size())
            return false;
        b = e;
    }
    return out.write(m_tail) == m_tail.size();
}

QByteArray NewWorkbookStream::bytes() const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeTo(buffer);
    return buffer.data();
}

} // namespace xls
