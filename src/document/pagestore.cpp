// PageStore: append, read, clear, moveToFile.
#include "pagestore.h"

#include <QDir>
#include <QTemporaryFile>

#include <limits>

PageStore::PageStore(qint64 memoryLimit) : m_memoryLimit(memoryLimit) {}

PageStore::~PageStore() = default;

PageStore::Record PageStore::append(const QByteArray &bytes)
{
    QMutexLocker lock(&m_mutex);
    const Record record{m_size, bytes.size()};
    if (!m_file && m_memory.size() + bytes.size() > m_memoryLimit && !m_fileFailed)
        moveToFile();
    if (m_file && !m_fileFailed) {
        if (m_file->write(bytes) == bytes.size()) {
            m_size += bytes.size();
            return record;
        }
        // A full disk half-way: what is on the file stays readable there,
        // the rest is kept in memory from here on.
        m_file->seek(m_size);
        m_fileFailed = true;
        m_memoryBase = m_size;
    }
    m_memory.append(bytes);
    m_size += bytes.size();
    return record;
}

QByteArray PageStore::read(const Record &record) const
{
    QMutexLocker lock(&m_mutex);
    if (record.offset >= m_memoryBase)
        return m_memory.mid(record.offset - m_memoryBase, record.size);
    // Written data may still sit in the file's buffer.
    m_file->flush();
    if (!m_file->seek(record.offset))
        return {};
    const QByteArray bytes = m_file->read(record.size);
    m_file->seek(m_size);
    return bytes;
}

void PageStore::clear()
{
    QMutexLocker lock(&m_mutex);
    m_memory.clear();
    m_file.reset();
    m_size = 0;
    m_memoryBase = 0;
    m_fileFailed = false;
}

bool PageStore::moveToFile()
{
    // Qt gives no folder when the one named for temporary files is missing;
    // the store then stays in memory rather than write anywhere else.
    const QString folder = QDir::tempPath();
    if (folder.isEmpty() || !QDir(folder).exists()) {
        m_fileFailed = true;
        return false;
    }
    // Readable by its owner only, and gone with the store.
    auto file = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/qv310-pages-XXXXXX"));
    if (!file->open() || file->write(m_memory) != m_memory.size()) {
        m_fileFailed = true;
        return false;
    }
    m_file = std::move(file);
    m_memory.clear();
    m_memoryBase = std::numeric_limits<qint64>::max();
    return true;
}
