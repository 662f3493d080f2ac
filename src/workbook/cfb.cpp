// xls::cfb::read, findRootStream, removeRootStream, singleStreamDocument, writeSingleStream: the
// compound file around a workbook.
#include "cfb.h"

#include "biff.h"
#include "cfb_p.h"

#include <QBuffer>
#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace xls::cfb {

using biff::put32;
using biff::u16;
using biff::u32;

namespace {

// Reads sectors from a file held by reference, so the file must outlive the Reader. error keeps
// the first failure.
class Reader
{
public:
    Reader(const QByteArray &file, int sectorSize) : m_file(file), m_sectorSize(sectorSize) {}

    QString error;

    // Follows a chain from start; false when it leaves the table, loops, or
    // points past the end of the file. Every sector belongs to one chain at
    // most (owner marks those taken so far): chains that share sectors would
    // let a small file stand for any amount of data.
    bool chain(const QList<quint32> &table, quint32 start, QList<quint32> &out, QList<bool> &owner)
    {
        out.clear();
        // The ownership list only grows and keeps its marks. Chains followed with the same list
        // therefore may not share sectors with one another.
        if (owner.size() < table.size())
            owner.resize(table.size(), false);
        quint32 s = start;
        while (s != EndOfChain) {
            // Any value above MaxRegSect other than EndOfChain, or any index outside the table,
            // ends the chain with a failure.
            if (s > MaxRegSect || s >= quint32(table.size()))
                return fail(QStringLiteral("broken sector chain"));
            // A sector already taken, whether earlier in this chain or by another chain, fails
            // here, so a looping chain cannot run forever.
            if (owner.at(s))
                return fail(QStringLiteral("sector chains overlap or loop"));
            owner[s] = true;
            out.append(s);
            s = table.at(s);
        }
        return true;
    }

    // The bytes of a chain of sectors, cut to size.
    bool gather(const QList<quint32> &sectors, qint64 size, QByteArray &out)
    {
        // The chain must be able to hold size bytes, checked before anything is copied, so a short
        // chain fails instead of giving short content.
        if (qint64(sectors.size()) * m_sectorSize < size)
            return fail(QStringLiteral("stream shorter than its size"));
        out.clear();
        out.reserve(size);
        for (quint32 s : sectors) {
            // The last sector is read only in part. With 512-byte sectors and size 1000, the reads
            // are 512 bytes and then 488.
            const qint64 want = qMin<qint64>(m_sectorSize, size - out.size());
            if (want <= 0)
                break;
            // Sector s starts after the header's sector: with 512-byte sectors, sector 3 starts at
            // 2048.
            const qint64 at = (qint64(s) + 1) * m_sectorSize;
            if (at + want > m_file.size())
                return fail(QStringLiteral("file is truncated"));
            out.append(m_file.constData() + at, want);
        }
        return true;
    }

    // Appends rather than replaces, so the FAT and the mini FAT are built up one sector at a time.
    // A 512-byte sector gives 128 entries.
    bool sectorEntries(quint32 s, QList<quint32> &out)
    {
        const qint64 at = (qint64(s) + 1) * m_sectorSize;
        if (s > MaxRegSect || at + m_sectorSize > m_file.size())
            return fail(QStringLiteral("file is truncated"));
        for (int i = 0; i < m_sectorSize / 4; ++i)
            out.append(u32(m_file.constData() + at + 4 * i));
        return true;
    }

    bool fail(const QString &why)
    {
        // Only the first reason is kept, so later failures that follow from it do not hide the
        // cause.
        if (error.isEmpty())
            error = why;
        return false;
    }

private:
    const QByteArray &m_file;
    int m_sectorSize;
};

QByteArray makeEntry(const QString &name, EntryType type, quint32 child)
{
    QByteArray raw(EntrySize, '\0');
    char *p = raw.data();
    // Names are cut to 31 units. The length field counts bytes including a terminating zero, which
    // the zero-filled entry already holds: "Root Entry" gives 22.
    const QString n = name.left(31);
    for (qsizetype i = 0; i < n.size(); ++i)
        biff::put16(p + 2 * i, n.at(i).unicode());
    biff::put16(p + 64, quint16((n.size() + 1) * 2));
    p[66] = char(type);
    p[67] = 1; // black: a one-node tree
    // No siblings, so each new entry stands alone under its parent.
    put32(p + 68, NoStream);
    put32(p + 72, NoStream);
    put32(p + 76, child);
    return raw;
}

} // namespace

