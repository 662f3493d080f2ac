// FlexGrid::saveGrid, loadGrid, content, setContent, saveCsv, saveCsvRows: the grid's state
// in files and in memory, and CSV files.
#include "flexgrid.h"

#include "flexgrid_p.h"
#include "flexgridmodel.h"
#include "platform/savefile.h"

#include <QDataStream>
#include <QFile>
#include <QHeaderView>
#include <QRegularExpression>
#include <QSaveFile>
#include <QtEndian>

// The grid's complete state as a file of its own, and its cells as CSV.

namespace {

// Marks our state files; the version follows the layout below.
constexpr quint32 GridFileMagic = 0x51564731; // "QVG1"
constexpr qint32 GridFileVersion = 1;

// A negative number as a spreadsheet reads one: -12, -1,234.5, -.5.
bool isNegativeNumber(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral("^-(?:(?:\\d{1,3}(?:,\\d{3})+|\\d+)(?:\\.\\d*)?|\\.\\d+)$"));
    return number.match(text).hasMatch();
}

// Spreadsheets run a cell that starts with one of these as a formula, so a
// remark typed as "=HYPERLINK(...)" would run on the reader's machine; the
// apostrophe in front makes it text, as spreadsheet programs recommend.
QString defused(const QString &text)
{
    if (text.isEmpty())
        return text;
    switch (text.front().unicode()) {
    case u'=':
    case u'+':
    case u'@':
    case u'\t':
    case u'\r':
        return u'\'' + text;
    case u'-':
        return isNegativeNumber(text) ? text : u'\'' + text;
    default:
        return text;
    }
}

QString csvCell(const QString &cell)
{
    const QString text = defused(cell);
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// The reason a save failed, for the caller's message.
bool failed(QSaveFile &file, QString *error)
{
    if (error)
        *error = platform::saveFailure(file);
    return false;
}

} // namespace

bool FlexGrid::saveGrid(const QString &fileName, QString *error) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file, error);
    QDataStream out(&file);
    out.setVersion(QDataStream::Qt_6_4);
    out << GridFileMagic << GridFileVersion;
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
        out << qint32(row.mark) << qint32(row.height) << row.cells.toList();
    }
    if (out.status() != QDataStream::Ok)
        return failed(file, error);
    return platform::commitSaveFile(file, error);
}

namespace {

// Smallest sizes in the file: a column (width, hidden, two alignments, type),
// a row (mark, height, cell count) and a cell (its text's length).
constexpr qint64 ColumnBytes = 4 + 1 + 4 + 4 + 4;
constexpr qint64 RowBytes = 4 + 4 + 4;
constexpr qint64 CellBytes = 4;
// Widths and heights as Qt takes widget sizes.
constexpr qint32 MaxExtent = 16777215;

// Reads the state file with every count and length checked against what is
// left of the file before anything is allocated for it.
class GridFileReader
{
public:
    explicit GridFileReader(QFile &file) : m_file(file), m_in(&file)
    {
        m_in.setVersion(QDataStream::Qt_6_4);
    }

    QString error;

    bool ok() const { return error.isEmpty() && m_in.status() == QDataStream::Ok; }
    qint64 left() const { return m_file.size() - m_file.pos(); }
    bool atEnd() const { return left() == 0; }

    bool fail(const QString &why)
    {
        if (error.isEmpty())
            error = why;
        return false;
    }

    bool int32(qint32 &value)
    {
        if (left() < 4)
            return fail(QStringLiteral("the file ends early"));
        m_in >> value;
        return ok() || fail(QStringLiteral("the file ends early"));
    }
    bool uint32(quint32 &value)
    {
        if (left() < 4)
            return fail(QStringLiteral("the file ends early"));
        m_in >> value;
        return ok() || fail(QStringLiteral("the file ends early"));
    }
    bool boolean(bool &value)
    {
        if (left() < 1)
            return fail(QStringLiteral("the file ends early"));
        m_in >> value;
        return ok() || fail(QStringLiteral("the file ends early"));
    }
    // A count of items of at least itemBytes each that the rest must hold.
    bool count(qint32 &value, qint64 itemBytes, const QString &what)
    {
        if (!int32(value))
            return false;
        if (value < 0 || qint64(value) * itemBytes > left())
            return fail(what + QStringLiteral(" %1 is more than the file holds").arg(value));
        return true;
    }
    bool extent(qint32 &value, const QString &what)
    {
        if (!int32(value))
            return false;
        if (value < -1 || value > MaxExtent)
            return fail(what + QStringLiteral(" %1 is out of range").arg(value));
        return true;
    }
    bool string(QString &value)
    {
        // The length in bytes comes first; all ones is the null text.
        const QByteArray head = m_file.peek(4);
        if (head.size() < 4)
            return fail(QStringLiteral("the file ends early"));
        const quint32 bytes = qFromBigEndian<quint32>(head.constData());
        if (bytes != 0xFFFFFFFF && (bytes % 2 != 0 || qint64(bytes) > left() - 4))
            return fail(
                QStringLiteral("a text of %1 bytes is more than the file holds").arg(bytes));
        m_in >> value;
        return ok() || fail(QStringLiteral("the file ends early"));
    }

private:
    QFile &m_file;
    QDataStream m_in;
};

bool readColumns(GridFileReader &in, QList<FlexGridModel::Column> &columns)
{
    qint32 colCount = 0;
    if (!in.count(colCount, ColumnBytes, QStringLiteral("column count")))
        return false;
    columns.resize(colCount);
    for (FlexGridModel::Column &column : columns) {
        qint32 width, alignment, fixedAlignment, dataType;
        if (!in.extent(width, QStringLiteral("column width")) || !in.boolean(column.hidden) ||
            !in.int32(alignment) || !in.int32(fixedAlignment) || !in.int32(dataType))
            return false;
        column.width = width;
        column.alignment = Qt::Alignment::fromInt(alignment);
        column.fixedAlignment = Qt::Alignment::fromInt(fixedAlignment);
        column.dataType = dataType;
    }
    return true;
}

bool readRows(GridFileReader &in, qsizetype colCount, QList<FlexGridModel::Row> &rows)
{
    qint32 rowCount = 0;
    if (!in.count(rowCount, RowBytes, QStringLiteral("row count")))
        return false;
    rows.resize(rowCount);
    for (FlexGridModel::Row &item : rows) {
        qint32 mark, height, cellCount;
        if (!in.int32(mark) || !in.extent(height, QStringLiteral("row height")) ||
            !in.count(cellCount, CellBytes, QStringLiteral("cell count")))
            return false;
        if (cellCount > colCount)
            return in.fail(
                QStringLiteral("a row of %1 cells in %2 columns").arg(cellCount).arg(colCount));
        item.mark = mark;
        item.height = height;
        QStringList cells(cellCount);
        for (QString &cell : cells) {
            if (!in.string(cell))
                return false;
        }
        item.cells = cells;
    }
    return true;
}

} // namespace

