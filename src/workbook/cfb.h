// xls::cfb::read, write, findRootStream, singleStreamDocument, writeSingleStream: the compound file
// around a workbook.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class QIODevice;

// The compound file that holds a workbook's streams ("Workbook", document
// properties, macros...). We read every stream, and write the whole directory
// back with the streams' contents laid out afresh, so streams we do not touch
// come out byte for byte as they went in.
namespace xls::cfb {

enum EntryType : quint8 { Unused = 0, Storage = 1, Stream = 2, Root = 5 };

struct Entry
{
    QByteArray raw; // the 128-byte directory entry as read
    QString name;
    quint8 type = Unused;
    quint32 left = 0xFFFFFFFF, right = 0xFFFFFFFF, child = 0xFFFFFFFF;
    QByteArray content; // streams only
    // A large stream may instead be written by a function, size bytes exactly.
    qint64 size = -1;
    std::function<bool(QIODevice &)> writer;

    qint64 streamSize() const { return writer ? size : content.size(); }
};

struct Document
{
    QList<Entry> entries; // in directory order; entry 0 is the root
};

// Reads the container and every stream in it; false with a reason when the
// data is no compound file or is damaged (truncated, broken chains).
bool read(const QByteArray &file, Document &doc, QString *reason);

// The index of the stream of that name directly below the root (names compare
// without regard to case, as in the container), or -1.
int findRootStream(const Document &doc, const QString &name);

// Drops the stream at that index from below the root: its entry becomes an
// unused one and the root's other children are linked afresh.
void removeRootStream(Document &doc, int index);

// A document of one stream below the root.
Document singleStreamDocument(const QString &name, const QByteArray &content);

// Writes the document as a version-3 compound file (512-byte sectors).
bool write(const Document &doc, QIODevice &out);

// A document of one stream below the root whose content a function writes.
bool writeSingleStream(QIODevice &out, const QString &name, qint64 size,
                       const std::function<bool(QIODevice &)> &writer);

} // namespace xls::cfb
