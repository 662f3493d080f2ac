// xls::StringIndex, prepareRows, layoutCellTable, writeCellBlocks, dimensionsData: the cells of a
// worksheet.
#include "celltable.h"

#include "biff.h"

namespace xls {

using namespace xls::biff;

namespace {

// What the writer needs to know of a text, found in one pass over it: its
// hash for the string table, whether it needs 16-bit characters, the lines
// it shows with wrapping on (CR LF, LF and a lone CR each break) and its
// widest line, in widths of a digit (ideographs and other wide characters
// count 2).
struct TextScan
{
    quint32 hash = 0;
    bool wide = false;
    int lines = 1;
    int widest = 0;
};

// The offset basis and prime of 64-bit FNV-1a.
constexpr quint64 FnvOffset = 0xcbf29ce484222325ULL;
constexpr quint64 FnvPrime = 0x100000001b3ULL;

quint32 foldHash(quint64 h)
{
    // Folds the high half into the low half, so that all 64 bits affect the low bits the slot mask
    // keeps.
    return quint32(h ^ (h >> 32));
}

TextScan scanText(QStringView text)
{
    TextScan scan;
    quint64 h = FnvOffset;
    int width = 0;
    // The OR of all the units exceeds 0xFF exactly when some unit does, so one test after the loop
    // replaces a test per character.
    char16_t any = 0;
    const qsizetype n = text.size();
    const QChar *p = text.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        h = (h ^ c) * FnvPrime;
        any |= c;
        if (c < 0x20) {
            // A CR directly followed by LF is skipped here, and the LF then counts the break once.
            // So "a\r\nb" has 2 lines, and "a\r" ending in a lone CR also has 2 lines.
            if (c == u'\n' || (c == u'\r' && (i + 1 >= n || p[i + 1] != u'\n'))) {
                ++scan.lines;
                scan.widest = qMax(scan.widest, width);
                width = 0;
            } else if (c != u'\r') {
                // Other control characters, such as a tab, count one width. A CR that starts a CR
                // LF counts none.
                ++width;
            }
        } else if (!QChar::isLowSurrogate(c)) {
            width += c >= 0x1100 ? 2 : 1;
        }
    }
    scan.hash = foldHash(h);
    scan.wide = any > 0xFF;
    scan.widest = qMax(scan.widest, width);
    return scan;
}

constexpr quint16 MaxRowHeight = 8190; // 409.5 points

} // namespace

void StringIndex::reserve(qsizetype count)
{
    m_texts.reserve(count);
    m_indices.reserve(count);
    // The smallest power of two from 16 up that is at least twice count, which keeps the table at
    // most half full. For count 100 this gives 256. A power of two lets the mask replace a modulo.
    qsizetype capacity = 16;
    while (capacity < 2 * count)
        capacity *= 2;
    if (capacity > m_slots.size())
        grow(capacity);
}

void StringIndex::reserveSlots(qsizetype count)
{
    qsizetype capacity = 16;
    // Capped at 1 << 21 slots, so a large hint does not allocate a huge table up front. Past that
    // size, insert() grows the table as needed.
    while (capacity < 2 * count && capacity < (1 << 21))
        capacity *= 2;
    if (capacity > m_slots.size())
        grow(capacity);
}

quint32 StringIndex::hashOf(QStringView text)
{
    // FNV-1a over the UTF-16 units, folded to 32 bits, as scanText() has it.
    quint64 h = FnvOffset;
    for (QChar c : text)
        h = (h ^ c.unicode()) * FnvPrime;
    return foldHash(h);
}

qint64 StringIndex::find(QStringView text, quint32 hash) const
{
    // With no slots there is no mask to apply, so the lookup answers not found.
    if (m_slots.isEmpty())
        return -1;
    const qsizetype mask = m_slots.size() - 1;
    // Linear probing. The loop always ends, because insert() keeps at least half of the slots
    // empty.
    for (qsizetype i = hash & mask;; i = (i + 1) & mask) {
        const Slot &s = m_slots.at(i);
        if (s.entry == 0)
            return -1;
        // The stored hash is compared first, so texts are compared only on a full 32-bit match.
        if (s.hash == hash && m_texts.at(s.entry - 1) == text)
            return m_indices.at(s.entry - 1);
    }
}

void StringIndex::insert(const QString &text, quint32 index, quint32 hash)
{
    // The table doubles before it would pass half full: with 16 slots, the 9th insert grows it to
    // 32.
    if (2 * (m_texts.size() + 1) > m_slots.size())
        grow(qMax<qsizetype>(16, m_slots.size() * 2));
    m_texts.append(text);
    m_indices.append(index);
    const qsizetype mask = m_slots.size() - 1;
    qsizetype i = hash & mask;
    while (m_slots.at(i).entry != 0)
        i = (i + 1) & mask;
    // The entry number is stored plus one, which is m_texts.size() after the append, so that 0 can
    // mark an empty slot.
    m_slots[i] = {hash, quint32(m_texts.size())};
}

