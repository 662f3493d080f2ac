// PageStore: append, read, clear; where a document keeps its finished pages.
#pragma once

#include <QByteArray>
#include <QMutex>

#include <memory>

class QTemporaryFile;

// An append-only store of byte records. The first records stay in memory;
// once they pass a limit, the store moves to a temporary file and goes on
// there, so a report of thousands of pages holds a few bytes per page
// instead of its drawing. When no file can be written it keeps everything in
// memory, as a document did before.
class PageStore
{
public:
    struct Record
    {
        qint64 offset = 0;
        qint64 size = 0;
    };

    explicit PageStore(qint64 memoryLimit = 4 * 1024 * 1024);
    ~PageStore();
    PageStore(const PageStore &) = delete;
    PageStore &operator=(const PageStore &) = delete;

    Record append(const QByteArray &bytes);
    // Safe from any thread; appending is for one thread at a time.
    QByteArray read(const Record &record) const;
    void clear();
    // Takes effect from the next record on.
    void setMemoryLimit(qint64 bytes) { m_memoryLimit = bytes; }

    // What is held in memory, and whether the rest went to a file.
    qint64 memoryBytes() const { return m_memory.size(); }
    bool onDisk() const { return m_file != nullptr; }

private:
    bool moveToFile();

    qint64 m_memoryLimit;
    QByteArray m_memory;
    std::unique_ptr<QTemporaryFile> m_file;
    qint64 m_size = 0;       // of all records
    qint64 m_memoryBase = 0; // records from here on are in m_memory
    bool m_fileFailed = false;
    mutable QMutex m_mutex;
};
