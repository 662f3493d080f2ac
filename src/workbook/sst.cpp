// xls::sst::Writer, parse, bucketSize, extSstData: the shared-string table.
#include "sst.h"

#include "biff.h"

#include <QtEndian>

namespace xls::sst {

using namespace xls::biff;

namespace {

void writeChars(char *dst, QStringView text, bool wide)
{
    if (wide) {
        qToLittleEndian<quint16>(text.utf16(), text.size(), dst);
    } else {
        for (QChar c : text)
            *dst++ = char(c.unicode());
    }
}

} // namespace

Writer::Writer(QByteArray &out, qsizetype recordStart, quint32 firstIndex, int bucketSize)
    : m_out(out), m_recordStart(recordStart), m_index(firstIndex), m_bucketSize(bucketSize)
{
}

qsizetype Writer::room() const
{
    return MaxRecordData - (m_out.size() - m_recordStart - 4);
}

void Writer::startContinue()
{
    endRecord(m_out, m_recordStart + 2);
    m_recordStart = m_out.size();
    beginRecord(m_out, CONTINUE);
}

void Writer::add(QStringView text, bool wide)
{
    const qsizetype count = text.size();
    const int unit = wide ? 2 : 1;
    // The header and the first character travel together.
    qsizetype first = 0;
    if (count > 0)
        first = unit * ((count > 1 && text.at(0).isHighSurrogate()) ? 2 : 1);
    if (room() < 3 + first)
        startContinue();

    if (m_bucketSize > 0 && m_index % quint32(m_bucketSize) == 0)
        m_buckets.append({quint32(m_out.size()), quint16(m_out.size() - m_recordStart)});
    ++m_index;

    const qsizetype at = m_out.size();
    if (room() >= 3 + count * unit) {
        // The usual case: the whole string fits in this record.
        m_out.resize(at + 3 + count * unit);
        char *dst = m_out.data() + at;
        put16(dst, quint16(count));
        dst[2] = char(wide ? 1 : 0);
        writeChars(dst + 3, text, wide);
        return;
    }
    append16(m_out, quint16(count));
    m_out.append(char(wide ? 1 : 0));

    qsizetype done = 0;
    while (done < count) {
        qsizetype n = qMin(count - done, room() / unit);
        if (done + n < count && n > 0 && text.at(done + n - 1).isHighSurrogate())
            --n;
        const qsizetype end = m_out.size();
        m_out.resize(end + n * unit);
        writeChars(m_out.data() + end, text.mid(done, n), wide);
        done += n;
        if (done < count) {
            startContinue();
            m_out.append(char(wide ? 1 : 0));
        }
    }
}

void Writer::finish()
{
    endRecord(m_out, m_recordStart + 2);
}

int bucketSize(quint32 uniqueCount)
{
    return int(qMax<quint32>(8, (uniqueCount + 127) / 128));
}

QByteArray extSstData(int bucketSize, const QList<StringPos> &starts)
{
    QByteArray data;
    data.reserve(2 + 8 * starts.size());
    append16(data, quint16(bucketSize));
    for (const StringPos &s : starts) {
        append32(data, s.streamPos);
        append16(data, s.recordOffset);
        append16(data, 0);
    }
    return data;
}

namespace {

// Reads the data of SST and its CONTINUE records as one sequence, knowing
// where each record starts.
class SegmentReader
{
public:
    SegmentReader(const QByteArray &stream, const QList<qsizetype> &records)
        : m_stream(stream), m_records(records)
    {
        if (!m_records.isEmpty())
            enter(0);
    }

    bool ok() const { return m_ok; }
    // Every byte of every record read.
    bool atEnd() const { return m_pos >= m_end && m_record + 1 >= m_records.size(); }
    qsizetype availableInRecord() const { return m_end - m_pos; }
    StringPos position() const { return {quint32(m_pos), quint16(m_pos - m_records.at(m_record))}; }

    // Moves to the next record when this one is used up.
    bool nextRecordIfAtEnd()
    {
        if (m_pos < m_end)
            return true;
        if (m_record + 1 >= m_records.size())
            return m_ok = false;
        enter(m_record + 1);
        return true;
    }