void StringIndex::grow(qsizetype capacity)
{
    // Rehashing uses the hash kept in each slot, so no text is hashed again, and entry numbers
    // stay the same.
    QList<Slot> table(capacity);
    const qsizetype mask = capacity - 1;
    for (const Slot &s : std::as_const(m_slots)) {
        if (s.entry == 0)
            continue;
        qsizetype i = s.hash & mask;
        while (table.at(i).entry != 0)
            i = (i + 1) & mask;
        table[i] = s;
    }
    m_slots = std::move(table);
}

PreparedRows prepareRows(const QList<QStringList> &rows, int columns, StringIndex &known,
                         quint32 nextIndex)
{
    PreparedRows out;
    // A negative column count is treated as 0. With no columns nothing is prepared and known is
    // left unchanged.
    out.columns = qMax(columns, 0);
    if (out.columns == 0)
        return out;
    out.sstIndex.resize(rows.size() * out.columns);
    out.wraps.resize(rows.size() * out.columns);
    out.lines.resize(rows.size());
    out.widths.fill(0, out.columns);
    const QString empty;
    // Where this call's new texts begin in known.texts(); newStrings is taken from here on.
    const qsizetype firstNew = known.texts().size();
    QList<TextScan> scans(out.columns);
    QList<qsizetype> lengths(out.columns);
    qsizetype cell = 0;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList &row = rows.at(r);
        // Rows shorter than columns are padded with empty texts, and cells past columns are
        // ignored.
        auto textAt = [&](int c) -> const QString & { return c < row.size() ? row.at(c) : empty; };
        // Hash the whole row first and ask for its slots, so that the table's
        // cache misses overlap instead of following one another.
        int tallest = 1;
        for (int c = 0; c < out.columns; ++c) {
            const QString &text = textAt(c);
            qsizetype n = text.size();
            // Too long a text is cut as clampCellText() cuts it. The cut length is used for the
            // scan, the lookup and the stored text alike, so the hash matches what is stored.
            if (n > MaxCellChars)
                n = clampCellText(text).size();
            const TextScan scan = scanText(QStringView(text.constData(), n));
            scans[c] = scan;
            lengths[c] = n;
            known.prefetch(scan.hash);
            out.wraps[cell + c] = char(scan.lines > 1 ? 1 : 0);
            out.anyWrap = out.anyWrap || scan.lines > 1;
            tallest = qMax(tallest, scan.lines);
            if (scan.widest > out.widths.at(c))
                out.widths[c] = quint16(qMin(scan.widest, 0xFFFF));
        }
        // The line count is capped at 255 to fit quint8.
        out.lines[r] = quint8(qMin(tallest, 255));
        for (int c = 0; c < out.columns; ++c, ++cell) {
            const QString &text = textAt(c);
            const QStringView view(text.constData(), lengths.at(c));
            const TextScan &scan = scans.at(c);
            // Texts inserted earlier in this same call are found here too, so a repeated text gets
            // one index.
            const qint64 found = known.find(view, scan.hash);
            if (found >= 0) {
                out.sstIndex[cell] = quint32(found);
            } else {
                out.sstIndex[cell] = nextIndex;
                // An uncut text is stored as the QString itself, which implicit sharing makes
                // cheap. Only a cut text is copied into a new string.
                known.insert(view.size() == text.size() ? text : view.toString(), nextIndex++,
                             scan.hash);
                // One entry for each new string, so newWide stays parallel to newStrings.
                out.newWide.append(char(scan.wide ? 1 : 0));
            }
        }
    }
    // The span points into known's list of texts. It stays valid only until known is next changed,
    // since an insert may reallocate that list.
    out.newStrings = std::span<const QString>(known.texts().constData() + firstNew,
                                              size_t(known.texts().size() - firstNew));
    return out;
}