namespace {

// The header's fields this reader needs.
struct Header
{
    bool v3 = true;
    int sectorSize = 512;
    quint32 fatCount = 0;
    quint32 firstDir = 0;
    quint32 cutoff = 0;
    quint32 firstMiniFat = 0;
    quint32 firstDifat = 0;
    quint32 difatCount = 0;
};

bool readHeader(const QByteArray &file, Header &hd, QString &why)
{
    // Fewer than 512 bytes cannot hold the header, and the first 8 bytes must match the signature.
    if (file.size() < 512 || std::memcmp(file.constData(), signature, 8) != 0) {
        why = QStringLiteral("not a compound file");
        return false;
    }
    const char *h = file.constData();
    const quint16 major = u16(h + 26);
    const quint16 shift = u16(h + 30);
    // Only version 3 with 512-byte sectors or version 4 with 4096-byte sectors is accepted. The
    // field at 32 must be 6, matching the 64-byte mini sectors.
    if (!((major == 3 && shift == 9) || (major == 4 && shift == 12)) || u16(h + 32) != 6) {
        why = QStringLiteral("unsupported compound file version");
        return false;
    }
    hd.v3 = major == 3;
    hd.sectorSize = 1 << shift;
    hd.fatCount = u32(h + 44);
    hd.firstDir = u32(h + 48);
    hd.cutoff = u32(h + 56);
    hd.firstMiniFat = u32(h + 60);
    hd.firstDifat = u32(h + 68);
    hd.difatCount = u32(h + 72);
    const qint64 sectorsInFile = sectorsFor(file.size(), hd.sectorSize);
    // Neither count can exceed the sectors the file holds. This check stops absurd counts before
    // anything is allocated or read.
    if (hd.fatCount > sectorsInFile || hd.difatCount > sectorsInFile) {
        why = QStringLiteral("file is truncated");
        return false;
    }
    return true;
}

// The FAT's own sectors (from the header and the DIFAT chain) and the table.
bool readFat(Reader &in, const char *h, const Header &hd, QList<quint32> &fatSectors,
             QList<quint32> &fat)
{
    // The header lists the first FAT sectors itself, starting at offset 76.
    for (int i = 0; i < HeaderDifatEntries && quint32(fatSectors.size()) < hd.fatCount; ++i)
        fatSectors.append(u32(h + 76 + 4 * i));
    quint32 difat = hd.firstDifat;
    // Bounded by difatCount, so a looping DIFAT chain still ends.
    for (quint32 i = 0; i < hd.difatCount && quint32(fatSectors.size()) < hd.fatCount; ++i) {
        QList<quint32> entries;
        if (!in.sectorEntries(difat, entries))
            return false;
        // The last entry of a DIFAT sector links to the next DIFAT sector, and the rest name FAT
        // sectors.
        difat = entries.takeLast();
        for (quint32 e : std::as_const(entries)) {
            if (quint32(fatSectors.size()) < hd.fatCount)
                fatSectors.append(e);
        }
    }
    if (quint32(fatSectors.size()) < hd.fatCount)
        return in.fail(QStringLiteral("file is truncated"));
    fat.reserve(fatSectors.size() * hd.sectorSize / 4);
    for (quint32 s : std::as_const(fatSectors)) {
        if (!in.sectorEntries(s, fat))
            return false;
    }
    return true;
}

bool readDirectory(Reader &in, const QList<quint32> &fat, QList<bool> &taken, const Header &hd,
                   Document &doc)
{
    QList<quint32> sectors;
    QByteArray dir;
    // The directory is read as whole sectors, since its entry has no size of its own.
    if (!in.chain(fat, hd.firstDir, sectors, taken) ||
        !in.gather(sectors, qint64(sectors.size()) * hd.sectorSize, dir))
        return false;
    if (dir.size() < EntrySize)
        return in.fail(QStringLiteral("no directory"));
    for (qsizetype at = 0; at + EntrySize <= dir.size(); at += EntrySize) {
        Entry e;
        e.raw = dir.mid(at, EntrySize);
        const char *p = e.raw.constData();
        // Bounded to the 64 bytes a name can occupy. The loop leaves out the terminator: 22 bytes
        // give 10 characters.
        const int nameBytes = qBound(0, int(u16(p + 64)), 64);
        for (int i = 0; i + 1 < nameBytes - 1; i += 2)
            e.name.append(QChar(u16(p + i)));
        e.type = quint8(p[66]);
        e.left = u32(p + 68);
        e.right = u32(p + 72);
        e.child = u32(p + 76);
        doc.entries.append(std::move(e));
    }
    // Entry 0 must be the root, since the mini stream and the tree of children start there.
    if (doc.entries.first().type != Root)
        return in.fail(QStringLiteral("no root entry"));
    return true;
}

qint64 entrySize(const Entry &e, bool v3)
{
    const quint64 low = u32(e.raw.constData() + 120);
    // Only version 4 reads the high 32 bits of the size; in version 3 they are left out.
    const quint64 high = v3 ? 0 : u32(e.raw.constData() + 124);
    return qint64(low | (high << 32));
}

quint32 entryStart(const Entry &e)
{
    return u32(e.raw.constData() + 116);
}

// The mini stream (the root's content) and the table of its 64-byte sectors.
bool readMiniStream(Reader &in, const QByteArray &file, const QList<quint32> &fat,
                    QList<bool> &taken, const Header &hd, const Entry &root, QByteArray &miniStream,
                    QList<quint32> &miniFat)
{
    const qint64 rootSize = entrySize(root, hd.v3);
    // The root's size is checked against the file before its chain is gathered.
    if (rootSize < 0 || rootSize > file.size())
        return in.fail(QStringLiteral("stream larger than the file"));
    QList<quint32> sectors;
    if (!in.chain(fat, entryStart(root), sectors, taken) ||
        !in.gather(sectors, rootSize, miniStream))
        return false;
    // Without a mini FAT the mini stream is still returned, but the mini table stays empty, and
    // any stream below the cutoff then fails its chain.
    if (hd.firstMiniFat == EndOfChain)
        return true;
    if (!in.chain(fat, hd.firstMiniFat, sectors, taken))
        return false;
    for (quint32 s : std::as_const(sectors)) {
        if (!in.sectorEntries(s, miniFat))
            return false;
    }
    return true;
}

bool gatherMini(Reader &in, const QList<quint32> &sectors, qint64 size,
                const QByteArray &miniStream, QByteArray &out)
{
    if (qint64(sectors.size()) * MiniSectorSize < size)
        return in.fail(QStringLiteral("stream shorter than its size"));
    out.reserve(size);
    for (quint32 s : sectors) {
        // Mini sectors count from the start of the mini stream, with no header to skip: sector 3
        // starts at 192.
        const qint64 at = qint64(s) * MiniSectorSize;
        const qint64 want = qMin<qint64>(MiniSectorSize, size - out.size());
        if (want <= 0)
            break;
        if (at + want > miniStream.size())
            return in.fail(QStringLiteral("file is truncated"));
        out.append(miniStream.constData() + at, want);
    }
    return true;
}

} // namespace