    // Bytes that may run over into the next record with no flag byte between.
    bool read(char *dst, qsizetype n)
    {
        while (n > 0) {
            if (!nextRecordIfAtEnd())
                return false;
            const qsizetype k = qMin(n, m_end - m_pos);
            if (dst) {
                std::memcpy(dst, m_stream.constData() + m_pos, size_t(k));
                dst += k;
            }
            m_pos += k;
            n -= k;
        }
        return true;
    }

    // A character array: every record it runs into starts with a flag byte
    // telling whether the characters there are one or two bytes wide.
    bool readChars(qsizetype count, bool wide, QString &text)
    {
        text.resize(count);
        QChar *dst = text.data();
        while (count > 0) {
            if (m_pos >= m_end) {
                if (m_record + 1 >= m_records.size())
                    return m_ok = false;
                enter(m_record + 1);
                char flag = 0;
                if (!take(&flag, 1))
                    return false;
                wide = flag & 0x01;
            }
            const int unit = wide ? 2 : 1;
            const qsizetype n = qMin(count, (m_end - m_pos) / unit);
            if (n == 0)
                return m_ok = false;
            const char *src = m_stream.constData() + m_pos;
            for (qsizetype i = 0; i < n; ++i)
                *dst++ = QChar(wide ? u16(src + 2 * i) : quint16(quint8(src[i])));
            m_pos += n * unit;
            count -= n;
        }
        return true;
    }

private:
    void enter(qsizetype index)
    {
        m_record = index;
        const qsizetype at = m_records.at(index);
        if (at + 4 > m_stream.size()) {
            m_ok = false;
            m_pos = m_end = at;
            return;
        }
        m_pos = at + 4;
        m_end = qMin<qsizetype>(m_pos + u16(m_stream.constData() + at + 2), m_stream.size());
    }

    bool take(char *dst, qsizetype n)
    {
        if (m_end - m_pos < n)
            return m_ok = false;
        std::memcpy(dst, m_stream.constData() + m_pos, size_t(n));
        m_pos += n;
        return true;
    }

    const QByteArray &m_stream;
    const QList<qsizetype> &m_records;
    qsizetype m_record = 0;
    qsizetype m_pos = 0;
    qsizetype m_end = 0;
    bool m_ok = true;
};

} // namespace

bool parse(const QByteArray &stream, const QList<qsizetype> &records, QList<ParsedString> &out,
           quint32 *uniqueCount, quint32 *totalCount)
{
    if (records.isEmpty())
        return false;
    SegmentReader in(stream, records);
    char head[8];
    if (!in.read(head, 8))
        return false;
    *totalCount = u32(head);
    *uniqueCount = u32(head + 4);
    out.clear();
    // The count is the file's word: no more strings than 3 bytes each could hold.
    out.reserve(qMin<qsizetype>(*uniqueCount, stream.size() / 3));
    for (quint32 i = 0; i < *uniqueCount; ++i) {
        if (!in.nextRecordIfAtEnd())
            return false;
        ParsedString s;
        s.pos = in.position();
        char h[3];
        if (!in.read(h, 3))
            return false;
        const quint16 count = u16(h);
        const quint8 flags = quint8(h[2]);
        quint16 runs = 0;
        quint32 extSize = 0;
        if (flags & 0x08) {
            char b[2];
            if (!in.read(b, 2))
                return false;
            runs = u16(b);
        }
        if (flags & 0x04) {
            char b[4];
            if (!in.read(b, 4))
                return false;
            extSize = u32(b);
        }
        if (count > 0 && !in.readChars(count, flags & 0x01, s.text))
            return false;
        if (!in.read(nullptr, qsizetype(runs) * 4 + extSize))
            return false;
        s.plain = runs == 0 && extSize == 0;
        out.append(std::move(s));
    }
    // Bytes after the last string would sit between the old strings and any
    // that are appended, and the table would no longer read.
    return in.ok() && in.atEnd();
}

} // namespace xls::sst