namespace {

// Sizes including the 4-byte header: a ROW record has 16 bytes of data and a LABELSST record has
// 10.
constexpr int RowRecordSize = 20;
constexpr int CellRecordSize = 14;

// Rows of the block that starts at row r (counted from the first prepared
// row): blocks end on multiples of 32 rows, as Excel lays them out.
qsizetype rowsInBlock(int firstRow, qsizetype r, qsizetype count)
{
    const qint64 absolute = firstRow + r;
    // With firstRow 1, the first block has 31 rows (sheet rows 1 to 31) and the following blocks
    // have 32 each. The last block is cut to the rows that remain.
    return qMin<qsizetype>(RowsPerBlock - absolute % RowsPerBlock, count - r);
}

qint64 blockBytes(qsizetype rows, int columns, bool withDbcell)
{
    // A DBCELL is 4 bytes of header, 4 of offset and 2 per row. For example, 32 rows of 3 columns
    // take 32 * (20 + 42) + 72 = 2056 bytes.
    return qint64(rows) * (RowRecordSize + qint64(columns) * CellRecordSize) +
           (withDbcell ? 8 + 2 * rows : 0);
}

} // namespace

CellTableLayout layoutCellTable(const PreparedRows &rows, int firstRow, bool withDbcell,
                                qint64 start)
{
    CellTableLayout layout;
    layout.end = start;
    const qsizetype count = rows.rowCount();
    for (qsizetype r = 0; r < count;) {
        const qsizetype n = rowsInBlock(firstRow, r, count);
        layout.blockStarts.append(r);
        layout.end += blockBytes(n, rows.columns, withDbcell);
        if (withDbcell)
            layout.dbcells.append(quint32(layout.end - 8 - 2 * n));
        r += n;
    }
    return layout;
}

void writeCellBlocks(QByteArray &out, const PreparedRows &rows, int firstRow,
                     const CellTableFormat &format, bool withDbcell, qsizetype from, qsizetype to)
{
    // to is bounded by the row count. The default to therefore writes through the last row.
    const qsizetype count = qMin(to, rows.rowCount());
    const int columns = rows.columns;
    out.reserve(out.size() + blockBytes(count - from, columns, withDbcell) + 64);
    for (qsizetype r = from; r < count;) {
        const int absolute = firstRow + int(r);
        const qsizetype inBlock = rowsInBlock(firstRow, r, count);
        const qsizetype blockStart = out.size();
        // The whole block is sized at once and then filled in place through p. blockBytes() must
        // match exactly what the loops below write.
        out.resize(blockStart + blockBytes(inBlock, columns, withDbcell));
        char *p = out.data() + blockStart;
        for (qsizetype k = 0; k < inBlock; ++k, p += RowRecordSize) {
            const int lines = rows.lines.at(r + k);
            put16(p, ROW);
            put16(p + 2, 16);
            put16(p + 4, quint16(absolute + k));
            put16(p + 6, 0);
            put16(p + 8, quint16(columns));
            // For example, 3 lines at 255 twips give 765, while 40 lines would give 10200 and are
            // capped at MaxRowHeight.
            put16(p + 10, quint16(qMin<int>(MaxRowHeight, int(format.lineHeight) * lines)));
            put32(p + 12, 0);
            // Reserved bit 8 is always set. The height is not marked as set by
            // hand, so that applications may fit it to the wrapped text.
            put16(p + 16, 0x0100);
            put16(p + 18, 0x000F);
        }
        for (qsizetype k = 0; k < inBlock; ++k) {
            const qsizetype base = (r + k) * columns;
            for (int c = 0; c < columns; ++c, p += CellRecordSize) {
                put16(p, LABELSST);
                put16(p + 2, 10);
                put16(p + 4, quint16(absolute + k));
                put16(p + 6, quint16(c));
                // Cells that hold a line break get the wrapping format, and all others get the
                // plain one.
                put16(p + 8, rows.wraps.at(base + c) ? format.wrapXf : format.plainXf);
                put32(p + 10, rows.sstIndex.at(base + c));
            }
        }
        if (withDbcell) {
            put16(p, DBCELL);
            put16(p + 2, quint16(4 + 2 * inBlock));
            // The distance from the block's first ROW record to this DBCELL, which is everything
            // written for the block so far.
            put32(p + 4, quint32(p - (out.constData() + blockStart)));
            // The first row's cells follow all the block's ROW records; the
            // others follow the previous row's cells.
            for (qsizetype k = 0; k < inBlock; ++k) {
                // For 32 rows of 3 columns, the first entry is 31 * 20 = 620 and each later entry
                // is 3 * 14 = 42.
                put16(p + 8 + 2 * k,
                      quint16(k == 0 ? (inBlock - 1) * RowRecordSize : columns * CellRecordSize));
            }
        }
        r += inBlock;
    }
}

QByteArray dimensionsData(quint32 firstRow, quint32 lastRowPlus1, quint16 firstCol,
                          quint16 lastColPlus1)
{
    QByteArray d;
    append32(d, firstRow);
    append32(d, lastRowPlus1);
    append16(d, firstCol);
    append16(d, lastColPlus1);
    // The final two reserved bytes make the data 14 bytes long.
    append16(d, 0);
    return d;
}

} // namespace xls