bool read(const QByteArray &file, Document &doc, QString *reason)
{
    doc.entries.clear();
    auto refuse = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    Header hd;
    QString why;
    if (!readHeader(file, hd, why))
        return refuse(why);

    Reader in(file, hd.sectorSize);
    QList<quint32> fatSectors;
    QList<quint32> fat;
    if (!readFat(in, file.constData(), hd, fatSectors, fat))
        return refuse(in.error);
    // Sectors of the file taken by a chain, and of the mini stream.
    QList<bool> taken(fat.size(), false);
    // The FAT's own sectors are marked as taken, so that no directory or stream chain can reuse
    // them.
    for (quint32 s : std::as_const(fatSectors)) {
        if (s < quint32(taken.size()))
            taken[s] = true;
    }
    QByteArray miniStream;
    QList<quint32> miniFat;
    if (!readDirectory(in, fat, taken, hd, doc) ||
        !readMiniStream(in, file, fat, taken, hd, doc.entries.first(), miniStream, miniFat))
        return refuse(in.error);
    // Mini sectors get their own ownership list, because their numbers index the mini stream
    // rather than the file.
    QList<bool> miniTaken(miniFat.size(), false);

    // With no sector in two chains the streams together fit in the file;
    // the sum is checked too before anything is copied.
    qint64 total = 0;
    QList<quint32> sectors;
    for (Entry &e : doc.entries) {
        if (e.type != Stream)
            continue;
        const qint64 size = entrySize(e, hd.v3);
        // The check is written as a subtraction so that the running total cannot overflow. It
        // keeps the sum of all stream sizes within the file size.
        if (size < 0 || size > file.size() - total)
            return refuse(QStringLiteral("streams larger than the file"));
        total += size;
        // An empty stream has no chain to follow and keeps empty content.
        if (size == 0)
            continue;
        // Streams below the cutoff live in the mini stream. With a cutoff of 4096, a stream of
        // 4095 bytes is mini and one of 4096 is not.
        const bool mini = quint64(size) < hd.cutoff;
        if (!in.chain(mini ? miniFat : fat, entryStart(e), sectors, mini ? miniTaken : taken))
            return refuse(in.error);
        const bool ok = mini ? gatherMini(in, sectors, size, miniStream, e.content)
                             : in.gather(sectors, size, e.content);
        if (!ok)
            return refuse(in.error);
    }
    return true;
}

