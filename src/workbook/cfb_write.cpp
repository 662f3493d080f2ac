// xls::cfb::write (planLayout, header, SectorWriter, directory, writeDifat): a document written
// as a version-3 compound file.
#include "cfb.h"

#include "biff.h"
#include "cfb_p.h"

#include <QIODevice>

#include <cstring>

namespace xls::cfb {

using biff::put32;

namespace {

constexpr int sectorSize = 512;
// FAT entries per sector: 128 four-byte sector numbers.
constexpr int perSector = sectorSize / 4;

// Where each part of the file goes, in sectors, before anything is written.
struct Layout
{
    // Indexed by entry. It holds EndOfChain for entries with no stream of their own, and a mini
    // sector number for small streams.
    QList<quint32> start;        // first sector of each entry's stream
    QList<quint32> miniFat;      // chains in the mini stream
    QList<qsizetype> bigStreams; // entries written as sectors of their own
    // One entry per sector, in file order after the header, so the order of the allocate calls
    // must match the order in which write() emits the parts.
    QList<quint32> fat;
    qint64 miniStreamSize = 0;
    quint32 miniStreamStart = EndOfChain;
    qint64 miniFatSectors = 0;
    quint32 miniFatStart = EndOfChain;
    qint64 dirSectors = 0;
    quint32 dirStart = EndOfChain;
    // Starts at one and grows in planLayout until the FAT covers every sector, its own sectors
    // included.
    qint64 fatSectors = 1;
    qint64 difatSectors = 0;
    quint32 fatStart = EndOfChain;
    quint32 difatStart = EndOfChain;

