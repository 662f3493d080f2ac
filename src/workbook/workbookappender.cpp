// xls::appendRowsToStream: rows added below what a worksheet holds.
#include "workbookappender.h"

#include "biff.h"
#include "celltable.h"
#include "sst.h"

#include <QHash>

#include <algorithm>

namespace xls {

using namespace xls::biff;

namespace {

constexpr quint16 STRING = 0x0207;
constexpr quint16 SHRFMLA = 0x04BC;
constexpr quint16 ARRAY = 0x0221;
constexpr quint16 TABLE = 0x0236;
constexpr int MaxXfCount = 4050;

struct Record
{
    qsizetype pos = 0;
    quint16 type = 0;
    quint16 length = 0;

    qsizetype dataPos() const { return pos + 4; }
    qsizetype end() const { return pos + 4 + length; }
};

// One BOF ... EOF run at the top level of the stream.
struct Substream
{
    qsizetype first = 0;
    qsizetype last = -1;
};

struct SheetEntry
{
    qsizetype record = 0; // the BOUNDSHEET record
    quint32 position = 0;
    quint8 kind = 0;
    QString name;
};

// What the target worksheet holds, found in one pass over its records.
struct SheetScan
{
    qsizetype index = -1;
    qsizetype dimensions = -1;
    qsizetype lastTableRecord = -1;
    qsizetype window2 = -1;
    int maxRow = -1;
    quint16 lineHeight = 255;
};

QString readShortString(const char *p, qsizetype available)
{
    if (available < 2)
        return {};
    const int count = quint8(p[0]);
    const bool wide = p[1] & 0x01;
    QString s;
    for (int i = 0; i < count && 2 + (i + 1) * (wide ? 2 : 1) <= available; ++i)
        s.append(QChar(wide ? u16(p + 2 + 2 * i) : quint16(quint8(p[2 + i]))));
    return s;
}

// One pass of the append: the steps run in order, each leaving what the
// next needs; the first refusal stops them.
class Appender
{
public:
    Appender(const QByteArray &stream, const QString &sheetName, const QList<QStringList> &rows,
             int columns)
        : m_stream(stream), m_data(stream.constData()), m_sheetName(sheetName), m_rows(rows),
          m_columns(columns)
    {
    }

    AppendOutcome run()
    {
        if (readRecords() && readGlobals() && findSheet() && scanSheet()) {
            if (m_rows.isEmpty() || m_columns <= 0) {
                m_outcome.stream = m_stream;
            } else if (prepareCells() && chooseFormats()) {
                writeStream();
                movePositions();
                if (m_out.size() > 0x7FFFFFFF)
                    fail(Status::TooManyRows, QStringLiteral("workbook would be too large"));
                else
                    m_outcome.stream = std::move(m_out);
            }
        }
        return std::move(m_outcome);
    }

private:
    bool fail(Status status, const QString &reason)
    {
        m_outcome.status = status;
        m_outcome.reason = reason;
        return false;
    }

    // Records, and the substreams they form; anything after the last
    // substream (writers pad the stream) is kept as it is.
    bool readRecords()
    {
        qsizetype pos = 0;
        int depth = 0;
        m_tail = m_stream.size();
        while (pos < m_stream.size()) {
            if (depth == 0 && (pos + 4 > m_stream.size() || u16(m_data + pos) != BOF)) {
                m_tail = pos;
                break;
            }
            if (pos + 4 > m_stream.size())
                return fail(Status::Damaged, QStringLiteral("workbook stream is truncated"));
            const Record r{pos, u16(m_data + pos), u16(m_data + pos + 2)};
            if (r.end() > m_stream.size())
                return fail(Status::Damaged, QStringLiteral("workbook stream is truncated"));
            m_records.append(r);
            if (r.type == BOF) {
                if (depth == 0)
                    m_subs.append({m_records.size() - 1, -1});
                ++depth;
            } else if (r.type == EOF_ && --depth == 0) {
                m_subs.last().last = m_records.size() - 1;
            }
            pos = r.end();
        }
        if (depth != 0 || m_subs.isEmpty())
            return fail(Status::Damaged, QStringLiteral("workbook stream is truncated"));
        return true;
    }

