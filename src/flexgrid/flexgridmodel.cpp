// FlexGridModel, FlexGridModel::EditRules: the texts behind a grid.
#include "flexgridmodel.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Reads cell i's end offset, stored as two UTF-16 units after the count unit, high 16 bits first.
// An end of 70000 is stored as 1 then 4464, because 70000 = 65536 + 4464.
qsizetype FlexGridModel::RowTexts::end(qsizetype i) const
{
    const qsizetype at = 1 + 2 * i;
    return (qsizetype(m_data.at(at).unicode()) << 16) | m_data.at(at + 1).unicode();
}

// Cell i runs from the end of the cell before it (0 for the first) to its own end, counted from
// the text area, which begins after the 1 + 2*count header units. For example, cells "ab", "",
// "xyz" give [3][0,2][0,2][0,5]"abxyz", so base is 7 and view(2) is start 2, length 3, which is
// "xyz". An index out of range gives an empty view, so at() returns an empty string.
QStringView FlexGridModel::RowTexts::view(qsizetype i) const
{
    if (i < 0 || i >= size())
        return {};
    const qsizetype base = 1 + 2 * count();
    const qsizetype start = i == 0 ? 0 : end(i - 1);
    return QStringView(m_data).sliced(base + start, end(i) - start);
}

// Copies every cell out. resize() and move() rebuild the buffer through this list.
QStringList FlexGridModel::RowTexts::toList() const
{
    QStringList out;
    const qsizetype n = size();
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        out.append(at(i));
    return out;
}

// Builds the layout in three passes. The first sums the lengths so one reservation is exact, the
// second writes the count and the running ends, and the third appends the texts. An empty list
// empties the buffer, so size() answers 0 without reading a count.
void FlexGridModel::RowTexts::assign(const QStringList &cells)
{
    // A grid has far fewer than 65,536 columns; the count takes one unit.
    const qsizetype n = cells.size();
    if (n == 0) {
        m_data.clear();
        return;
    }
    qsizetype total = 0;
    for (const QString &cell : cells)
        total += cell.size();
    QString data;
    data.reserve(1 + 2 * n + total);
    data.append(QChar(char16_t(n)));
    qsizetype ends = 0;
    for (const QString &cell : cells) {
        ends += cell.size();
        data.append(QChar(char16_t(ends >> 16)));
        data.append(QChar(char16_t(ends & 0xFFFF)));
    }
    for (const QString &cell : cells)
        data.append(cell);
    m_data = std::move(data);
}

// Grows the row first so cell i exists; the new cells are empty. Only cell i's span of text is
// replaced. Then the stored end of cell i and of each later cell shifts by delta, and nothing
// shifts when the length is unchanged. For example, cells "ab", "xyz" have ends 2 and 5; set(0,
// "abcd") gives delta 2 and ends 4 and 7.
void FlexGridModel::RowTexts::set(qsizetype i, const QString &text)
{
    if (i >= size())
        resize(i + 1);
    const qsizetype n = count();
    const qsizetype start = i == 0 ? 0 : end(i - 1);
    const qsizetype oldEnd = end(i);
    const qsizetype delta = text.size() - (oldEnd - start);
    m_data.replace(1 + 2 * n + start, oldEnd - start, text);
    for (qsizetype j = i; j < n && delta != 0; ++j) {
        const qsizetype moved = end(j) + delta;
        m_data[1 + 2 * j] = QChar(char16_t(moved >> 16));
        m_data[2 + 2 * j] = QChar(char16_t(moved & 0xFFFF));
    }
}

// Shrinking drops trailing cells and growing adds empty ones, both by a full rebuild. The early
// return spares that rebuild when nothing changes. Resizing to 0 empties the buffer.
void FlexGridModel::RowTexts::resize(qsizetype n)
{
    if (n == size())
        return;
    QStringList cells = toList();
    cells.resize(n);
    assign(cells);
}

// Rebuilds with QList::move semantics: the cell at from ends up at index to.
void FlexGridModel::RowTexts::move(qsizetype from, qsizetype to)
{
    QStringList cells = toList();
    cells.move(from, to);
    assign(cells);
}

// m_fixedRows starts at 1, so a new grid holds one fixed row and no columns.
FlexGridModel::FlexGridModel(QObject *parent) : QAbstractTableModel(parent)
{
    m_rows.resize(m_fixedRows);
}

