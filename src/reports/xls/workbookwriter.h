#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace xls {

// The "Workbook" stream of a new workbook with one worksheet whose cells are
// all text, columns cells a row. The rows must fit a sheet (65,536 rows, 256
// columns); longer cell texts are cut to 32,767 characters.
QByteArray newWorkbookStream(const QString &sheetName, const QList<QStringList> &rows,
                             int columns);

} // namespace xls
