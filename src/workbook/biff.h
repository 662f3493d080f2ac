// xls::biff record helpers, shortUnicodeString, fitsCompressed, clampCellText: BIFF8 records.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstring>

// Little helpers for BIFF8 records: every record is a 2-byte type, a 2-byte
// length and at most 8224 bytes of data; longer contents go on in CONTINUE.
namespace xls::biff {

enum RecordType : quint16 {
    BOF = 0x0809,
    EOF_ = 0x000A,
    INDEX = 0x020B,
    DBCELL = 0x00D7,
    DIMENSIONS = 0x0200,
    ROW = 0x0208,
    DEFCOLWIDTH = 0x0055,
    COLINFO = 0x007D,
    DEFAULTROWHEIGHT = 0x0225,
    WINDOW1 = 0x003D,
    WINDOW2 = 0x023E,
    CODEPAGE = 0x0042,
    FONT = 0x0031,
    XF = 0x00E0,
    STYLE = 0x0293,
    BOUNDSHEET = 0x0085,
    SST = 0x00FC,
    EXTSST = 0x00FF,
    CONTINUE = 0x003C,
    FILEPASS = 0x002F,
    LABELSST = 0x00FD,
    // Cell records: every one starts with the row and the column.
    FORMULA = 0x0006,
    MULRK = 0x00BD,
    MULBLANK = 0x00BE,
    RSTRING = 0x00D6,
    BLANK = 0x0201,
    NUMBER = 0x0203,
    LABEL = 0x0204,
    BOOLERR = 0x0205,
    RK = 0x027E,
};

constexpr int MaxRecordData = 8224;
constexpr int BiffVersion8 = 0x0600;
constexpr int SheetRows = 65536;
constexpr int SheetColumns = 256;
constexpr int MaxCellChars = 32767;
constexpr int RowsPerBlock = 32;
// BOF substream kinds.
constexpr int GlobalsSubstream = 0x0005;
constexpr int WorksheetSubstream = 0x0010;

inline quint16 u16(const char *p)
{
    return quint16(quint8(p[0]) | (quint8(p[1]) << 8));
}

inline quint32 u32(const char *p)
{
    return quint32(u16(p)) | (quint32(u16(p + 2)) << 16);
}

inline void put16(char *p, quint16 v)
{
    p[0] = char(v & 0xFF);
    p[1] = char(v >> 8);
}

inline void put32(char *p, quint32 v)
{
    put16(p, quint16(v & 0xFFFF));
    put16(p + 2, quint16(v >> 16));
}

inline void append16(QByteArray &out, quint16 v)
{
    char b[2];
    put16(b, v);
    out.append(b, 2);
}

inline void append32(QByteArray &out, quint32 v)
{
    char b[4];
    put32(b, v);
    out.append(b, 4);
}

inline bool isCellRecord(quint16 type)
{
    switch (type) {
    case FORMULA:
    case MULRK:
    case MULBLANK:
    case RSTRING:
    case BLANK:
    case NUMBER:
    case LABEL:
    case BOOLERR:
    case RK:
    case LABELSST:
        return true;
    default:
        return false;
    }
}

// Appends a record header and returns the position of its length field, for
// records whose length is known only once their data is written.
inline qsizetype beginRecord(QByteArray &out, quint16 type)
{
    append16(out, type);
    append16(out, 0);
    return out.size() - 2;
}

inline void endRecord(QByteArray &out, qsizetype lengthPos)
{
    put16(out.data() + lengthPos, quint16(out.size() - lengthPos - 2));
}

inline void appendRecord(QByteArray &out, quint16 type, const QByteArray &data)
{
    append16(out, type);
    append16(out, quint16(data.size()));
    out.append(data);
}

// A string with an 8-bit length (sheet and font names): compressed when every
// character fits in one byte.
QByteArray shortUnicodeString(QStringView text);

// Whether every UTF-16 unit fits in one byte, so the string can be stored
// "compressed" (one byte a character).
bool fitsCompressed(QStringView text);

// The cell text as a cell can hold it: at most 32,767 units, never ending in
// half a surrogate pair.
QString clampCellText(const QString &text);

} // namespace xls::biff
