// FlexGrid: the grid control every list uses; its rows, current cell, sorting, selection and editing.
#include "flexgrid.h"

#include "flexgrid_p.h"
#include "flexgridmodel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <vector>

// Grid rows and columns include the fixed ones, which the view shows as headers; a view index is
// the grid position less fixedRows() and fixedCols(), so grid row 3 with one fixed row is view row
// 2.
FlexGrid::FlexGrid(QWidget *parent) : QTableView(parent)
{
    m_model = new FlexGridModel(this);
    m_model->setEditRules(this);
    setModel(m_model);
    setWordWrap(false);
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerPixel);
    setEditTriggers(NoEditTriggers);
    setTabKeyNavigation(false);
    verticalHeader()->setVisible(false);

    QHeaderView *titles = horizontalHeader();
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    titles->setSortIndicator(-1, Qt::AscendingOrder);
    connect(titles, &QHeaderView::sectionMoved, this, &FlexGrid::onSectionMoved);
    connect(titles, &QHeaderView::sectionResized, this, &FlexGrid::onSectionResized);
    connect(titles, &QHeaderView::sectionClicked, this, &FlexGrid::onSectionClicked);
    // Every model reset goes through afterReset, which puts the column and row look kept in the
    // model back onto the view.
    connect(m_model, &QAbstractItemModel::modelReset, this, &FlexGrid::afterReset);

    setSelectMode(SelectMode::ByRow);
    setHeaderClick(HeaderClick::Sort);
}

FlexGrid::~FlexGrid()
{
    // The model outlives this part of the grid while QObject deletes it.
    m_model->setEditRules(nullptr);
}

// ---- size ------------------------------------------------------------------

int FlexGrid::rows() const
{
    return m_model->rows();
}

void FlexGrid::setRows(int rows)
{
    {
        // The guard keeps currentChanged from taking the view's index moves during the model
        // change as the user's; clampCurrent then settles the current cell.
        Guard g(m_syncing);
        m_model->setRows(rows);
    }
    clampCurrent();
}

int FlexGrid::cols() const
{
    return m_model->cols();
}

void FlexGrid::setCols(int cols)
{
    {
        Guard g(m_syncing);
        m_model->setCols(cols);
    }
    // A sort column that no longer exists is forgotten, so applyLook shows no indicator for it.
    if (m_sortCol >= this->cols())
        m_sortCol = -1;
    clampCurrent();
}

int FlexGrid::fixedRows() const
{
    return m_model->fixedRows();
}

void FlexGrid::setFixedRows(int fixedRows)
{
    {
        Guard g(m_syncing);
        m_model->setFixedRows(fixedRows);
    }
    // The row count is unchanged, but the view index of the current cell shifts, so it is set
    // again.
    syncCurrentToView();
}

int FlexGrid::fixedCols() const
{
    return m_model->fixedCols();
}

void FlexGrid::setFixedCols(int fixedCols)
{
    {
        Guard g(m_syncing);
        m_model->setFixedCols(fixedCols);
    }
    syncCurrentToView();
}

// ---- current cell ----------------------------------------------------------

void FlexGrid::setRow(int row)
{
    // -1 is allowed and means no current row; setCol has no such value.
    if (row < -1 || row >= rows() || row == m_row)
        return;
    m_row = row;
    syncCurrentToView();
    emit rowColChanged(m_row, m_col);
}

void FlexGrid::setCol(int col)
{
    if (col < 0 || col >= cols() || col == m_col)
        return;
    m_col = col;
    syncCurrentToView();
    emit rowColChanged(m_row, m_col);
}

void FlexGrid::clampCurrent()
{
    // rows() - 1 gives -1, no current row, when the grid is empty, while the column never goes
    // below 0. Example: current row 9 after shrinking to 5 rows becomes 4, and rowColChanged is
    // emitted.
    const int row = std::min(m_row, rows() - 1);
    const int col = std::max(0, std::min(m_col, cols() - 1));
    const bool changed = row != m_row || col != m_col;
    m_row = row;
    m_col = col;
    syncCurrentToView();
    if (changed)
        emit rowColChanged(m_row, m_col);
}

bool FlexGrid::viewInStep() const
{
    // The view matches the model only while drawing is on and no model reset is running; until
    // then the current cell lives only in m_row and m_col.
    return m_redraw && !m_model->resetting();
}