int findRootStream(const Document &doc, const QString &name)
{
    if (doc.entries.isEmpty())
        return -1;
    // Walk the root's children: a tree linked by left and right siblings.
    QList<quint32> todo{doc.entries.first().child};
    int visited = 0;
    // At most one visit more than there are entries, so a sibling loop cannot keep the walk going.
    while (!todo.isEmpty() && visited++ <= doc.entries.size()) {
        const quint32 i = todo.takeLast();
        // Indices past the entries, including the no-sibling marker, are skipped.
        if (i >= quint32(doc.entries.size()))
            continue;
        const Entry &e = doc.entries.at(i);
        // Names are compared ignoring case, and the first match found is returned.
        if (e.type == Stream && e.name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
        todo.append(e.left);
        todo.append(e.right);
    }
    return -1;
}

namespace {

// The container orders siblings by name length first, then by the names
// upper-cased.
bool entryNameBefore(const QString &a, const QString &b)
{
    // For example, "Book" comes before "Workbook" because it is shorter, whatever its letters.
    if (a.size() != b.size())
        return a.size() < b.size();
    return a.toUpper() < b.toUpper();
}

void setLinks(Entry &e, quint32 left, quint32 right)
{
    e.left = left;
    e.right = right;
    put32(e.raw.data() + 68, left);
    put32(e.raw.data() + 72, right);
    e.raw[67] = 1; // black
}

// A balanced tree of sorted[first, last); answers its top entry.
quint32 linkBalanced(Document &doc, const QList<quint32> &sorted, qsizetype first, qsizetype last)
{
    if (first >= last)
        return NoStream;
    // With 5 children the entry at position 2 becomes the top, positions 0 and 1 go to its left
    // and positions 3 and 4 to its right.
    const qsizetype middle = first + (last - first) / 2;
    const quint32 left = linkBalanced(doc, sorted, first, middle);
    const quint32 right = linkBalanced(doc, sorted, middle + 1, last);
    setLinks(doc.entries[sorted.at(middle)], left, right);
    return sorted.at(middle);
}

} // namespace

void removeRootStream(Document &doc, int index)
{
    // Index 0 is the root and is never removed, and an index out of range leaves the document
    // unchanged.
    if (doc.entries.isEmpty() || index <= 0 || index >= doc.entries.size())
        return;
    QList<quint32> children;
    QList<quint32> todo{doc.entries.first().child};
    // seen stops a looping tree from being walked more than once.
    QList<bool> seen(doc.entries.size(), false);
    while (!todo.isEmpty()) {
        const quint32 i = todo.takeLast();
        if (i >= quint32(doc.entries.size()) || seen.at(i))
            continue;
        seen[i] = true;
        // The removed entry's own siblings are still followed, so none of its neighbours is lost.
        if (i != quint32(index))
            children.append(i);
        todo.append(doc.entries.at(i).left);
        todo.append(doc.entries.at(i).right);
    }
    // Sorting in the container's order makes the balanced tree below an ordered search tree.
    std::sort(children.begin(), children.end(), [&doc](quint32 a, quint32 b) {
        return entryNameBefore(doc.entries.at(a).name, doc.entries.at(b).name);
    });
    // All black, balanced: a valid red-black tree as far as readers check.
    Entry &root = doc.entries.first();
    // When no children remain, this is NoStream.
    root.child = linkBalanced(doc, children, 0, children.size());
    put32(root.raw.data() + 76, root.child);

    Entry unused;
    unused.raw = QByteArray(EntrySize, '\0');
    put32(unused.raw.data() + 68, NoStream);
    put32(unused.raw.data() + 72, NoStream);
    put32(unused.raw.data() + 76, NoStream);
    // The slot is kept as an empty entry rather than deleted, so the indices of all other entries
    // stay valid. The removed stream's content goes with it.
    doc.entries[index] = unused;
}

Document singleStreamDocument(const QString &name, const QByteArray &content)
{
    Document doc;
    Entry root;
    // The stream entry always sits at index 1, directly after the root.
    root.raw = makeEntry(QStringLiteral("Root Entry"), Root, 1);
    root.name = QStringLiteral("Root Entry");
    root.type = Root;
    root.child = 1;
    Entry stream;
    stream.raw = makeEntry(name, Stream, NoStream);
    stream.name = name;
    stream.type = Stream;
    stream.content = content;
    doc.entries = {root, stream};
    return doc;
}

bool writeSingleStream(QIODevice &out, const QString &name, qint64 size,
                       const std::function<bool(QIODevice &)> &writer)
{
    Document doc = singleStreamDocument(name, {});
    // A small stream must go into the mini stream, so it is produced into memory now. A larger
    // stream keeps its size and writer for write() to call. A negative size, cast to quint64,
    // takes the second path.
    if (quint64(size) < MiniStreamCutoff) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // If the writer fails, false is returned and nothing is written to out.
        if (!writer(buffer))
            return false;
        doc.entries[1].content = buffer.data();
    } else {
        doc.entries[1].size = size;
        doc.entries[1].writer = writer;
    }
    return write(doc, out);
}

} // namespace xls::cfb