    bool bofOf(const Substream &s, quint16 *version, quint16 *kind) const
    {
        const Record &r = m_records.at(s.first);
        if (r.length < 4)
            return false;
        *version = u16(m_data + r.dataPos());
        *kind = u16(m_data + r.dataPos() + 2);
        return true;
    }

    bool readGlobals()
    {
        quint16 version = 0, kind = 0;
        if (!bofOf(m_subs.first(), &version, &kind))
            return fail(Status::Damaged, QStringLiteral("no workbook globals"));
        if (version != BiffVersion8)
            return fail(Status::OlderThanBiff8, QStringLiteral("not a BIFF8 workbook"));
        if (kind != GlobalsSubstream)
            return fail(Status::Damaged, QStringLiteral("no workbook globals"));

        const Substream globals = m_subs.first();
        for (qsizetype i = globals.first; i <= globals.last; ++i) {
            const Record &r = m_records.at(i);
            switch (r.type) {
            case FILEPASS:
                return fail(Status::Encrypted, QStringLiteral("workbook is encrypted"));
            case BOUNDSHEET:
                if (r.length < 8)
                    return fail(Status::Damaged, QStringLiteral("bad sheet entry"));
                m_sheets.append({i, u32(m_data + r.dataPos()), quint8(m_data[r.dataPos() + 5]),
                                 readShortString(m_data + r.dataPos() + 6, r.length - 6)});
                break;
            case SST:
                if (m_sstRecords.isEmpty()) {
                    m_sstRecords.append(i);
                    while (i + 1 <= globals.last && m_records.at(i + 1).type == CONTINUE)
                        m_sstRecords.append(++i);
                }
                break;
            case EXTSST:
                m_extSst = i;
                break;
            case XF:
                m_xfRecords.append(i);
                break;
            default:
                break;
            }
        }
        return true;
    }

    // Every sheet must start where its entry says, or no position could be
    // kept; the target is the first worksheet of that name.
    bool findSheet()
    {
        // Looked up by position: a crafted file may hold many sheets and substreams.
        QHash<qsizetype, qsizetype> byPosition;
        for (qsizetype s = m_subs.size() - 1; s >= 1; --s)
            byPosition.insert(m_records.at(m_subs.at(s).first).pos, s);
        for (const SheetEntry &e : std::as_const(m_sheets)) {
            const qsizetype s = byPosition.value(qsizetype(e.position), -1);
            if (s < 0)
                return fail(Status::Damaged, QStringLiteral("sheet position points nowhere"));
            quint16 version = 0, kind = 0;
            if (m_target < 0 && e.kind == 0 &&
                e.name.compare(m_sheetName, Qt::CaseInsensitive) == 0 &&
                bofOf(m_subs.at(s), &version, &kind) && kind == WorksheetSubstream)
                m_target = s;
        }
        if (m_target < 0)
            return fail(Status::NoSheet, QStringLiteral("no worksheet ") + m_sheetName);
        return true;
    }