void FlexGrid::syncCurrentToView()
{
    if (!viewInStep())
        return;
    Guard g(m_syncing);
    QItemSelectionModel *sm = selectionModel();
    const int fr = fixedRows();
    const int fc = fixedCols();
    // A fixed or absent current row has no view index, so the current index is cleared; with
    // ByColumn the column selection is kept.
    if (m_row >= fr && m_row < rows() && cols() > fc) {
        // A current column inside the fixed columns is shown at the first movable one: column 0
        // with one fixed column becomes view column 0.
        const int col = std::clamp(m_col, fc, cols() - 1) - fc;
        QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::NoUpdate;
        if (m_selectMode == SelectMode::ByRow)
            flags = QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
        else if (m_selectMode == SelectMode::Free)
            flags = QItemSelectionModel::ClearAndSelect;
        sm->setCurrentIndex(m_model->index(m_row - fr, col), flags);
    } else {
        sm->setCurrentIndex(QModelIndex(), m_selectMode == SelectMode::ByColumn
                                               ? QItemSelectionModel::NoUpdate
                                               : QItemSelectionModel::Clear);
    }
}

void FlexGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Moves made by the grid itself arrive while m_syncing is set and are ignored; only the user's
    // moves are taken back into grid coordinates.
    if (m_syncing || !current.isValid())
        return;
    const int row = current.row() + fixedRows();
    const int col = current.column() + fixedCols();
    if (row == m_row && col == m_col)
        return;
    m_row = row;
    m_col = col;
    emit rowColChanged(m_row, m_col);
}

void FlexGrid::focusInEvent(QFocusEvent *event)
{
    // The view would make its first cell current on focus; the current row
    // is only what the program or the user chose.
    {
        Guard g(m_syncing);
        QTableView::focusInEvent(event);
    }
    syncCurrentToView();
}

// ---- cells -----------------------------------------------------------------

QString FlexGrid::textMatrix(int row, int col) const
{
    if (row < 0 || row >= rows() || col < 0 || col >= cols())
        return {};
    return m_model->cell(row, col);
}

void FlexGrid::setTextMatrix(int row, int col, const QString &text)
{
    m_model->setCell(row, col, text);
}

QString FlexGrid::text() const
{
    return textMatrix(m_row, m_col);
}

void FlexGrid::setText(const QString &text)
{
    setTextMatrix(m_row, m_col, text);
}

void FlexGrid::clear()
{
    m_model->clearCells();
}

void FlexGrid::addItem(const QString &item, int beforeRow)
{
    // Splits on the cell separator into at most cols() cells. Example with 3 columns, taking | as
    // the separator: "a|b|c|d" keeps a, b and c and drops d, while "a|b" gives two cells.
    const int n = cols();
    QStringList cells;
    cells.reserve(n);
    qsizetype start = 0;
    while (cells.size() < n) {
        const qsizetype end = item.indexOf(m_cellSeparator, start);
        if (end < 0) {
            cells.append(item.mid(start));
            break;
        }
        cells.append(item.mid(start, end - start));
        start = end + 1;
    }
    addRow(std::move(cells), beforeRow);
}

void FlexGrid::addRow(QStringList cells, int beforeRow)
{
    // A negative or too large beforeRow appends. Example: inserting at 2 while row 4 is current
    // moves the current row to 5, without rowColChanged.
    const int at = beforeRow < 0 ? rows() : std::min(beforeRow, rows());
    {
        Guard g(m_syncing);
        m_model->insertRow(at, std::move(cells), 0);
    }
    // The current row keeps its record.
    if (m_row >= at) {
        ++m_row;
        syncCurrentToView();
    }
}

void FlexGrid::removeItem(int row)
{
    if (row < 0 || row >= rows())
        return;
    {
        Guard g(m_syncing);
        m_model->removeRow(row);
    }
    // Removing the current row leaves the index on the record that follows; removing the last of 5
    // rows while it is current leaves 4, which clampCurrent lowers to 3 and reports.
    if (m_row > row)
        --m_row;
    clampCurrent();
}

int FlexGrid::rowData(int row) const
{
    return row >= 0 && row < rows() ? m_model->rowAt(row).mark : 0;
}

void FlexGrid::setRowData(int row, int mark)
{
    if (row >= 0 && row < rows())
        m_model->rowAt(row).mark = mark;
}

int FlexGrid::colDataType(int col) const
{
    return col >= 0 && col < cols() ? m_model->column(col).dataType : 0;
}

void FlexGrid::setColDataType(int col, int type)
{
    if (col >= 0 && col < cols())
        m_model->column(col).dataType = type;
}

// ---- drawing ---------------------------------------------------------------

