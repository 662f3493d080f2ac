// FlexGrid::saveGrid, loadGrid, saveCsv: the grid's state and CSV files.
#include "flexgrid.h"

#include "flexgrid_p.h"
#include "flexgridmodel.h"

#include <QDataStream>
#include <QFile>
#include <QHeaderView>
#include <QSaveFile>

// The grid's complete state as a file of its own, and its cells as CSV.

namespace {

// Marks our state files; the version follows the layout below.
constexpr quint32 GridFileMagic = 0x51564731; // "QVG1"
// loadGrid refuses every other version, so any change to the field order written below needs a new
// number here.
constexpr qint32 GridFileVersion = 1;

QString csvCell(const QString &text)
{
    // A cell is quoted only when it holds a comma, a double quote or a line break; any other text
    // is written as it stands.
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    QString quoted = text;
    // Quotes inside the cell are doubled, so a"b is written as "a""b".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

bool FlexGrid::saveGrid(const QString &fileName) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves any earlier file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    // loadGrid sets the same stream version, so the file reads back the same whichever Qt version
    // wrote it.
    out.setVersion(QDataStream::Qt_6_4);
    out << GridFileMagic << GridFileVersion;
    // The order written here is the file's layout, and loadGrid reads the fields back in exactly
    // this order.
    out << qint32(fixedRows()) << qint32(fixedCols()) << qint32(m_row) << qint32(m_col)
        << qint32(topRow()) << qint32(m_sortCol) << qint32(m_sortOrder) << qint32(m_titleHeight)
        << m_formatString;
    out << qint32(cols());
    for (int c = 0; c < cols(); ++c) {
        const FlexGridModel::Column &column = m_model->column(c);
        out << qint32(column.width) << column.hidden << qint32(column.alignment.toInt())
            << qint32(column.fixedAlignment.toInt()) << qint32(column.dataType);
    }
    out << qint32(rows());
    for (int r = 0; r < rows(); ++r) {
        const FlexGridModel::Row &row = m_model->rowAt(r);
        out << qint32(row.mark) << qint32(row.height) << row.cells;
    }
    // On a stream error commit is never reached, and the temporary file is discarded.
    return out.status() == QDataStream::Ok && file.commit();
}

bool FlexGrid::loadGrid(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    qint32 version = 0;
    in >> magic >> version;
    // A wrong magic number or version returns before anything of the grid has changed.
    if (magic != GridFileMagic || version != GridFileVersion)
        return false;
    qint32 fixedRowCount, fixedColCount, row, col, top, sortCol, sortOrder, titleHeight;
    QString format;
    in >> fixedRowCount >> fixedColCount >> row >> col >> top >> sortCol >> sortOrder >>
        titleHeight >> format;
    qint32 colCount = 0;
    in >> colCount;
    // The count is checked before it sizes the column list, and a stream that already failed stops
    // the load here.
    if (in.status() != QDataStream::Ok || colCount < 0)
        return false;
    QList<FlexGridModel::Column> columns(colCount);
    for (FlexGridModel::Column &column : columns) {
        qint32 width, alignment, fixedAlignment, dataType;
        in >> width >> column.hidden >> alignment >> fixedAlignment >> dataType;
        column.width = width;
        column.alignment = Qt::Alignment::fromInt(alignment);
        column.fixedAlignment = Qt::Alignment::fromInt(fixedAlignment);
        column.dataType = dataType;
    }
    qint32 rowCount = 0;
    in >> rowCount;
    if (in.status() != QDataStream::Ok || rowCount < 0)
        return false;
    QList<FlexGridModel::Row> rowList;
    rowList.reserve(rowCount);
    // The loop stops as soon as the stream fails, and the check after it then refuses the whole
    // file.
    for (qint32 r = 0; r < rowCount && in.status() == QDataStream::Ok; ++r) {
        FlexGridModel::Row item;
        qint32 mark, height;
        in >> mark >> height >> item.cells;
        item.mark = mark;
        item.height = height;
        rowList.append(std::move(item));
    }
    if (in.status() != QDataStream::Ok)
        return false;

    // Nothing of the grid is touched until the whole file has been read without error.
    m_formatString = format;
    m_sortCol = sortCol;
    m_sortOrder = Qt::SortOrder(sortOrder);
    m_titleHeight = titleHeight;
    // A negative title height leaves the header's height as it is.
    if (m_titleHeight >= 0)
        horizontalHeader()->setFixedHeight(m_titleHeight);
    {
        Guard g(m_syncing);
        m_model->replaceAll(std::move(rowList), std::move(columns), fixedRowCount, fixedColCount);
    }
    // The file's raw row and column are compared with the current ones before they are clamped.
    const bool changed = row != m_row || col != m_col;
    // The row is clamped to -1 through rows()-1, and the column to 0 through cols()-1, or to 0
    // when there are no columns; a saved row 9 in a grid of 5 rows becomes 4.
    m_row = std::clamp(int(row), -1, rows() - 1);
    m_col = std::clamp(int(col), 0, std::max(0, cols() - 1));
    syncCurrentToView();
    setTopRow(top);
    if (changed)
        emit rowColChanged(m_row, m_col);
    return true;
}

bool FlexGrid::saveCsv(const QString &fileName) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A UTF-8 byte-order mark goes first, so readers that look for one take the file as UTF-8.
    file.write("\xEF\xBB\xBF");
    QString line;
    for (int r = 0; r < rows(); ++r) {
        line.clear();
        for (int c = 0; c < cols(); ++c) {
            if (c > 0)
                line += u',';
            line += csvCell(m_model->cell(r, c));
        }
        // Every row ends in CR LF, the last one included.
        line += QStringLiteral("\r\n");
        // A failed write returns without commit, so the target file stays as it was.
        if (file.write(line.toUtf8()) < 0)
            return false;
    }
    return file.commit();
}