bool FlexGrid::loadGrid(const QString &fileName, QString *error)
{
    QFile file(fileName);
    auto refuse = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!file.open(QIODevice::ReadOnly))
        return refuse(file.errorString());
    GridFileReader in(file);
    quint32 magic = 0;
    qint32 version = 0;
    if (!in.uint32(magic) || !in.int32(version) || magic != GridFileMagic ||
        version != GridFileVersion)
        return refuse(QStringLiteral("not a grid file"));
    auto damaged = [&] { return refuse(QStringLiteral("damaged grid file: ") + in.error); };

    qint32 fixedRowCount, fixedColCount, row, col, top, sortCol, sortOrder, titleHeight;
    QString format;
    if (!in.int32(fixedRowCount) || !in.int32(fixedColCount) || !in.int32(row) || !in.int32(col) ||
        !in.int32(top) || !in.int32(sortCol) || !in.int32(sortOrder) ||
        !in.extent(titleHeight, QStringLiteral("title height")) || !in.string(format))
        return damaged();

    QList<FlexGridModel::Column> columns;
    QList<FlexGridModel::Row> rowList;
    if (!readColumns(in, columns) || !readRows(in, columns.size(), rowList))
        return damaged();
    const qint32 colCount = qint32(columns.size());
    const qint32 rowCount = qint32(rowList.size());
    if (!in.atEnd())
        return refuse(QStringLiteral("damaged grid file: data after the last row"));

    // Numbers that must point into what was read; the current cell is only
    // clamped, as setting it would be.
    if (fixedRowCount < 0 || fixedRowCount > rowCount || fixedColCount < 0 ||
        fixedColCount > colCount)
        return refuse(QStringLiteral("damaged grid file: fixed rows or columns out of range"));
    if (sortCol < -1 || sortCol >= colCount ||
        (sortOrder != Qt::AscendingOrder && sortOrder != Qt::DescendingOrder))
        return refuse(QStringLiteral("damaged grid file: sort out of range"));

    m_formatString = format;
    m_titleHeight = titleHeight;
    if (m_titleHeight >= 0)
        horizontalHeader()->setFixedHeight(m_titleHeight);
    setContent({std::move(rowList), std::move(columns), fixedRowCount, fixedColCount, row, col, top,
                sortCol, Qt::SortOrder(sortOrder)});
    return true;
}

FlexGrid::Content FlexGrid::content() const
{
    Content out;
    out.rows = m_model->allRows();
    out.cols = m_model->allColumns();
    out.fixedRows = fixedRows();
    out.fixedCols = fixedCols();
    out.row = m_row;
    out.col = m_col;
    out.topRow = topRow();
    out.sortCol = m_sortCol;
    out.sortOrder = m_sortOrder;
    return out;
}

void FlexGrid::setContent(Content content)
{
    m_sortCol = content.sortCol;
    m_sortOrder = content.sortOrder;
    {
        Guard g(m_syncing);
        m_model->replaceAll(std::move(content.rows), std::move(content.cols), content.fixedRows,
                            content.fixedCols);
    }
    const bool changed = content.row != m_row || content.col != m_col;
    m_row = std::clamp(content.row, -1, rows() - 1);
    m_col = std::clamp(content.col, 0, std::max(0, cols() - 1));
    syncCurrentToView();
    setTopRow(content.topRow);
    if (changed)
        emit rowColChanged(m_row, m_col);
}

bool FlexGrid::saveCsv(const QString &fileName, QString *error) const
{
    return saveCsvRows(
        fileName, rows(), cols(),
        [this](qsizetype r) {
            QStringList cells;
            for (int c = 0; c < cols(); ++c)
                cells << m_model->cell(int(r), c);
            return cells;
        },
        error);
}

bool FlexGrid::saveCsvRows(const QString &fileName, qsizetype rowCount, int cols,
                           const std::function<QStringList(qsizetype)> &rowAt, QString *error)
{
    // Written beside the target and renamed over it when complete, so a full
    // disk keeps the file that was there.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file, error);
    file.write("\xEF\xBB\xBF");
    QString line;
    for (qsizetype r = 0; r < rowCount; ++r) {
        const QStringList cells = rowAt(r);
        line.clear();
        for (int c = 0; c < cols; ++c) {
            if (c > 0)
                line += u',';
            line += csvCell(cells.value(c));
        }
        line += QStringLiteral("\r\n");
        const QByteArray bytes = line.toUtf8();
        if (file.write(bytes) != bytes.size())
            return failed(file, error);
    }
    return platform::commitSaveFile(file, error);
}