    // The sheet's own records (not those of charts inside it): what the
    // append changes, and where its cells end.
    bool scanSheet()
    {
        const Substream sheet = m_subs.at(m_target);
        SheetScan &scan = m_scan;
        int nested = 0;
        for (qsizetype i = sheet.first + 1; i < sheet.last; ++i) {
            const Record &r = m_records.at(i);
            if (r.type == BOF || r.type == EOF_) {
                nested += r.type == BOF ? 1 : -1;
                continue;
            }
            if (nested > 0)
                continue;
            const char *d = m_data + r.dataPos();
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
            } else if (r.type == DBCELL || r.type == STRING || r.type == SHRFMLA ||
                       r.type == ARRAY || r.type == TABLE) {
                scan.lastTableRecord = i;
            }
        }
        if (scan.index >= 0 && m_records.at(scan.index).length < 16)
            return fail(Status::Damaged, QStringLiteral("bad INDEX record"));
        if (m_columns > SheetColumns)
            return fail(Status::TooManyColumns, QStringLiteral("more than 256 columns"));
        m_firstRow = scan.maxRow + 1;
        if (qint64(m_firstRow) + m_rows.size() > SheetRows)
            return fail(Status::TooManyRows, QStringLiteral("rows would pass row 65536"));
        // New rows go after the last record of the cell table; a sheet with
        // no cells takes them after DIMENSIONS.
        m_insertAfter = scan.lastTableRecord >= 0 ? scan.lastTableRecord
                        : scan.dimensions >= 0    ? scan.dimensions
                        : scan.window2 >= 0       ? scan.window2 - 1
                                                  : sheet.last - 1;
        m_withDbcell = scan.index >= 0;
        m_newBlocks =
            (m_firstRow + m_rows.size() - 1) / RowsPerBlock - m_firstRow / RowsPerBlock + 1;
        if (m_withDbcell && m_records.at(scan.index).length + 4 * m_newBlocks > MaxRecordData)
            return fail(Status::TooManyRows, QStringLiteral("sheet index would overflow"));
        return true;
    }

    // The shared strings already there, so that equal plain texts are shared.
    bool prepareCells()
    {
        if (!m_sstRecords.isEmpty()) {
            QList<qsizetype> positions;
            for (qsizetype i : std::as_const(m_sstRecords))
                positions.append(m_records.at(i).pos);
            if (!sst::parse(m_stream, positions, m_existing, &m_unique, &m_total))
                return fail(Status::Damaged, QStringLiteral("shared strings are damaged"));
        }
        m_known.reserve(m_existing.size());
        for (qsizetype i = 0; i < m_existing.size(); ++i) {
            const QString &text = m_existing.at(i).text;
            const quint32 hash = StringIndex::hashOf(text);
            if (m_existing.at(i).plain && m_known.find(text, hash) < 0)
                m_known.insert(text, quint32(i), hash);
        }
        m_cells = prepareRows(m_rows, m_columns, m_known, m_unique);
        m_newUnique = m_unique + quint32(m_cells.newStrings.size());
        m_bucket = sst::bucketSize(m_newUnique);
        return true;
    }

    // The new cells take the workbook's default cell format, and a wrapped
    // copy of it, added after the other formats, for cells with line breaks.
    bool chooseFormats()
    {
        m_format.lineHeight = m_scan.lineHeight;
        auto isCellXf = [this](qsizetype k) {
            const Record &r = m_records.at(m_xfRecords.at(k));
            return r.length >= 20 && !(u16(m_data + r.dataPos() + 4) & 0x0004);
        };
        qsizetype plain = -1;
        if (m_xfRecords.size() > 15 && isCellXf(15))
            plain = 15;
        for (qsizetype k = 0; plain < 0 && k < m_xfRecords.size(); ++k) {
            if (isCellXf(k))
                plain = k;
        }
        if (plain < 0)
            return fail(Status::Damaged, QStringLiteral("no cell format"));
        m_format.plainXf = m_format.wrapXf = quint16(plain);
        if (m_cells.anyWrap && m_xfRecords.size() < MaxXfCount) {
            const Record &r = m_records.at(m_xfRecords.at(plain));
            m_wrapXf = m_stream.mid(r.dataPos(), r.length);
            m_wrapXf[6] = char(m_wrapXf.at(6) | 0x08); // wrap text
            m_wrapXf[9] = char(m_wrapXf.at(9) | 0x10); // alignment of its own
            m_format.wrapXf = quint16(m_xfRecords.size());
        }
        return true;
    }

    void writeNewStrings(qsizetype recordStart)
    {
        sst::Writer w(m_out, recordStart, m_unique, m_bucket);
        for (size_t i = 0; i < m_cells.newStrings.size(); ++i)
            w.add(m_cells.newStrings[i], m_cells.newWide.at(qsizetype(i)));
        w.finish();
        m_buckets += w.bucketStarts();
    }