    // Appends sectors to the FAT and returns the first, or EndOfChain when there are none. Without
    // a mark, each sector links to the next and the last ends the chain; with a mark, every sector
    // carries it.
    quint32 allocate(qint64 sectors, quint32 mark = 0)
    {
        const quint32 first = sectors > 0 ? quint32(fat.size()) : EndOfChain;
        for (qint64 k = 0; k < sectors; ++k)
            fat.append(mark ? mark : (k + 1 < sectors ? quint32(fat.size()) + 1 : EndOfChain));
        return first;
    }
};

// Small streams live in the mini stream, in 64-byte sectors; false when one
// of them would have to be written by a function.
bool planMiniStreams(const Document &doc, Layout &lay)
{
    for (qsizetype i = 0; i < doc.entries.size(); ++i) {
        const Entry &e = doc.entries.at(i);
        if (e.type != Stream || e.streamSize() <= 0)
            continue;
        // A stream of exactly 4096 bytes already gets sectors of its own.
        if (quint64(e.streamSize()) >= MiniStreamCutoff) {
            lay.bigStreams.append(i);
            continue;
        }
        // A function-written stream can only go straight to sectors, never into the packed mini
        // stream.
        if (e.writer)
            return false;
        const quint32 n = quint32(sectorsFor(e.content.size(), MiniSectorSize));
        // Mini sectors are numbered in entry order, and writeStreams packs contents in that same
        // order; a 100-byte stream takes two mini sectors, k and k+1.
        lay.start[i] = quint32(lay.miniFat.size());
        for (quint32 k = 0; k < n; ++k)
            lay.miniFat.append(k + 1 < n ? lay.start[i] + k + 1 : EndOfChain);
    }
    lay.miniStreamSize = qint64(lay.miniFat.size()) * MiniSectorSize;
    return true;
}

bool planLayout(const Document &doc, Layout &lay)
{
    const qsizetype count = doc.entries.size();
    lay.start = QList<quint32>(count, EndOfChain);
    if (!planMiniStreams(doc, lay))
        return false;
    // The allocation order here is the write order: big streams, mini stream, mini FAT, directory,
    // then FAT and DIFAT.
    for (qsizetype i : std::as_const(lay.bigStreams))
        lay.start[i] = lay.allocate(sectorsFor(doc.entries.at(i).streamSize(), sectorSize));
    lay.miniStreamStart = lay.allocate(sectorsFor(lay.miniStreamSize, sectorSize));
    lay.miniFatSectors = sectorsFor(qint64(lay.miniFat.size()) * 4, sectorSize);
    lay.miniFatStart = lay.allocate(lay.miniFatSectors);
    lay.dirSectors = sectorsFor(count * EntrySize, sectorSize);
    lay.dirStart = lay.allocate(lay.dirSectors);

    // The FAT describes itself and the DIFAT sectors that list it.
    for (;;) {
        // For example, 300 sectors before the FAT need three FAT sectors, since 128 < 301, 256 <
        // 302 and 384 >= 303; past 109 FAT sectors, each DIFAT sector lists 127 more.
        lay.difatSectors = lay.fatSectors > HeaderDifatEntries
                               ? sectorsFor(lay.fatSectors - HeaderDifatEntries, perSector - 1)
                               : 0;
        if (lay.fatSectors * perSector >= lay.fat.size() + lay.fatSectors + lay.difatSectors)
            break;
        ++lay.fatSectors;
    }
    lay.fatStart = lay.allocate(lay.fatSectors, FatSect);
    lay.difatStart = lay.allocate(lay.difatSectors, DifSect);
    // Unused slots in the last FAT sector are marked free.
    lay.fat.resize(lay.fatSectors * perSector, FreeSect);
    return true;
}

QByteArray header(const Layout &lay)
{
    QByteArray bytes(sectorSize, '\0');
    char *h = bytes.data();
    std::memcpy(h, signature, 8);
    // Version, byte-order mark and sector shifts 9 and 6, giving the 512- and 64-byte sectors used
    // here.
    biff::put16(h + 24, 0x003E);
    biff::put16(h + 26, 0x0003);
    biff::put16(h + 28, 0xFFFE);
    biff::put16(h + 30, 9);
    biff::put16(h + 32, 6);
    put32(h + 44, quint32(lay.fatSectors));
    put32(h + 48, lay.dirStart);
    put32(h + 56, MiniStreamCutoff);
    put32(h + 60, lay.miniFatStart);
    put32(h + 64, quint32(lay.miniFatSectors));
    put32(h + 68, lay.difatSectors ? lay.difatStart : EndOfChain);
    put32(h + 72, quint32(lay.difatSectors));
    // The FAT sectors are consecutive from fatStart, so the header's 109 slots list the first of
    // them and the DIFAT sectors list the rest.
    for (int i = 0; i < HeaderDifatEntries; ++i)
        put32(h + 76 + 4 * i, i < lay.fatSectors ? lay.fatStart + quint32(i) : FreeSect);
    return bytes;
}

// Writes whole sectors and remembers whether every write went through.
class SectorWriter
{
public:
    explicit SectorWriter(QIODevice &device) : out(device) {}

    QIODevice &out;
    // Sticky: once a write fails, later writes are skipped and write() returns false.
    bool ok = true;

    // With no data, only the padding after size bytes already written.
    void padded(const char *data, qint64 size)
    {
        if (data && size > 0)
            ok = ok && out.write(data, size) == size;
        // Pads to the sector boundary, so 700 bytes get 324 zero bytes and a multiple of 512 gets
        // none.
        const qint64 pad = (sectorSize - size % sectorSize) % sectorSize;
        if (pad > 0)
            ok = ok && out.write(QByteArray(pad, '\0')) == pad;
    }

