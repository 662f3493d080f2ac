// xls::NewWorkbookStream: the stream of a new workbook.
#pragma once

#include "celltable.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;

namespace xls {

// The "Workbook" stream of a new workbook with one worksheet whose cells are
// all text, columns cells a row. The rows must fit a sheet (65,536 rows, 256
// columns); longer cell texts are cut to 32,767 characters. The records up to
// the cells are built at once; the cells, most of the stream, are written
// block by block straight to the device.
class NewWorkbookStream
{
public:
    NewWorkbookStream(const QString &sheetName, const QList<QStringList> &rows, int columns);
    NewWorkbookStream(const NewWorkbookStream &) = delete;
    NewWorkbookStream &operator=(const NewWorkbookStream &) = delete;

    qint64 size() const;
    bool writeTo(QIODevice &out) const;
    QByteArray bytes() const;

private:
    StringIndex m_known;
    PreparedRows m_cells;
    QByteArray m_head; // globals and the sheet's records before its cells
    CellTableLayout m_layout;
    QByteArray m_tail;
};

} // namespace xls