    QList<sst::StringPos> existingBuckets() const
    {
        QList<sst::StringPos> starts;
        for (qsizetype i = 0; i < m_existing.size(); i += m_bucket) {
            sst::StringPos p = m_existing.at(i).pos;
            p.streamPos = quint32(p.streamPos + m_sstShift);
            starts.append(p);
        }
        return starts;
    }

    QByteArray dimensions(const Record &r) const
    {
        const char *d = m_data + r.dataPos();
        quint32 rwMic = 0, rwMac = 0;
        quint16 colMac = 0;
        if (r.length >= 14) {
            rwMic = u32(d);
            rwMac = u32(d + 4);
            colMac = u16(d + 10);
        } else if (r.length >= 8) { // the BIFF5 layout, 16-bit rows
            rwMic = u16(d);
            rwMac = u16(d + 2);
            colMac = u16(d + 6);
        }
        const bool empty = rwMac == 0;
        const quint32 first = quint32(m_firstRow);
        return dimensionsData(empty ? first : qMin(rwMic, first),
                              qMax(rwMac, quint32(first + m_rows.size())), 0,
                              empty ? quint16(m_columns) : qMax(colMac, quint16(m_columns)));
    }

    // The stream again, record by record, with the changes on the way.
    void writeStream()
    {
        qsizetype textBytes = 0;
        for (const QString &s : m_cells.newStrings)
            textBytes += 3 + 2 * s.size();
        m_out.reserve(m_stream.size() + textBytes + textBytes / 8000 * 5 + 4096 +
                      m_cells.sstIndex.size() * 14 + m_cells.rowCount() * 21);
        m_newPos.fill(0, m_records.size());
        const qsizetype globalsEnd = m_subs.first().last;
        const qsizetype lastXf = m_xfRecords.isEmpty() ? -1 : m_xfRecords.last();
        const quint32 references = quint32(m_cells.sstIndex.size());

        for (qsizetype i = 0; i < m_records.size(); ++i) {
            const Record &r = m_records.at(i);
            if (i == globalsEnd && m_sstRecords.isEmpty()) {
                // No table yet: one goes just before the globals end.
                const qsizetype start = beginRecord(m_out, SST) - 2;
                append32(m_out, references);
                append32(m_out, m_newUnique);
                writeNewStrings(start);
                appendRecord(m_out, EXTSST, sst::extSstData(m_bucket, m_buckets));
            }
            m_newPos[i] = m_out.size();
            if (i == m_scan.dimensions) {
                appendRecord(m_out, DIMENSIONS, dimensions(r));
            } else if (i == m_extSst) {
                appendRecord(m_out, EXTSST,
                             sst::extSstData(m_bucket, existingBuckets() + m_buckets));
            } else if (i == m_scan.index) {
                // One more entry a new row block; the positions come later.
                m_out.append(m_data + r.pos, 4 + r.length);
                put16(m_out.data() + m_newPos[i] + 2, quint16(r.length + 4 * m_newBlocks));
                m_out.append(QByteArray(4 * m_newBlocks, '\0'));
            } else {
                m_out.append(m_data + r.pos, 4 + r.length);
            }

            if (!m_sstRecords.isEmpty() && i == m_sstRecords.last()) {
                // The new strings continue the table's last record.
                const qsizetype sst = m_newPos[m_sstRecords.first()];
                m_sstShift = sst - m_records.at(m_sstRecords.first()).pos;
                put32(m_out.data() + sst + 4, m_total + references);
                put32(m_out.data() + sst + 8, m_newUnique);
                writeNewStrings(m_newPos[i]);
            }
            if (i == lastXf && !m_wrapXf.isEmpty())
                appendRecord(m_out, XF, m_wrapXf);
            if (i == m_insertAfter) {
                m_newDbcells =
                    layoutCellTable(m_cells, m_firstRow, m_withDbcell, m_out.size()).dbcells;
                writeCellBlocks(m_out, m_cells, m_firstRow, m_format, m_withDbcell);
            }
        }
        m_newTail = m_out.size();
        m_out.append(m_data + m_tail, m_stream.size() - m_tail);
    }