void FlexGrid::setRedraw(bool on)
{
    // Turning drawing on when it is already on only repaints.
    if (on == m_redraw) {
        if (on)
            viewport()->update();
        return;
    }
    m_redraw = on;
    if (!on) {
        // While drawing is off, viewInStep() is false, so the current cell, the top row and row
        // heights are only recorded and reach the view when drawing resumes.
        setUpdatesEnabled(false);
        m_model->suspend();
        return;
    }
    {
        Guard g(m_syncing);
        m_model->resume(); // a reset lands in afterReset()
    }
    setUpdatesEnabled(true);
    syncCurrentToView();
    // The top row asked for while drawing was off is applied last, after the current cell, so that
    // scroll position wins.
    if (m_pendingTopRow >= 0) {
        const int top = m_pendingTopRow;
        m_pendingTopRow = -1;
        setTopRow(top);
    }
}

void FlexGrid::afterReset()
{
    if (!viewInStep())
        return;
    applyLook();
    syncCurrentToView();
}

void FlexGrid::applyLook()
{
    Guard g(m_applying);
    QHeaderView *titles = horizontalHeader();
    const int fr = fixedRows();
    const int fc = fixedCols();
    titles->setVisible(fr > 0);
    verticalHeader()->setVisible(fc > 0);
    // A height of -1 leaves the header at its own size; the same -1 rule holds for the column
    // widths and row heights below.
    if (m_titleHeight >= 0)
        titles->setFixedHeight(m_titleHeight);
    for (int c = fc; c < cols(); ++c) {
        const FlexGridModel::Column &column = m_model->column(c);
        setColumnHidden(c - fc, column.hidden);
        titles->resizeSection(c - fc,
                              column.width >= 0 ? column.width : titles->defaultSectionSize());
    }
    for (int r = fr; r < rows(); ++r) {
        const int height = m_model->rowAt(r).height;
        if (height >= 0)
            QTableView::setRowHeight(r - fr, height);
    }
    // A fixed sort column gets no indicator, as it has no header section.
    if (m_headerClick == HeaderClick::Sort && m_sortCol >= fc)
        titles->setSortIndicator(m_sortCol - fc, m_sortOrder);
    else
        titles->setSortIndicator(-1, Qt::AscendingOrder);
}

// ---- rows ------------------------------------------------------------------

int FlexGrid::rowHeightAt(int row) const
{
    if (row < 0 || row >= rows())
        return 0;
    // All fixed rows share the header, so each reports the title height; a hidden header reports
    // its size hint.
    if (row < fixedRows()) {
        if (m_titleHeight >= 0)
            return m_titleHeight;
        const QHeaderView *titles = horizontalHeader();
        return titles->isVisible() ? titles->height() : titles->sizeHint().height();
    }
    const int height = m_model->rowAt(row).height;
    return height >= 0 ? height : verticalHeader()->defaultSectionSize();
}

void FlexGrid::setRowHeightAt(int row, int height)
{
    if (row < 0 || row >= rows())
        return;
    height = std::max(0, height);
    // Setting the height of any fixed row sets the header height for all of them.
    if (row < fixedRows()) {
        m_titleHeight = height;
        horizontalHeader()->setFixedHeight(height);
        return;
    }
    // The height is kept in the model even while drawing is off, and applyLook sets it on the view
    // after the next reset.
    m_model->rowAt(row).height = height;
    if (viewInStep())
        QTableView::setRowHeight(row - fixedRows(), height);
}

int FlexGrid::topRow() const
{
    if (rows() <= fixedRows())
        return fixedRows();
    if (m_pendingTopRow >= 0)
        return m_pendingTopRow;
    // With per-item scrolling the scroll bar counts rows, so a value of 7 with one fixed row means
    // top row 8.
    return fixedRows() + verticalScrollBar()->value();
}

void FlexGrid::setTopRow(int row)
{
    if (row < fixedRows() || row >= rows())
        return;
    if (!viewInStep()) {
        m_pendingTopRow = row;
        return;
    }
    // Laying out first brings the scroll bar's range up to date; otherwise the value could be cut
    // to the old range.
    executeDelayedItemsLayout();
    verticalScrollBar()->setValue(row - fixedRows());
}

int FlexGrid::bottomRow() const
{
    // With no movable rows the result is fixedRows() - 1, one below topRow().
    if (rows() <= fixedRows())
        return fixedRows() - 1;
    // rowAt gives -1 when the viewport's last pixel line is below the last row, which is then the
    // bottom row.
    int last = rowAt(viewport()->height() - 1);
    if (last < 0)
        last = m_model->rowCount() - 1;
    return last + fixedRows();
}