template <typename F> void FlexGridModel::reshape(F &&change)
{
    if (m_suspended) {
        // Only the first change of a suspension opens the reset. Later ones just run inside it, so
        // the single endResetModel in resume() closes it.
        if (!m_resetting) {
            beginResetModel();
            m_resetting = true;
        }
        change();
        return;
    }
    beginResetModel();
    change();
    endResetModel();
}

// Records that texts changed while suspended, so resume() announces them once.
void FlexGridModel::touched()
{
    m_dirty = true;
}

// A pending reset makes views reread everything, so m_dirty is dropped rather than announced as
// well. Without a reset, dirty texts get one broad announcement. The return value is true only in
// the reset case.
bool FlexGridModel::resume()
{
    m_suspended = false;
    if (m_resetting) {
        m_resetting = false;
        m_dirty = false;
        endResetModel();
        return true;
    }
    if (m_dirty) {
        m_dirty = false;
        announceAllTexts();
    }
    return false;
}

// Covers the scrollable cells, the column headers (built from the fixed rows) and, only when fixed
// columns exist, the row headers. Each range is skipped when empty, because a count of 0 would
// make the last index -1.
void FlexGridModel::announceAllTexts()
{
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    if (rowCount() > 0 && m_fixedCols > 0)
        emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

// Negative counts become 0. Shrinking below the fixed rows, or any change while suspended, goes
// through a reset and caps m_fixedRows at the new count. Otherwise only scrollable rows are added
// or removed, in model numbers, which are the grid numbers minus m_fixedRows. For example, with 1
// fixed row, going from 5 rows to 8 announces model rows 4..6.
void FlexGridModel::setRows(int rows)
{
    rows = std::max(0, rows);
    const int old = this->rows();
    if (rows == old)
        return;
    if (rows < m_fixedRows || m_suspended) {
        reshape([&] {
            m_rows.resize(rows);
            m_fixedRows = std::min(m_fixedRows, rows);
        });
        return;
    }
    if (rows > old) {
        beginInsertRows({}, old - m_fixedRows, rows - m_fixedRows - 1);
        m_rows.resize(rows);
        endInsertRows();
    } else {
        beginRemoveRows({}, rows - m_fixedRows, old - m_fixedRows - 1);
        m_rows.resize(rows);
        endRemoveRows();
    }
}

// Shrinking also cuts any row buffer longer than the new count, so no row keeps texts for columns
// that are gone. Shorter rows are left short. Growing adds Column entries with default attributes.
// The choice between reset and insert or remove follows setRows.
void FlexGridModel::setCols(int cols)
{
    cols = std::max(0, cols);
    const int old = this->cols();
    if (cols == old)
        return;
    auto change = [&] {
        m_cols.resize(cols);
        if (cols < old) {
            for (Row &row : m_rows) {
                if (row.cells.size() > cols)
                    row.cells.resize(cols);
            }
        }
        m_fixedCols = std::min(m_fixedCols, cols);
    };
    if (cols < m_fixedCols || m_suspended) {
        reshape(change);
    } else if (cols > old) {
        beginInsertColumns({}, old - m_fixedCols, cols - m_fixedCols - 1);
        change();
        endInsertColumns();
    } else {
        beginRemoveColumns({}, cols - m_fixedCols, old - m_fixedCols - 1);
        change();
        endRemoveColumns();
    }
}

// Moving the boundary between header and body changes what every model row means, so it is always
// a reset. For example, with 0 rows, setFixedRows(2) adds two empty rows, both fixed, and
// rowCount() stays 0.
void FlexGridModel::setFixedRows(int fixedRows)
{
    fixedRows = std::max(0, fixedRows);
    if (fixedRows == m_fixedRows)
        return;
    reshape([&] {
        if (rows() < fixedRows)
            m_rows.resize(fixedRows);
        m_fixedRows = fixedRows;
    });
}

// As setFixedRows: missing columns are added before they become fixed, under a reset.
void FlexGridModel::setFixedCols(int fixedCols)
{
    fixedCols = std::max(0, fixedCols);
    if (fixedCols == m_fixedCols)
        return;
    reshape([&] {
        if (cols() < fixedCols)
            m_cols.resize(fixedCols);
        m_fixedCols = fixedCols;
    });
}

// Positions out of range are ignored. An empty text past a row's stored cells is skipped, so short
// rows stay short. The signal depends on where the cell sits. A fixed-row cell in a scrollable
// column changes that column's header. A fixed-column cell in a scrollable row changes that row's
// header. A cell that is both fixed row and fixed column emits nothing. A body cell emits
// dataChanged.
void FlexGridModel::setCell(int row, int col, const QString &text)
{
    if (row < 0 || row >= rows() || col < 0 || col >= cols())
        return;
    RowTexts &cells = m_rows[row].cells;
    if (cells.size() <= col && text.isEmpty())
        return;
    cells.set(col, text);
    if (m_suspended) {
        touched();
    } else if (row < m_fixedRows) {
        if (col >= m_fixedCols)
            emit headerDataChanged(Qt::Horizontal, col - m_fixedCols, col - m_fixedCols);
    } else if (col < m_fixedCols) {
        emit headerDataChanged(Qt::Vertical, row - m_fixedRows, row - m_fixedRows);
    } else {
        const QModelIndex i = index(row - m_fixedRows, col - m_fixedCols);
        emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
    }
}

// Empties every row's texts but keeps the shape, so an announcement replaces a reset.
void FlexGridModel::clearCells()
{
    for (Row &row : m_rows)
        row.cells.clear();
    if (m_suspended)
        touched();
    else
        announceAllTexts();
}

// The position is clamped to 0..rows(), and texts beyond the column count are dropped. A row
// inserted among the fixed rows becomes fixed itself and changes header texts, hence the reset.
// For example, with 1 fixed row, insertRow(0, ...) gives 2 fixed rows. Inserting at m_fixedRows
// adds model row 0 instead.
int FlexGridModel::insertRow(int at, QStringList cells, int mark)
{
    at = std::clamp(at, 0, rows());
    if (cells.size() > cols())
        cells.resize(cols());
    Row row{std::move(cells), mark, -1};
    if (at < m_fixedRows || m_suspended) {
        reshape([&] {
            m_rows.insert(at, std::move(row));
            if (at < m_fixedRows)
                ++m_fixedRows;
        });
        return at;
    }
    beginInsertRows({}, at - m_fixedRows, at - m_fixedRows);
    m_rows.insert(at, std::move(row));
    endInsertRows();
    return at;
}

// Removing a fixed row lowers the fixed count, under a reset.
void FlexGridModel::removeRow(int row)
{
    if (row < 0 || row >= rows())
        return;
    if (row < m_fixedRows || m_suspended) {
        reshape([&] {
            m_rows.remove(row);
            if (row < m_fixedRows)
                --m_fixedRows;
        });
        return;
    }
    beginRemoveRows({}, row - m_fixedRows, row - m_fixedRows);
    m_rows.remove(row);
    endRemoveRows();
}

// Column attributes and every row's texts move together under one reset, since header texts move
// as well.
void FlexGridModel::moveColumn(int from, int to)
{
    const int n = cols();
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    reshape([&] {
        m_cols.move(from, to);
        const int low = std::min(from, to);
        for (Row &row : m_rows) {
            if (row.cells.size() <= low)
                continue; // every cell involved is empty
            // Pads to n so both indices exist for move(). For example, with n = 5 and a move from
            // 3 to 1, a row holding 3 cells is padded to 5 first.
            if (row.cells.size() < n)
                row.cells.resize(n);
            row.cells.move(from, to);
        }
    });
}

namespace {

// Holds one key per scrollable row. kind orders the groups; row is the grid row number, used both
// to compare texts and to gather the rows after sorting.
struct SortKey
{
    int kind; // 0 empty, 1 number, 2 other text
    double number;
    int row;
};

} // namespace

// Sorts only the scrollable rows under the fixed ones, and needs at least two. A cell counts as a
// number when its trimmed text parses to a finite double. The sort is stable, and descending
// reverses the whole comparison, groups included. For example, ascending "10", " 9 ", "", "abc"
// gives "", " 9 ", "10", "abc"; descending gives "abc", "10", " 9 ", "".
void FlexGridModel::sortRows(int col, Qt::SortOrder order)
{
    if (col < 0 || col >= cols() || rows() - m_fixedRows < 2)
        return;
    std::vector<SortKey> keys;
    keys.reserve(size_t(rows() - m_fixedRows));
    for (int r = m_fixedRows; r < rows(); ++r) {
        const QString text = cell(r, col);
        SortKey key{0, 0.0, r};
        if (!text.isEmpty()) {
            bool ok = false;
            const double value = text.trimmed().toDouble(&ok);
            if (ok && std::isfinite(value)) {
                key.kind = 1;
                key.number = value;
            } else {
                key.kind = 2;
            }
        }
        keys.push_back(key);
    }
    auto less = [&](const SortKey &a, const SortKey &b) {
        if (a.kind != b.kind)
            return a.kind < b.kind;
        if (a.kind == 1)
            return a.number < b.number;
        // Texts compare as raw UTF-16 strings, with no locale or case folding.
        if (a.kind == 2)
            return m_rows.at(a.row).cells.view(col) < m_rows.at(b.row).cells.view(col);
        return false;
    };
    if (order == Qt::AscendingOrder)
        std::stable_sort(keys.begin(), keys.end(), less);
    else
        std::stable_sort(keys.begin(), keys.end(),
                         [&](const SortKey &a, const SortKey &b) { return less(b, a); });

    // Persistent indexes are left alone on purpose: the current row keeps its
    // number, as the screens expect after a sort.
    if (!m_suspended)
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Fixed rows go first in their order, then the rest in key order. The keys hold distinct row
    // numbers, so each row is moved exactly once. While suspended, the change is only marked, and
    // resume() reports it.
    QList<Row> sorted;
    sorted.reserve(m_rows.size());
    for (int r = 0; r < m_fixedRows; ++r)
        sorted.append(std::move(m_rows[r]));
    for (const SortKey &key : keys)
        sorted.append(std::move(m_rows[key.row]));
    m_rows = std::move(sorted);
    if (m_suspended)
        touched();
    else
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Fixed columns and suspended state are skipped. Otherwise the column's header and the alignment
// of all its cells are re-sent.
void FlexGridModel::columnLookChanged(int col)
{
    if (m_suspended || col < m_fixedCols || col >= cols())
        return;
    emit headerDataChanged(Qt::Horizontal, col - m_fixedCols, col - m_fixedCols);
    if (rowCount() > 0) {
        emit dataChanged(index(0, col - m_fixedCols), index(rowCount() - 1, col - m_fixedCols),
                         {Qt::TextAlignmentRole});
    }
}

// The fixed counts are clamped to the sizes of the new lists.
void FlexGridModel::replaceAll(QList<Row> rows, QList<Column> cols, int fixedRows, int fixedCols)
{
    reshape([&] {
        m_rows = std::move(rows);
        m_cols = std::move(cols);
        m_fixedRows = std::clamp(fixedRows, 0, int(m_rows.size()));
        m_fixedCols = std::clamp(fixedCols, 0, int(m_cols.size()));
    });
}

// Fixed rows are not counted, and child indexes have none, since the table is flat.
int FlexGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows() - m_fixedRows;
}

int FlexGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : cols() - m_fixedCols;
}

