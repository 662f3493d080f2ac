/*
 * Appends rows of text cells to one named worksheet of an existing BIFF8 workbook stream and
 * returns either the rewritten stream or a refusal status with a reason. The stream is first cut
 * into records and top-level BOF…EOF substreams. The globals are then read for sheet entries, the
 * shared string table, EXTSST and XF records, and the target sheet is scanned for where its cell
 * table ends. New cells are prepared against the existing shared strings, and every record is
 * copied into a new buffer with new strings, an optional wrapped XF and the new cell blocks
 * inserted. Finally the stored stream positions in BOUNDSHEET and INDEX records are patched to
 * follow the records they pointed into.
 */
#include "workbookappender.h"

#include "biff.h"
#include "celltable.h"
#include "sst.h"

#include <algorithm>

namespace xls {

using namespace xls::biff;

namespace {

// These record types belong to the cell table: they move the insertion point as cell records do,
// but no row number is read from them.
constexpr quint16 STRING = 0x0207;
constexpr quint16 SHRFMLA = 0x04BC;
constexpr quint16 ARRAY = 0x0221;
constexpr quint16 TABLE = 0x0236;
// Cap on the number of XF records; at or above it no wrapped format is added, and wrapped cells
// keep the plain format.
constexpr int MaxXfCount = 4050;

// A record's place in the source stream: a 4-byte header (type, then data length, 2 bytes each) at
// pos, followed by the data.
struct Record
{
    qsizetype pos = 0;
    quint16 type = 0;
    quint16 length = 0;