bool FlexGrid::rowIsVisible(int row) const
{
    if (row < 0 || row >= rows())
        return false;
    if (row < fixedRows())
        return true;
    const int y = rowViewportPosition(row - fixedRows());
    // Only a row wholly inside the viewport counts; fixed rows always do.
    return y >= 0 && y + QTableView::rowHeight(row - fixedRows()) <= viewport()->height();
}

void FlexGrid::showCell(int row, int col)
{
    if (!viewInStep() || row < fixedRows() || row >= rows())
        return;
    executeDelayedItemsLayout();
    // std::max keeps the clamp bounds in order when there are no movable columns: 1 column with 1
    // fixed gives clamp(col, 1, 1).
    const int c = std::clamp(col, fixedCols(), std::max(fixedCols(), cols() - 1)) - fixedCols();
    scrollTo(m_model->index(row - fixedRows(), c), EnsureVisible);
}

// ---- sorting, modes --------------------------------------------------------

void FlexGrid::sort(int col, Qt::SortOrder order)
{
    if (col < 0 || col >= cols())
        return;
    {
        Guard g(m_syncing);
        m_model->sortRows(col, order);
    }
    m_sortCol = col;
    m_sortOrder = order;
    if (viewInStep() && m_headerClick == HeaderClick::Sort && col >= fixedCols())
        horizontalHeader()->setSortIndicator(col - fixedCols(), order);
    syncCurrentToView();
    emit afterSort(col, order);
}

void FlexGrid::setHeaderClick(HeaderClick mode)
{
    m_headerClick = mode;
    QHeaderView *titles = horizontalHeader();
    titles->setSectionsMovable(mode == HeaderClick::Move);
    titles->setSortIndicatorShown(mode == HeaderClick::Sort);
}

void FlexGrid::setSelectMode(SelectMode mode)
{
    m_selectMode = mode;
    switch (mode) {
    case SelectMode::Free:
        setSelectionBehavior(SelectItems);
        setSelectionMode(ExtendedSelection);
        break;
    case SelectMode::ByRow:
        setSelectionBehavior(SelectRows);
        setSelectionMode(SingleSelection);
        break;
    case SelectMode::ByColumn:
        setSelectionBehavior(SelectColumns);
        setSelectionMode(MultiSelection);
        break;
    }
    // ByColumn skips the sync, so the view's current index and column selection stay as they are.
    if (mode != SelectMode::ByColumn)
        syncCurrentToView();
}

QList<int> FlexGrid::selectedCols() const
{
    QList<int> out;
    // selectedColumns lists only wholly selected columns; they come back as grid columns in
    // ascending order.
    const QModelIndexList columns = selectionModel()->selectedColumns();
    for (const QModelIndex &index : columns)
        out.append(index.column() + fixedCols());
    std::sort(out.begin(), out.end());
    return out;
}

// ---- editing and events ----------------------------------------------------

void FlexGrid::setEditable(bool on)
{
    m_editable = on;
    setEditTriggers(on ? (DoubleClicked | EditKeyPressed | AnyKeyPressed) : NoEditTriggers);
}

bool FlexGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // beforeEdit is asked only when this call can start an edit, and a handler vetoes it by
    // setting the flag; other calls go straight to the view.
    if (m_editable && index.isValid() && state() != EditingState &&
        (trigger == AllEditTriggers || (editTriggers() & trigger))) {
        bool cancel = false;
        emit beforeEdit(index.row() + fixedRows(), index.column() + fixedCols(), &cancel);
        if (cancel)
            return false;
    }
    return QTableView::edit(index, trigger, event);
}

bool FlexGrid::commitEdit(int row, int col, const QString &text)
{
    bool cancel = false;
    // A validateEdit handler that sets the flag keeps the old text, and the call returns false
    // without afterEdit. Row and column are grid coordinates.
    emit validateEdit(row, col, text, &cancel);
    if (cancel)
        return false;
    m_model->setCell(row, col, text);
    emit afterEdit(row, col);
    return true;
}

void FlexGrid::keyPressEvent(QKeyEvent *event)
{
    // A key event arrives accepted, so it is reset first; a keyDown handler that accepts it keeps
    // it from the view's own handling, such as moving the current cell.
    event->setAccepted(false);
    emit keyDown(event);
    if (event->isAccepted())
        return;
    event->setAccepted(true);
    QTableView::keyPressEvent(event);
}

void FlexGrid::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    // A release outside any cell reports -1, -1; double-clicks below do the same.
    if (index.isValid())
        emit cellClicked(index.row() + fixedRows(), index.column() + fixedCols());
    else
        emit cellClicked(-1, -1);
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        emit cellDoubleClicked(index.row() + fixedRows(), index.column() + fixedCols());
    else
        emit cellDoubleClicked(-1, -1);
}
