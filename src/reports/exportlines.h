// ExportLines: reset, append, rowCount, row; the rows a report's exports write.
#pragma once

#include "document/pagestore.h"

#include <QList>
#include <QStringList>

// The preview's export rows, each cut to the column count and read back
// padded to it. Kept in a page store like the document's pages, so a report
// of many thousands of rows holds a few bytes per row in memory.
class ExportLines
{
public:
    void reset(int columns);
    int columns() const { return m_columns; }

    void append(const QStringList &cells);
    qsizetype rowCount() const { return m_records.size(); }
    QStringList row(qsizetype index) const;

private:
    int m_columns = 0;
    PageStore m_store{1024 * 1024};
    QList<PageStore::Record> m_records;
};