// Adds the fixed counts to map model positions to grid positions. cell() returns an empty text
// past a short row's stored cells.
QVariant FlexGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row() + m_fixedRows;
    const int col = index.column() + m_fixedCols;
    if (row >= rows() || col >= cols())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cell(row, col);
    case Qt::TextAlignmentRole:
        return int(m_cols.at(col).alignment);
    default:
        return {};
    }
}

// Passes grid coordinates to the rules and stores nothing itself. The answer is commitEdit's, and
// it is false when no rules are set.
bool FlexGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !m_rules)
        return false;
    return m_rules->commitEdit(index.row() + m_fixedRows, index.column() + m_fixedCols,
                               value.toString());
}

// A column's header text is its fixed-row cells joined by newlines: two fixed rows "Qty" and "kg"
// give "Qty\nkg". A row's header text joins its fixed-column cells with spaces. Only horizontal
// headers offer an alignment, taken from fixedAlignment.
QVariant FlexGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        const int col = section + m_fixedCols;
        if (section < 0 || col >= cols())
            return {};
        if (role == Qt::TextAlignmentRole)
            return int(m_cols.at(col).fixedAlignment);
        if (role != Qt::DisplayRole)
            return {};
        QStringList parts;
        for (int r = 0; r < m_fixedRows; ++r)
            parts.append(cell(r, col));
        return parts.join(u'\n');
    }
    const int row = section + m_fixedRows;
    if (section < 0 || row >= rows() || role != Qt::DisplayRole)
        return {};
    QStringList parts;
    for (int c = 0; c < m_fixedCols; ++c)
        parts.append(cell(row, c));
    return parts.join(u' ');
}

// Editability comes from the rules' single answer and is the same for every cell.
Qt::ItemFlags FlexGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (m_rules && m_rules->editable())
        f |= Qt::ItemIsEditable;
    return f;
}
