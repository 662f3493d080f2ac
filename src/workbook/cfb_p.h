// xls::cfb constants and sectorsFor: the container's layout, shared by its reader and writer.
#pragma once

#include <QtGlobal>

namespace xls::cfb {

// FAT values above MaxRegSect are markers, not sector numbers: a free sector, the end of a chain,
// a FAT sector or a DIFAT sector.
inline constexpr quint32 FreeSect = 0xFFFFFFFF;
inline constexpr quint32 EndOfChain = 0xFFFFFFFE;
inline constexpr quint32 FatSect = 0xFFFFFFFD;
inline constexpr quint32 DifSect = 0xFFFFFFFC;
inline constexpr quint32 MaxRegSect = 0xFFFFFFFA;
inline constexpr quint32 NoStream = 0xFFFFFFFF;
inline constexpr int EntrySize = 128;
inline constexpr int MiniSectorSize = 64;
// Streams shorter than this many bytes go in the mini stream.
inline constexpr quint32 MiniStreamCutoff = 4096;
inline constexpr int HeaderDifatEntries = 109;
inline constexpr char signature[8] = {char(0xD0), char(0xCF), char(0x11), char(0xE0),
                                      char(0xA1), char(0xB1), char(0x1A), char(0xE1)};

// Rounds up, for example 700 bytes in 512-byte sectors give (700 + 511) / 512 = 2, and zero bytes
// give zero sectors.
inline qint64 sectorsFor(qint64 bytes, int sectorSize)
{
    return (bytes + sectorSize - 1) / sectorSize;
}

} // namespace xls::cfb