    void table(const QList<quint32> &entries, qint64 sectors)
    {
        // Slots past the given entries stay as 0xFF bytes, which read as FreeSect.
        QByteArray bytes(sectors * sectorSize, '\xFF');
        for (qsizetype i = 0; i < entries.size(); ++i)
            put32(bytes.data() + 4 * i, entries.at(i));
        padded(bytes.constData(), bytes.size());
    }
};

void writeStreams(const Document &doc, const Layout &lay, SectorWriter &w)
{
    for (qsizetype i : std::as_const(lay.bigStreams)) {
        const Entry &e = doc.entries.at(i);
        if (e.writer) {
            const qint64 before = w.out.pos();
            // The function must write exactly size bytes, or the chain planned for it would not
            // match.
            w.ok = w.ok && e.writer(w.out) && w.out.pos() - before == e.size;
            w.padded(nullptr, e.size);
        } else {
            w.padded(e.content.constData(), e.content.size());
        }
    }
    if (lay.miniStreamSize == 0)
        return;
    QByteArray mini;
    mini.reserve(lay.miniStreamSize);
    // Same entries and order as planMiniStreams, each rounded up to 64 bytes, so every stream
    // lands at the mini sector planned for it.
    for (const Entry &e : doc.entries) {
        if (e.type == Stream && !e.content.isEmpty() &&
            quint64(e.content.size()) < MiniStreamCutoff) {
            mini.append(e.content);
            mini.append(QByteArray(
                (MiniSectorSize - e.content.size() % MiniSectorSize) % MiniSectorSize, '\0'));
        }
    }
    w.padded(mini.constData(), mini.size());
}

QByteArray directory(const Document &doc, const Layout &lay)
{
    QByteArray dir;
    dir.reserve(lay.dirSectors * sectorSize);
    for (qsizetype i = 0; i < doc.entries.size(); ++i) {
        // Fields read from the file are kept and only the start sector and size are rewritten;
        // entries shorter than 128 bytes are zero-filled and longer ones are cut.
        QByteArray raw = doc.entries.at(i).raw.leftJustified(EntrySize, '\0', true);
        char *p = raw.data();
        const Entry &e = doc.entries.at(i);
        // The root's start and size describe the mini stream; the size's high four bytes are
        // zeroed, as version 3 requires.
        if (e.type == Root) {
            put32(p + 116, lay.miniStreamSize > 0 ? lay.miniStreamStart : EndOfChain);
            put32(p + 120, quint32(lay.miniStreamSize));
            put32(p + 124, 0);
        } else if (e.type == Stream) {
            put32(p + 116, lay.start.at(i));
            put32(p + 120, quint32(e.streamSize()));
            put32(p + 124, 0);
        }
        dir.append(raw);
    }
    // Fills the last directory sector with unused entries whose sibling and child links are
    // NoStream.
    while (dir.size() < lay.dirSectors * sectorSize) {
        QByteArray empty(EntrySize, '\0');
        put32(empty.data() + 68, NoStream);
        put32(empty.data() + 72, NoStream);
        put32(empty.data() + 76, NoStream);
        dir.append(empty);
    }
    return dir;
}

// DIFAT sectors: 127 further FAT sector numbers and the next DIFAT sector.
void writeDifat(const Layout &lay, SectorWriter &w)
{
    for (qint64 d = 0; d < lay.difatSectors; ++d) {
        QList<quint32> entries(perSector, FreeSect);
        for (int k = 0; k < perSector - 1; ++k) {
            // For example, DIFAT sector 0 lists FAT sectors 109 to 235, and sector 1 lists those
            // from 236 on.
            const qint64 f = HeaderDifatEntries + d * (perSector - 1) + k;
            if (f < lay.fatSectors)
                entries[k] = lay.fatStart + quint32(f);
        }
        // The last slot chains to the next DIFAT sector; these sectors are consecutive from
        // difatStart.
        entries[perSector - 1] =
            d + 1 < lay.difatSectors ? lay.difatStart + quint32(d) + 1 : EndOfChain;
        w.table(entries, 1);
    }
}

} // namespace

bool write(const Document &doc, QIODevice &out)
{
    if (doc.entries.isEmpty() || doc.entries.first().type != Root)
        return false;
    Layout lay;
    if (!planLayout(doc, lay))
        return false;

    SectorWriter w(out);
    const QByteArray head = header(lay);
    w.ok = out.write(head) == head.size();
    // The parts follow planLayout's allocation order, so each lands at the sector numbers that the
    // FAT and the header name.
    writeStreams(doc, lay, w);
    if (lay.miniFatSectors > 0)
        w.table(lay.miniFat, lay.miniFatSectors);
    const QByteArray dir = directory(doc, lay);
    w.padded(dir.constData(), dir.size());
    w.table(lay.fat, lay.fatSectors);
    writeDifat(lay, w);
    return w.ok;
}

} // namespace xls::cfb
