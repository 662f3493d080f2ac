// xls::sst::Writer, parse, bucketSize, extSstData: the shared-string table.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The shared-string table: SST followed by as many CONTINUE records as the
// strings need, and EXTSST, the table of every n-th string's position.
namespace xls::sst {

// Where a string starts: its stream position and its offset from the start of
// the record (header included) that holds its first byte. EXTSST lists these.
struct StringPos
{
    quint32 streamPos = 0;
    quint16 recordOffset = 0;
};

// Writes strings into a record that is open at the end of a stream buffer,
// starting CONTINUE records as the record fills. A string is split only
// between characters, never inside a surrogate pair and never in its header.
class Writer
{
public:
    // The open record's header starts at recordStart in out; every string is
    // appended at the end of out. bucketSize: every bucketSize-th string (from
    // firstIndex, the index of the next string in the whole table) has its
    // position kept for EXTSST.
    Writer(QByteArray &out, qsizetype recordStart, quint32 firstIndex, int bucketSize);

    // wide: whether the text needs 16-bit characters (else one byte each).
    void add(QStringView text, bool wide);
    // Writes the length of the last record; the writer is done.
    void finish();

    const QList<StringPos> &bucketStarts() const { return m_buckets; }

private:
    void startContinue();
    qsizetype room() const;

    QByteArray &m_out;
    qsizetype m_recordStart;
    quint32 m_index;
    int m_bucketSize;
    QList<StringPos> m_buckets;
};

// Strings per EXTSST bucket for a table of the given size: at least 8, and no
// more than 128 buckets, as Excel lays it out.
int bucketSize(quint32 uniqueCount);

// The EXTSST record's data for the bucket starts.
QByteArray extSstData(int bucketSize, const QList<StringPos> &starts);

// One string of an existing table.
struct ParsedString
{
    StringPos pos;
    QString text;
    bool plain = true; // no formatting runs and no phonetic data
};

// Reads an existing table. records: the stream positions of the SST record and
// its CONTINUE records, in order. False when the table is damaged.
bool parse(const QByteArray &stream, const QList<qsizetype> &records, QList<ParsedString> &out,
           quint32 *uniqueCount, quint32 *totalCount);

} // namespace xls::sst
