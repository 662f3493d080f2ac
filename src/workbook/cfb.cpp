// xls::cfb::read, write, findRootStream, singleStreamDocument, writeSingleStream: the compound file
// around a workbook.
#include "cfb.h"

#include "biff.h"

#include <QBuffer>
#include <QIODevice>

#include <algorithm>

namespace xls::cfb {

using biff::put32;
using biff::u16;
using biff::u32;

namespace {

constexpr quint32 FreeSect = 0xFFFFFFFF;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FatSect = 0xFFFFFFFD;
constexpr quint32 DifSect = 0xFFFFFFFC;
constexpr quint32 MaxRegSect = 0xFFFFFFFA;
constexpr quint32 NoStream = 0xFFFFFFFF;
constexpr int EntrySize = 128;
constexpr int MiniSectorSize = 64;
constexpr quint32 MiniStreamCutoff = 4096;
constexpr int HeaderDifatEntries = 109;
const char signature[8] = {char(0xD0), char(0xCF), char(0x11), char(0xE0),
                           char(0xA1), char(0xB1), char(0x1A), char(0xE1)};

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
        if (owner.size() < table.size())
            owner.resize(table.size(), false);
        quint32 s = start;
        while (s != EndOfChain) {
            if (s > MaxRegSect || s >= quint32(table.size()))
                return fail(QStringLiteral("broken sector chain"));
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
        if (qint64(sectors.size()) * m_sectorSize < size)
            return fail(QStringLiteral("stream shorter than its size"));
        out.clear();
        out.reserve(size);
        for (quint32 s : sectors) {
            const qint64 want = qMin<qint64>(m_sectorSize, size - out.size());
            if (want <= 0)
                break;
            const qint64 at = (qint64(s) + 1) * m_sectorSize;
            if (at + want > m_file.size())
                return fail(QStringLiteral("file is truncated"));
            out.append(m_file.constData() + at, want);
        }
        return true;
    }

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
    const QString n = name.left(31);
    for (qsizetype i = 0; i < n.size(); ++i)
        biff::put16(p + 2 * i, n.at(i).unicode());
    biff::put16(p + 64, quint16((n.size() + 1) * 2));
    p[66] = char(type);
    p[67] = 1; // black: a one-node tree
    put32(p + 68, NoStream);
    put32(p + 72, NoStream);
    put32(p + 76, child);
    return raw;
}

qint64 sectorsFor(qint64 bytes, int sectorSize)
{
    return (bytes + sectorSize - 1) / sectorSize;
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
    if (file.size() < 512 || std::memcmp(file.constData(), signature, 8) != 0)
        return refuse(QStringLiteral("not a compound file"));
    const char *h = file.constData();
    const quint16 major = u16(h + 26);
    const quint16 shift = u16(h + 30);
    if (!((major == 3 && shift == 9) || (major == 4 && shift == 12)) || u16(h + 32) != 6)
        return refuse(QStringLiteral("unsupported compound file version"));
    const int sectorSize = 1 << shift;
    const quint32 fatCount = u32(h + 44);
    const quint32 firstDir = u32(h + 48);
    const quint32 cutoff = u32(h + 56);
    const quint32 firstMiniFat = u32(h + 60);
    const quint32 firstDifat = u32(h + 68);
    const quint32 difatCount = u32(h + 72);
    const qint64 sectorsInFile = sectorsFor(file.size(), sectorSize);
    if (fatCount > sectorsInFile || difatCount > sectorsInFile)
        return refuse(QStringLiteral("file is truncated"));

    Reader in(file, sectorSize);
    QList<quint32> fatSectors;
    for (int i = 0; i < HeaderDifatEntries && quint32(fatSectors.size()) < fatCount; ++i)
        fatSectors.append(u32(h + 76 + 4 * i));
    quint32 difat = firstDifat;
    for (quint32 i = 0; i < difatCount && quint32(fatSectors.size()) < fatCount; ++i) {
        QList<quint32> entries;
        if (!in.sectorEntries(difat, entries))
            return refuse(in.error);
        difat = entries.takeLast();
        for (quint32 e : std::as_const(entries)) {
            if (quint32(fatSectors.size()) < fatCount)
                fatSectors.append(e);
        }
    }
    if (quint32(fatSectors.size()) < fatCount)
        return refuse(QStringLiteral("file is truncated"));
    QList<quint32> fat;
    fat.reserve(fatSectors.size() * sectorSize / 4);
    for (quint32 s : std::as_const(fatSectors)) {
        if (!in.sectorEntries(s, fat))
            return refuse(in.error);
    }
    // Sectors of the file taken by a chain, and of the mini stream.
    QList<bool> taken(fat.size(), false);
    for (quint32 s : std::as_const(fatSectors)) {
        if (s < quint32(taken.size()))
            taken[s] = true;
    }

    QList<quint32> sectors;
    QByteArray dir;
    if (!in.chain(fat, firstDir, sectors, taken) ||
        !in.gather(sectors, qint64(sectors.size()) * sectorSize, dir))
        return refuse(in.error);
    if (dir.size() < EntrySize)
        return refuse(QStringLiteral("no directory"));
    const bool v3 = major == 3;
    for (qsizetype at = 0; at + EntrySize <= dir.size(); at += EntrySize) {
        Entry e;
        e.raw = dir.mid(at, EntrySize);
        const char *p = e.raw.constData();
        const int nameBytes = qBound(0, int(u16(p + 64)), 64);
        for (int i = 0; i + 1 < nameBytes - 1; i += 2)
            e.name.append(QChar(u16(p + i)));
        e.type = quint8(p[66]);
        e.left = u32(p + 68);
        e.right = u32(p + 72);
        e.child = u32(p + 76);
        doc.entries.append(std::move(e));
    }
    if (doc.entries.first().type != Root)
        return refuse(QStringLiteral("no root entry"));

    auto sizeOf = [v3](const Entry &e) {
        const quint64 low = u32(e.raw.constData() + 120);
        const quint64 high = v3 ? 0 : u32(e.raw.constData() + 124);
        return qint64(low | (high << 32));
    };
    auto startOf = [](const Entry &e) { return u32(e.raw.constData() + 116); };

    const qint64 rootSize = sizeOf(doc.entries.first());
    if (rootSize < 0 || rootSize > file.size())
        return refuse(QStringLiteral("stream larger than the file"));
    QByteArray miniStream;
    if (!in.chain(fat, startOf(doc.entries.first()), sectors, taken) ||
        !in.gather(sectors, rootSize, miniStream))
        return refuse(in.error);
    QList<quint32> miniFat;
    if (firstMiniFat != EndOfChain) {
        QList<quint32> miniFatSectors;
        if (!in.chain(fat, firstMiniFat, miniFatSectors, taken))
            return refuse(in.error);
        for (quint32 s : std::as_const(miniFatSectors)) {
            if (!in.sectorEntries(s, miniFat))
                return refuse(in.error);
        }
    }
    QList<bool> miniTaken(miniFat.size(), false);

    // With no sector in two chains the streams together fit in the file;
    // the sum is checked too before anything is copied.
    qint64 total = 0;
    for (Entry &e : doc.entries) {
        if (e.type != Stream)
            continue;
        const qint64 size = sizeOf(e);
        if (size < 0 || size > file.size() - total)
            return refuse(QStringLiteral("streams larger than the file"));
        total += size;
        if (size == 0)
            continue;
        const bool mini = quint64(size) < cutoff;
        if (!in.chain(mini ? miniFat : fat, startOf(e), sectors, mini ? miniTaken : taken))
            return refuse(in.error);
        if (quint64(size) < cutoff) {
            if (qint64(sectors.size()) * MiniSectorSize < size)
                return refuse(QStringLiteral("stream shorter than its size"));
            e.content.reserve(size);
            for (quint32 s : std::as_const(sectors)) {
                const qint64 at = qint64(s) * MiniSectorSize;
                const qint64 want = qMin<qint64>(MiniSectorSize, size - e.content.size());
                if (want <= 0)
                    break;
                if (at + want > miniStream.size())
                    return refuse(QStringLiteral("file is truncated"));
                e.content.append(miniStream.constData() + at, want);
            }
        } else if (!in.gather(sectors, size, e.content)) {
            return refuse(in.error);
        }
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
    while (!todo.isEmpty() && visited++ <= doc.entries.size()) {
        const quint32 i = todo.takeLast();
        if (i >= quint32(doc.entries.size()))
            continue;
        const Entry &e = doc.entries.at(i);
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
    const qsizetype middle = first + (last - first) / 2;
    const quint32 left = linkBalanced(doc, sorted, first, middle);
    const quint32 right = linkBalanced(doc, sorted, middle + 1, last);
    setLinks(doc.entries[sorted.at(middle)], left, right);
    return sorted.at(middle);
}

} // namespace

void removeRootStream(Document &doc, int index)
{
    if (doc.entries.isEmpty() || index <= 0 || index >= doc.entries.size())
        return;
    QList<quint32> children;
    QList<quint32> todo{doc.entries.first().child};
    QList<bool> seen(doc.entries.size(), false);
    while (!todo.isEmpty()) {
        const quint32 i = todo.takeLast();
        if (i >= quint32(doc.entries.size()) || seen.at(i))
            continue;
        seen[i] = true;
        if (i != quint32(index))
            children.append(i);
        todo.append(doc.entries.at(i).left);
        todo.append(doc.entries.at(i).right);
    }
    std::sort(children.begin(), children.end(), [&doc](quint32 a, quint32 b) {
        return entryNameBefore(doc.entries.at(a).name, doc.entries.at(b).name);
    });
    // All black, balanced: a valid red-black tree as far as readers check.
    Entry &root = doc.entries.first();
    root.child = linkBalanced(doc, children, 0, children.size());
    put32(root.raw.data() + 76, root.child);

    Entry unused;
    unused.raw = QByteArray(EntrySize, '\0');
    put32(unused.raw.data() + 68, NoStream);
    put32(unused.raw.data() + 72, NoStream);
    put32(unused.raw.data() + 76, NoStream);
    doc.entries[index] = unused;
}

Document singleStreamDocument(const QString &name, const QByteArray &content)
{
    Document doc;
    Entry root;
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
    if (quint64(size) < MiniStreamCutoff) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        if (!writer(buffer))
            return false;
        doc.entries[1].content = buffer.data();
    } else {
        doc.entries[1].size = size;
        doc.entries[1].writer = writer;
    }
    return write(doc, out);
}

bool write(const Document &doc, QIODevice &out)
{
    constexpr int sectorSize = 512;
    constexpr int perSector = sectorSize / 4;
    const qsizetype count = doc.entries.size();
    if (count == 0 || doc.entries.first().type != Root)
        return false;

    // Small streams live in the mini stream, in 64-byte sectors.
    QList<quint32> start(count, EndOfChain);
    QList<quint32> miniFat;
    QList<qsizetype> bigStreams;
    for (qsizetype i = 0; i < count; ++i) {
        const Entry &e = doc.entries.at(i);
        if (e.type != Stream || e.streamSize() <= 0)
            continue;
        if (quint64(e.streamSize()) >= MiniStreamCutoff) {
            bigStreams.append(i);
            continue;
        }
        if (e.writer)
            return false; // small streams go into the mini stream from memory
        const quint32 n = quint32(sectorsFor(e.content.size(), MiniSectorSize));
        start[i] = quint32(miniFat.size());
        for (quint32 k = 0; k < n; ++k)
            miniFat.append(k + 1 < n ? start[i] + k + 1 : EndOfChain);
    }
    const qint64 miniStreamSize = qint64(miniFat.size()) * MiniSectorSize;

    QList<quint32> fat;
    auto allocate = [&fat](qint64 sectors, quint32 mark = 0) {
        const quint32 first = sectors > 0 ? quint32(fat.size()) : EndOfChain;
        for (qint64 k = 0; k < sectors; ++k)
            fat.append(mark ? mark : (k + 1 < sectors ? quint32(fat.size()) + 1 : EndOfChain));
        return first;
    };
    for (qsizetype i : std::as_const(bigStreams))
        start[i] = allocate(sectorsFor(doc.entries.at(i).streamSize(), sectorSize));
    const quint32 miniStreamStart = allocate(sectorsFor(miniStreamSize, sectorSize));
    const qint64 miniFatSectors = sectorsFor(qint64(miniFat.size()) * 4, sectorSize);
    const quint32 miniFatStart = allocate(miniFatSectors);
    const qint64 dirSectors = sectorsFor(count * EntrySize, sectorSize);
    const quint32 dirStart = allocate(dirSectors);

    // The FAT describes itself and the DIFAT sectors that list it.
    qint64 fatSectors = 1, difatSectors = 0;
    for (;;) {
        difatSectors = fatSectors > HeaderDifatEntries
                           ? sectorsFor(fatSectors - HeaderDifatEntries, perSector - 1)
                           : 0;
        if (fatSectors * perSector >= fat.size() + fatSectors + difatSectors)
            break;
        ++fatSectors;
    }
    const quint32 fatStart = allocate(fatSectors, FatSect);
    const quint32 difatStart = allocate(difatSectors, DifSect);
    fat.resize(fatSectors * perSector, FreeSect);

    QByteArray header(sectorSize, '\0');
    char *h = header.data();
    std::memcpy(h, signature, 8);
    biff::put16(h + 24, 0x003E);
    biff::put16(h + 26, 0x0003);
    biff::put16(h + 28, 0xFFFE);
    biff::put16(h + 30, 9);
    biff::put16(h + 32, 6);
    put32(h + 44, quint32(fatSectors));
    put32(h + 48, dirStart);
    put32(h + 56, MiniStreamCutoff);
    put32(h + 60, miniFatStart);
    put32(h + 64, quint32(miniFatSectors));
    put32(h + 68, difatSectors ? difatStart : EndOfChain);
    put32(h + 72, quint32(difatSectors));
    for (int i = 0; i < HeaderDifatEntries; ++i)
        put32(h + 76 + 4 * i, i < fatSectors ? fatStart + quint32(i) : FreeSect);

    bool ok = out.write(header) == header.size();
    // With no data, only the padding after size bytes already written.
    auto writePadded = [&out, &ok](const char *data, qint64 size) {
        if (data && size > 0)
            ok = ok && out.write(data, size) == size;
        const qint64 pad = (sectorSize - size % sectorSize) % sectorSize;
        if (pad > 0)
            ok = ok && out.write(QByteArray(pad, '\0')) == pad;
    };
    auto writeTable = [&writePadded](const QList<quint32> &table, qint64 sectors) {
        QByteArray bytes(sectors * sectorSize, '\xFF');
        for (qsizetype i = 0; i < table.size(); ++i)
            put32(bytes.data() + 4 * i, table.at(i));
        writePadded(bytes.constData(), bytes.size());
    };

    for (qsizetype i : std::as_const(bigStreams)) {
        const Entry &e = doc.entries.at(i);
        if (e.writer) {
            const qint64 before = out.pos();
            ok = ok && e.writer(out) && out.pos() - before == e.size;
            writePadded(nullptr, e.size);
        } else {
            writePadded(e.content.constData(), e.content.size());
        }
    }
    if (miniStreamSize > 0) {
        QByteArray mini;
        mini.reserve(miniStreamSize);
        for (const Entry &e : doc.entries) {
            if (e.type == Stream && !e.content.isEmpty() &&
                quint64(e.content.size()) < MiniStreamCutoff) {
                mini.append(e.content);
                mini.append(QByteArray(
                    (MiniSectorSize - e.content.size() % MiniSectorSize) % MiniSectorSize, '\0'));
            }
        }
        writePadded(mini.constData(), mini.size());
    }
    if (miniFatSectors > 0)
        writeTable(miniFat, miniFatSectors);

    QByteArray dir;
    dir.reserve(dirSectors * sectorSize);
    for (qsizetype i = 0; i < count; ++i) {
        QByteArray raw = doc.entries.at(i).raw.leftJustified(EntrySize, '\0', true);
        char *p = raw.data();
        const Entry &e = doc.entries.at(i);
        if (e.type == Root) {
            put32(p + 116, miniStreamSize > 0 ? miniStreamStart : EndOfChain);
            put32(p + 120, quint32(miniStreamSize));
            put32(p + 124, 0);
        } else if (e.type == Stream) {
            put32(p + 116, start.at(i));
            put32(p + 120, quint32(e.streamSize()));
            put32(p + 124, 0);
        }
        dir.append(raw);
    }
    while (dir.size() < dirSectors * sectorSize) {
        QByteArray empty(EntrySize, '\0');
        put32(empty.data() + 68, NoStream);
        put32(empty.data() + 72, NoStream);
        put32(empty.data() + 76, NoStream);
        dir.append(empty);
    }
    writePadded(dir.constData(), dir.size());
    writeTable(fat, fatSectors);

    // DIFAT sectors: 127 further FAT sector numbers and the next DIFAT sector.
    for (qint64 d = 0; d < difatSectors; ++d) {
        QList<quint32> entries(perSector, FreeSect);
        for (int k = 0; k < perSector - 1; ++k) {
            const qint64 f = HeaderDifatEntries + d * (perSector - 1) + k;
            if (f < fatSectors)
                entries[k] = fatStart + quint32(f);
        }
        entries[perSector - 1] = d + 1 < difatSectors ? difatStart + quint32(d) + 1 : EndOfChain;
        writeTable(entries, 1);
    }
    return ok;
}

} // namespace xls::cfb