    // A stream position held in a record moves with the record it points into.
    quint32 moved(quint32 old) const
    {
        if (qsizetype(old) >= m_tail)
            return quint32(old + (m_newTail - m_tail));
        auto it = std::upper_bound(m_records.cbegin(), m_records.cend(), qsizetype(old),
                                   [](qsizetype p, const Record &r) { return p < r.pos; });
        if (it == m_records.cbegin())
            return old;
        const qsizetype k = (it - m_records.cbegin()) - 1;
        return quint32(m_newPos[k] + (qsizetype(old) - m_records.at(k).pos));
    }

    // Every sheet's position in BOUNDSHEET, and every sheet's INDEX: the
    // DEFCOLWIDTH and DBCELL positions, and for the target its rows and blocks.
    void movePositions()
    {
        for (const SheetEntry &e : std::as_const(m_sheets))
            put32(m_out.data() + m_newPos[e.record] + 4, moved(e.position));
        for (qsizetype s = 1; s < m_subs.size(); ++s) {
            int level = 0;
            for (qsizetype i = m_subs.at(s).first + 1; i < m_subs.at(s).last; ++i) {
                const Record &r = m_records.at(i);
                level += r.type == BOF ? 1 : r.type == EOF_ ? -1 : 0;
                if (level != 0 || r.type != INDEX || r.length < 16)
                    continue;
                char *d = m_out.data() + m_newPos[i] + 4;
                const char *old = m_data + r.dataPos();
                if (u32(old + 12) != 0)
                    put32(d + 12, moved(u32(old + 12)));
                for (int k = 0; k < (r.length - 16) / 4; ++k)
                    put32(d + 16 + 4 * k, moved(u32(old + 16 + 4 * k)));
                if (i == m_scan.index) {
                    const quint32 rwMac = u32(old + 8);
                    const quint32 first = quint32(m_firstRow);
                    put32(d + 4, rwMac == 0 ? first : qMin(u32(old + 4), first));
                    put32(d + 8, qMax(rwMac, quint32(first + m_rows.size())));
                    for (qsizetype k = 0; k < m_newDbcells.size(); ++k)
                        put32(d + r.length + 4 * k, m_newDbcells.at(k));
                }
                break;
            }
        }
    }

    const QByteArray &m_stream;
    const char *m_data;
    const QString &m_sheetName;
    const QList<QStringList> &m_rows;
    const int m_columns;
    AppendOutcome m_outcome;

    QList<Record> m_records;
    QList<Substream> m_subs;
    qsizetype m_tail = 0;
    QList<SheetEntry> m_sheets;
    QList<qsizetype> m_sstRecords;
    qsizetype m_extSst = -1;
    QList<qsizetype> m_xfRecords;
    qsizetype m_target = -1;
    SheetScan m_scan;
    int m_firstRow = 0;
    qsizetype m_insertAfter = -1;
    bool m_withDbcell = false;
    qsizetype m_newBlocks = 0;

    QList<sst::ParsedString> m_existing;
    quint32 m_unique = 0, m_total = 0, m_newUnique = 0;
    int m_bucket = 8;
    StringIndex m_known;
    PreparedRows m_cells;
    CellTableFormat m_format;
    QByteArray m_wrapXf;

    QByteArray m_out;
    QList<qsizetype> m_newPos;
    qsizetype m_newTail = 0;
    QList<sst::StringPos> m_buckets;
    QList<quint32> m_newDbcells;
    qsizetype m_sstShift = 0;
};

} // namespace

AppendOutcome appendRowsToStream(const QByteArray &stream, const QString &sheetName,
                                 const QList<QStringList> &rows, int columns)
{
    return Appender(stream, sheetName, rows, columns).run();
}

} // namespace xls