    qsizetype dataPos() const { return pos + 4; }
    // For example, pos 100 with length 20 gives data at 104 and the next record at 124.
    qsizetype end() const { return pos + 4 + length; }
};

// One BOF ... EOF run at the top level of the stream.
struct Substream
{
    // Indices into the record list, not byte offsets; last stays -1 until the matching EOF closes
    // the run.
    qsizetype first = 0;
    qsizetype last = -1;
};

struct SheetEntry
{
    qsizetype record = 0; // the BOUNDSHEET record
    // Byte offset of the sheet's BOF, taken from the first 4 data bytes of its BOUNDSHEET entry.
    quint32 position = 0;
    // Data byte 5 of the entry; only kind 0 can be chosen as the target.
    quint8 kind = 0;
    QString name;
};

// What the target worksheet holds, found in one pass over its records.
struct SheetScan
{
    // Record indices, -1 where the sheet has no such record.
    qsizetype index = -1;
    qsizetype dimensions = -1;
    qsizetype lastTableRecord = -1;
    qsizetype window2 = -1;
    // Stays -1 on a sheet without rows or cells, so new rows then start at row 0.
    int maxRow = -1;
    // Kept unless the sheet's DEFAULTROWHEIGHT gives a nonzero height.
    quint16 lineHeight = 255;
};

AppendOutcome refuse(Status status, const QString &reason)
{
    AppendOutcome out;
    out.status = status;
    out.reason = reason;
    return out;
}

// Reads a character count, then a flags byte whose bit 0 selects 16-bit characters. Characters are
// read only while they fit in available, so a short record yields a cut name rather than a read
// past its end.
QString readShortString(const char *p, qsizetype available)
{
    if (available < 2)
        return {};
    const int count = quint8(p[0]);
    const bool wide = p[1] & 0x01;
    QString s;
    // Character i needs 2 + (i+1)*width bytes; with count 3, wide characters and 6 bytes
    // available, two characters are read.
    for (int i = 0; i < count && 2 + (i + 1) * (wide ? 2 : 1) <= available; ++i)
        s.append(QChar(wide ? u16(p + 2 + 2 * i) : quint16(quint8(p[2 + i]))));
    return s;
}

} // namespace

// On success outcome.stream holds the new stream. Empty rows or columns <= 0 still pass the
// structure and limit checks before the input is returned unchanged.
AppendOutcome appendRowsToStream(const QByteArray &stream, const QString &sheetName,
                                 const QList<QStringList> &rows, int columns)
{
    const char *data = stream.constData();

    // Records, and the substreams they form; anything after the last
    // substream (writers pad the stream) is kept as it is.
    QList<Record> records;
    QList<Substream> subs;
    qsizetype pos = 0;
    // Stays the stream size when the stream ends exactly with a substream.
    qsizetype tail = stream.size();
    int depth = 0;
    while (pos < stream.size()) {
        // At the top level, a record that is not a BOF, or too few bytes for a header, ends the
        // records; the rest is tail. A stream not starting with a BOF leaves subs empty and is
        // refused below.
        if (depth == 0 && (pos + 4 > stream.size() || u16(data + pos) != BOF)) {
            tail = pos;
            break;
        }
        if (pos + 4 > stream.size())
            return refuse(Status::Damaged, QStringLiteral("workbook stream is truncated"));
        const Record r{pos, u16(data + pos), u16(data + pos + 2)};
        if (r.end() > stream.size())
            return refuse(Status::Damaged, QStringLiteral("workbook stream is truncated"));
        records.append(r);
        // Nested BOFs, such as an embedded chart, only raise the depth; only top-level BOFs open a
        // substream, and the EOF that brings depth back to 0 closes it.
        if (r.type == BOF) {
            if (depth == 0)
                subs.append({records.size() - 1, -1});
            ++depth;
        } else if (r.type == EOF_ && --depth == 0) {
            subs.last().last = records.size() - 1;
        }
        pos = r.end();
    }
    // A nonzero depth means a substream was never closed.
    if (depth != 0 || subs.isEmpty())
        return refuse(Status::Damaged, QStringLiteral("workbook stream is truncated"));

    // BOF data starts with the BIFF version, then the substream kind, 16 bits each; too short a
    // BOF gives false.
    auto bofOf = [&](const Substream &s, quint16 *version, quint16 *kind) {
        const Record &r = records.at(s.first);
        if (r.length < 4)
            return false;
        *version = u16(data + r.dataPos());
        *kind = u16(data + r.dataPos() + 2);
        return true;
    };
    quint16 version = 0, kind = 0;
    if (!bofOf(subs.first(), &version, &kind))
        return refuse(Status::Damaged, QStringLiteral("no workbook globals"));
    if (version != BiffVersion8)
        return refuse(Status::OlderThanBiff8, QStringLiteral("not a BIFF8 workbook"));
    if (kind != GlobalsSubstream)
        return refuse(Status::Damaged, QStringLiteral("no workbook globals"));

    // Workbook globals.
    const Substream globals = subs.first();
    QList<SheetEntry> sheets;
    QList<qsizetype> sstRecords;
    qsizetype extSst = -1, lastXf = -1;
    QList<qsizetype> xfRecords;
    for (qsizetype i = globals.first; i <= globals.last; ++i) {
        const Record &r = records.at(i);
        switch (r.type) {
        case FILEPASS:
            return refuse(Status::Encrypted, QStringLiteral("workbook is encrypted"));
        case BOUNDSHEET:
            if (r.length < 8)
                return refuse(Status::Damaged, QStringLiteral("bad sheet entry"));
            // The position is at data offset 0, the kind at 5 and the name at 6, so at least 8
            // bytes are required.
            sheets.append({i, u32(data + r.dataPos()), quint8(data[r.dataPos() + 5]),
                           readShortString(data + r.dataPos() + 6, r.length - 6)});
            break;
        case SST:
            // Only the first SST, together with the CONTINUE records directly after it, is taken;
            // any later SST is ignored.
            if (sstRecords.isEmpty()) {
                sstRecords.append(i);
                while (i + 1 <= globals.last && records.at(i + 1).type == CONTINUE)
                    sstRecords.append(++i);
            }
            break;
        case EXTSST:
            extSst = i;
            break;
        case XF:
            // Kept in stream order, so a position in this list is the XF index that cells refer
            // to.
            xfRecords.append(i);
            lastXf = i;
            break;
        default:
            break;
        }
    }

    // Every sheet must start where its entry says, or no position could be kept.
    auto substreamAt = [&](quint32 position) -> qsizetype {
        // Starts at 1 to skip the globals, which no sheet entry can point to.
        for (qsizetype s = 1; s < subs.size(); ++s) {
            if (records.at(subs.at(s).first).pos == qsizetype(position))
                return s;
        }
        return -1;
    };
    qsizetype target = -1;
    // Every entry is checked, not only the target, because all sheet positions are rewritten at
    // the end.
    for (const SheetEntry &e : std::as_const(sheets)) {
        const qsizetype s = substreamAt(e.position);
        if (s < 0)
            return refuse(Status::Damaged, QStringLiteral("sheet position points nowhere"));
        // The first entry of kind 0 whose name matches case-insensitively and whose BOF says
        // worksheet wins. A matching name of another kind is passed over.
        if (target < 0 && e.kind == 0 && e.name.compare(sheetName, Qt::CaseInsensitive) == 0) {
            quint16 v = 0, k = 0;
            if (bofOf(subs.at(s), &v, &k) && k == WorksheetSubstream)
                target = s;
        }
    }
    if (target < 0)
        return refuse(Status::NoSheet, QStringLiteral("no worksheet ") + sheetName);
    const Substream sheet = subs.at(target);

    SheetScan scan;
    int nested = 0;
    // Only records between the sheet's own BOF and EOF are scanned. Records inside nested
    // substreams are skipped through the nesting count.
    for (qsizetype i = sheet.first + 1; i < sheet.last; ++i) {
        const Record &r = records.at(i);
        if (r.type == BOF) {
            ++nested;
            continue;
        }
        if (r.type == EOF_) {
            --nested;
            continue;
        }
        if (nested > 0)
            continue;
        const char *d = data + r.dataPos();
        // For INDEX, DIMENSIONS and WINDOW2 the first occurrence is kept.
        if (r.type == INDEX && scan.index < 0) {
            scan.index = i;
        } else if (r.type == DIMENSIONS && scan.dimensions < 0) {
            scan.dimensions = i;
        } else if (r.type == WINDOW2 && scan.window2 < 0) {
            scan.window2 = i;
        } else if (r.type == DEFAULTROWHEIGHT && r.length >= 4 && u16(d + 2) > 0) {
            scan.lineHeight = u16(d + 2);
        } else if (r.type == ROW || isCellRecord(r.type)) {
            if (r.length >= 2)
                scan.maxRow = qMax(scan.maxRow, int(u16(d)));
            scan.lastTableRecord = i;
        } else if (r.type == DBCELL || r.type == STRING || r.type == SHRFMLA || r.type == ARRAY ||
                   r.type == TABLE) {
            scan.lastTableRecord = i;
        }
    }
    // The fixed fields read and rewritten below run to offset 16, before the list of DBCELL
    // positions.
    if (scan.index >= 0 && records.at(scan.index).length < 16)
        return refuse(Status::Damaged, QStringLiteral("bad INDEX record"));

    if (columns > SheetColumns)
        return refuse(Status::TooManyColumns, QStringLiteral("more than 256 columns"));
    // For example, a last used row of 9 makes the new rows start at 10.
    const int firstRow = scan.maxRow + 1;
    // Summed in 64 bits. For example, firstRow 65530 with 7 rows gives 65537, which is refused
    // when SheetRows is 65536.
    if (qint64(firstRow) + rows.size() > SheetRows)
        return refuse(Status::TooManyRows, QStringLiteral("rows would pass row 65536"));
    AppendOutcome outcome;
    if (rows.isEmpty() || columns <= 0) {
        outcome.stream = stream;
        return outcome;
    }
    // New cells go after the last cell-table record. Without one they go after DIMENSIONS, else
    // just before WINDOW2, else just before the sheet's EOF.
    const qsizetype insertAfter = scan.lastTableRecord >= 0 ? scan.lastTableRecord
                                  : scan.dimensions >= 0    ? scan.dimensions
                                  : scan.window2 >= 0       ? scan.window2 - 1
                                                            : sheet.last - 1;

    // The shared strings already there, so that equal plain texts are shared.
    QList<sst::ParsedString> existing;
    // Both stay 0 when the workbook has no SST yet.
    quint32 unique = 0, total = 0;
    if (!sstRecords.isEmpty()) {
        QList<qsizetype> positions;
        for (qsizetype i : std::as_const(sstRecords))
            positions.append(records.at(i).pos);
        if (!sst::parse(stream, positions, existing, &unique, &total))
            return refuse(Status::Damaged, QStringLiteral("shared strings are damaged"));
    }
    StringIndex known;
    known.reserve(existing.size());
    // Only strings marked plain are indexed, and the first occurrence of a text keeps its index,
    // so new cells share the lowest matching entry.
    for (qsizetype i = 0; i < existing.size(); ++i) {
        const QString &text = existing.at(i).text;
        const quint32 hash = StringIndex::hashOf(text);
        if (existing.at(i).plain && known.find(text, hash) < 0)
            known.insert(text, quint32(i), hash);
    }
    // unique is passed so that new strings are numbered after the existing ones; newUnique counts
    // both.
    const PreparedRows cells = prepareRows(rows, columns, known, unique);
    const quint32 newUnique = unique + quint32(cells.newStrings.size());
    // One bucket size serves both the existing and the new strings in the rewritten EXTSST.
    const int bucket = sst::bucketSize(newUnique);

    // Cell formats: the new cells take the workbook's default cell format, and
    // a wrapped copy of it for cells with line breaks.
    CellTableFormat format;
    format.lineHeight = scan.lineHeight;
    qsizetype plainXf = -1;
    // XF data bytes 4-5 hold the type bits, where 0x0004 marks a style XF; only cell XFs of at
    // least 20 bytes qualify.
    auto isCellXf = [&](qsizetype k) {
        const Record &r = records.at(xfRecords.at(k));
        return r.length >= 20 && !(u16(data + r.dataPos() + 4) & 0x0004);
    };
    // XF 15 is preferred; failing that, the first cell XF in the list is used.
    if (xfRecords.size() > 15 && isCellXf(15))
        plainXf = 15;
    for (qsizetype k = 0; plainXf < 0 && k < xfRecords.size(); ++k) {
        if (isCellXf(k))
            plainXf = k;
    }
    if (plainXf < 0)
        return refuse(Status::Damaged, QStringLiteral("no cell format"));
    format.plainXf = format.wrapXf = quint16(plainXf);
    QByteArray wrapXf;
    // Without wrapped cells, or at the XF cap, wrapXf stays equal to plainXf.
    if (cells.anyWrap && xfRecords.size() < MaxXfCount) {
        const Record &r = records.at(xfRecords.at(plainXf));
        wrapXf = stream.mid(r.dataPos(), r.length);
        // Sets the wrap-text bit in the alignment byte, and the alignment flag among the
        // used-attribute bits.
        wrapXf[6] = char(wrapXf.at(6) | 0x08);
        wrapXf[9] = char(wrapXf.at(9) | 0x10);
        // The copy is appended after the last XF, so its index is the current XF count.
        format.wrapXf = quint16(xfRecords.size());
    }

    // DBCELL records and new INDEX entries are written only when the sheet already has an INDEX.
    const bool withDbcell = scan.index >= 0;
    // Counts the row blocks the new rows touch. With RowsPerBlock 32, rows 30 to 34 span blocks 0
    // and 1, giving 2.
    const qsizetype newBlocks =
        (firstRow + rows.size() - 1) / RowsPerBlock - firstRow / RowsPerBlock + 1;
    // Each block adds a 4-byte entry to the INDEX record, which must still fit in one record.
    if (withDbcell && records.at(scan.index).length + 4 * newBlocks > MaxRecordData)
        return refuse(Status::TooManyRows, QStringLiteral("sheet index would overflow"));

    // Write the stream again, record by record.
    QByteArray out;
    // Only a size estimate for reserve; a low guess costs reallocations, not correctness.
    qsizetype textBytes = 0;
    for (const QString &s : cells.newStrings)
        textBytes += 3 + 2 * s.size();
    out.reserve(stream.size() + textBytes + textBytes / 8000 * 5 + 4096 +
                cells.sstIndex.size() * 14 + cells.rowCount() * 21);
    // The byte offset in out of each source record's header, filled as records are copied.
    QList<qsizetype> newPos(records.size(), 0);
    QList<sst::StringPos> buckets;
    QList<quint32> newDbcells;
    // Set once the last piece of the existing SST is copied; existingBuckets adds it to old string
    // positions.
    qsizetype sstShift = 0;

    // Streams the new strings through sst::Writer, given the start of the SST record they extend,
    // the count of existing strings and the bucket size. The bucket starts it reports are kept for
    // EXTSST.
    auto writeNewStrings = [&](qsizetype recordStart) {
        sst::Writer w(out, recordStart, unique, bucket);
        for (const QString &s : cells.newStrings)
            w.add(s);
        w.finish();
        buckets += w.bucketStarts();
    };
    // Every bucket-th existing string starts a bucket; for example, with bucket 8, strings 0, 8
    // and 16, each moved by sstShift.
    auto existingBuckets = [&]() {
        QList<sst::StringPos> starts;
        for (qsizetype i = 0; i < existing.size(); i += bucket) {
            sst::StringPos p = existing.at(i).pos;
            p.streamPos = quint32(p.streamPos + sstShift);
            starts.append(p);
        }
        return starts;
    };

    for (qsizetype i = 0; i < records.size(); ++i) {
        const Record &r = records.at(i);
        // Without an SST the workbook gets a new SST and EXTSST placed just before the globals'
        // EOF.
        if (i == globals.last && sstRecords.isEmpty()) {
            // No table yet: one goes just before the globals end.
            const qsizetype start = beginRecord(out, SST) - 2;
            // The total counts every new cell reference; newUnique counts only the distinct
            // strings.
            append32(out, quint32(cells.sstIndex.size()));
            append32(out, newUnique);
            writeNewStrings(start);
            appendRecord(out, EXTSST, sst::extSstData(bucket, buckets));
        }
        // Taken before the record is written, so it marks the record's new header.
        newPos[i] = out.size();
        // DIMENSIONS is read in both the 32-bit row form (14 bytes) and the 16-bit one. It is
        // rewritten to cover both the old and the new rows, and its first column is written as 0.
        if (i == scan.dimensions) {
            const char *d = data + r.dataPos();
            const bool wide = r.length >= 14;
            quint32 rwMic = 0, rwMac = 0;
            quint16 colMac = 0;
            if (wide) {
                rwMic = u32(d);
                rwMac = u32(d + 4);
                colMac = u16(d + 10);
            } else if (r.length >= 8) {
                rwMic = u16(d);
                rwMac = u16(d + 2);
                colMac = u16(d + 6);
            }
            // An empty sheet takes only the new range. For example, old rows 2 to 9 (rwMac 10)
            // plus 5 rows from row 10 give 2 and 15.
            const bool empty = rwMac == 0;
            const quint32 lastPlus1 = quint32(firstRow + rows.size());
            appendRecord(out, DIMENSIONS,
                         dimensionsData(empty ? quint32(firstRow) : qMin(rwMic, quint32(firstRow)),
                                        qMax(rwMac, lastPlus1), 0,
                                        empty ? quint16(columns) : qMax(colMac, quint16(columns))));
        } else if (i == extSst) {
            // The old EXTSST is replaced by one covering the old and the new buckets.
            appendRecord(out, EXTSST, sst::extSstData(bucket, existingBuckets() + buckets));
        } else if (i == scan.index) {
            // Rewritten below, once the positions are known; it grows by one
            // entry a new row block.
            out.append(stream.constData() + r.pos, 4 + r.length);
            // The length field is raised for the new entries, and zero placeholders are written,
            // filled once the DBCELL positions are known.
            put16(out.data() + newPos[i] + 2, quint16(r.length + 4 * newBlocks));
            out.append(QByteArray(4 * newBlocks, '\0'));
        } else {
            out.append(stream.constData() + r.pos, 4 + r.length);
        }

        // After the last piece of the existing SST, its total and unique counts are overwritten in
        // place, and the new strings are written right after it so they continue the table.
        if (!sstRecords.isEmpty() && i == sstRecords.last()) {
            sstShift = newPos[sstRecords.first()] - records.at(sstRecords.first()).pos;
            const qsizetype counts = newPos[sstRecords.first()] + 4;
            put32(out.data() + counts, total + quint32(cells.sstIndex.size()));
            put32(out.data() + counts + 4, newUnique);
            writeNewStrings(newPos[i]);
        }
        // Placed after the last XF so its index equals the old XF count, as format.wrapXf assumed.
        if (i == lastXf && !wrapXf.isEmpty())
            appendRecord(out, XF, wrapXf);
        // layoutCellTable is given the same starting offset that writeCellBlocks then writes at,
        // so the DBCELL positions it returns match the written blocks.
        if (i == insertAfter) {
            newDbcells = layoutCellTable(cells, firstRow, withDbcell, out.size()).dbcells;
            writeCellBlocks(out, cells, firstRow, format, withDbcell);
        }
    }
    const qsizetype newTail = out.size();
    out.append(stream.constData() + tail, stream.size() - tail);
    // Stream positions are stored as 32-bit values, so larger output could not be addressed.
    if (out.size() > 0x7FFFFFFF)
        return refuse(Status::TooManyRows, QStringLiteral("workbook would be too large"));

    // Positions stored in records: the record that held an old position is
    // found, and the position moves with it.
    auto moved = [&](quint32 old) -> quint32 {
        if (qsizetype(old) >= tail)
            return quint32(old + (newTail - tail));
        auto it = std::upper_bound(records.cbegin(), records.cend(), qsizetype(old),
                                   [](qsizetype p, const Record &r) { return p < r.pos; });
        // An offset before the first record stays as it is.
        if (it == records.cbegin())
            return old;
        const qsizetype k = (it - records.cbegin()) - 1;
        return quint32(newPos[k] + (qsizetype(old) - records.at(k).pos));
    };
    for (const SheetEntry &e : std::as_const(sheets))
        put32(out.data() + newPos[e.record] + 4, moved(e.position));
    // In each sheet only the first top-level INDEX is patched.
    for (qsizetype s = 1; s < subs.size(); ++s) {
        int level = 0;
        for (qsizetype i = subs.at(s).first + 1; i < subs.at(s).last; ++i) {
            const Record &r = records.at(i);
            level += r.type == BOF ? 1 : r.type == EOF_ ? -1 : 0;
            if (level != 0 || r.type != INDEX || r.length < 16)
                continue;
            char *d = out.data() + newPos[i] + 4;
            const char *old = data + r.dataPos();
            // A zero position at offset 12 is left as zero.
            if (u32(old + 12) != 0)
                put32(d + 12, moved(u32(old + 12)));
            // Entries after the 16 fixed bytes are DBCELL positions.
            const int entries = (r.length - 16) / 4;
            for (int k = 0; k < entries; ++k)
                put32(d + 16 + 4 * k, moved(u32(old + 16 + 4 * k)));
            // For the target sheet, the row range at offsets 4 and 8 is widened as in DIMENSIONS,
            // and the new DBCELL positions fill the placeholders after the old entries.
            if (i == scan.index) {
                const quint32 rwMac = u32(old + 8);
                const quint32 lastPlus1 = quint32(firstRow + rows.size());
                put32(d + 4,
                      rwMac == 0 ? quint32(firstRow) : qMin(u32(old + 4), quint32(firstRow)));
                put32(d + 8, qMax(rwMac, lastPlus1));
                for (qsizetype k = 0; k < newDbcells.size(); ++k)
                    put32(d + r.length + 4 * k, newDbcells.at(k));
            }
            break;
        }
    }
    outcome.stream = std::move(out);
    return outcome;
}

} // namespace xls
