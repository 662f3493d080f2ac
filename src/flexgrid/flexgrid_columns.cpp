// FlexGrid::setFormatString, colWidth, autoSize, alignments, hidden and moved columns, title
// clicks: the grid control's titles and columns.
#include "flexgrid.h"

#include "flexgrid_p.h"
#include "flexgridmodel.h"

#include <QHeaderView>

#include <algorithm>
#include <vector>

namespace {

// Double-width characters count twice when guessing the widest text.
int textWeight(const FlexGridModel::RowTexts &cells, int col)
{
    int weight = 0;
    for (const QChar ch : cells.view(col))
        weight += ch.unicode() >= 0x1100 ? 2 : 1;
    return weight;
}

} // namespace

// The string is stored even when empty. An empty string returns before any title or alignment is
// touched.
void FlexGrid::setFormatString(const QString &format)
{
    m_formatString = format;
    if (format.isEmpty())
        return;
    const QStringList parts = format.split(u'|');
    // Columns grow first, so the title writes below land inside the grid instead of being ignored.
    // For example, "^Name|>Qty|Note" on a two-column grid makes three columns.
    if (parts.size() > cols())
        setCols(int(parts.size()));
    const int titleRow = fixedRows() - 1;
    for (int c = 0; c < parts.size(); ++c) {
        QString title = parts.at(c);
        if (!title.isEmpty()) {
            // A default Qt::Alignment has no flags, so an unrecognized first character leaves the
            // title text whole and its alignment unchanged.
            Qt::Alignment horizontal;
            switch (title.at(0).unicode()) {
            case '^':
                horizontal = Qt::AlignHCenter;
                break;
            case '<':
                horizontal = Qt::AlignLeft;
                break;
            case '>':
                horizontal = Qt::AlignRight;
                break;
            default:
                break;
            }
            if (horizontal) {
                title.remove(0, 1);
                setFixedAlignment(c, horizontal | Qt::AlignVCenter);
            }
        }
        // An empty part still writes an empty title. With no fixed rows, titleRow is -1, so only
        // the alignments are applied.
        if (titleRow >= 0)
            setTextMatrix(titleRow, c, title);
    }
}

int FlexGrid::colWidth(int col) const
{
    if (col < 0 || col >= cols())
        return 0;
    // A negative stored width means none was set, so the header's default section size is reported
    // instead.
    const int width = m_model->column(col).width;
    return width >= 0 ? width : horizontalHeader()->defaultSectionSize();
}

void FlexGrid::setColWidth(int col, int width)
{
    if (col < 0 || col >= cols())
        return;
    // The width is stored even for fixed or hidden columns, which have no header section. Header
    // sections start at the first non-fixed column, hence col - fixedCols(). m_applying lets
    // onSectionResized ignore the resize this call causes.
    m_model->column(col).width = std::max(0, width);
    if (viewInStep() && col >= fixedCols() && !m_model->column(col).hidden) {
        Guard g(m_applying);
        horizontalHeader()->resizeSection(col - fixedCols(), std::max(0, width));
    }
}

void FlexGrid::autoSize(int firstCol, int lastCol)
{
    // A negative lastCol sizes firstCol alone. Both ends are then clamped to the grid.
    if (lastCol < 0)
        lastCol = firstCol;
    firstCol = std::max(0, firstCol);
    lastCol = std::min(lastCol, cols() - 1);
    const QFontMetrics cellMetrics = fontMetrics();
    const QFontMetrics titleMetrics = horizontalHeader()->fontMetrics();
    // Room for the cell frame and the title's sort arrow.
    const int cellPad = 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 8;
    const int titlePad = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this) + 16;
    const int fr = fixedRows();
    std::vector<int> weights;
    weights.reserve(size_t(std::max(0, rows() - fr)));
    for (int c = firstCol; c <= lastCol; ++c) {
        int width = 0;
        // Titles may hold several lines; the widest line decides.
        for (int r = 0; r < fr; ++r) {
            const QStringList lines = m_model->cell(r, c).split(u'\n');
            for (const QString &line : lines)
                width = std::max(width, titleMetrics.horizontalAdvance(line) + titlePad);
        }
        // Measuring every cell of a long list is slow; the widest texts are
        // among those with the most (double-width) characters.
        weights.resize(0);
        int heaviest = 0;
        for (int r = fr; r < rows(); ++r) {
            weights.push_back(textWeight(m_model->rowAt(r).cells, c));
            heaviest = std::max(heaviest, weights.back());
        }
        // Only rows close to the heaviest are measured. With heaviest 40 the threshold is 40 -
        // max(2, 10) = 30. With heaviest 3 it is 1, so empty cells (weight 0) are never measured.
        const int threshold = std::max(1, heaviest - std::max(2, heaviest / 4));
        int measured = 0;
        // At most 200 qualifying rows are measured, taken from the top down.
        for (int r = fr; r < rows() && measured < 200; ++r) {
            if (weights[size_t(r - fr)] < threshold)
                continue;
            width = std::max(width, cellMetrics.horizontalAdvance(m_model->cell(r, c)) + cellPad);
            ++measured;
        }
        // Every sized column gets at least 8 pixels.
        setColWidth(c, std::max(width, 8));
    }
}

Qt::Alignment FlexGrid::colAlignment(int col) const
{
    return col >= 0 && col < cols() ? m_model->column(col).alignment : Qt::Alignment();
}

void FlexGrid::setColAlignment(int col, Qt::Alignment alignment)
{
    if (col < 0 || col >= cols())
        return;
    // An alignment without a vertical part is centred vertically.
    if (!(alignment & Qt::AlignVertical_Mask))
        alignment |= Qt::AlignVCenter;
    m_model->column(col).alignment = alignment;
    // The model is told so the column's cells are drawn with the new alignment.
    m_model->columnLookChanged(col);
}

Qt::Alignment FlexGrid::fixedAlignment(int col) const
{
    return col >= 0 && col < cols() ? m_model->column(col).fixedAlignment : Qt::Alignment();
}

void FlexGrid::setFixedAlignment(int col, Qt::Alignment alignment)
{
    if (col < 0 || col >= cols())
        return;
    if (!(alignment & Qt::AlignVertical_Mask))
        alignment |= Qt::AlignVCenter;
    m_model->column(col).fixedAlignment = alignment;
    m_model->columnLookChanged(col);
}

bool FlexGrid::colHidden(int col) const
{
    return col >= 0 && col < cols() && m_model->column(col).hidden;
}

void FlexGrid::setColHidden(int col, bool hidden)
{
    if (col < 0 || col >= cols())
        return;
    m_model->column(col).hidden = hidden;
    if (viewInStep() && col >= fixedCols()) {
        Guard g(m_applying);
        // onSectionResized ignores hidden columns, so the stored width survives hiding and is put
        // back when the column is shown again.
        setColumnHidden(col - fixedCols(), hidden);
        if (!hidden)
            horizontalHeader()->resizeSection(col - fixedCols(), colWidth(col));
    }
}

void FlexGrid::moveColumn(int from, int to)
{
    if (from < 0 || from >= cols() || to < 0 || to >= cols() || from == to)
        return;
    {
        Guard g(m_syncing);
        // m_syncing is set while the model moves the column and its cells.
        m_model->moveColumn(from, to);
    }
    // The remembered sort column no longer names the same column, so the next title click sorts
    // ascending.
    m_sortCol = -1;
    syncCurrentToView();
}

void FlexGrid::onSectionMoved(int logical, int oldVisual, int newVisual)
{
    Q_UNUSED(logical);
    if (m_applying)
        return;
    // The header only shows the drag; the columns themselves move, so column
    // numbers always follow what the user sees.
    {
        Guard g(m_applying);
        QSignalBlocker block(horizontalHeader());
        // The drag is undone with the header's signals blocked and m_applying set, so this handler
        // does not run again.
        horizontalHeader()->moveSection(newVisual, oldVisual);
    }
    // Visual positions plus fixedCols() give grid columns. For example, with one fixed column, a
    // drag from 0 to 2 calls moveColumn(1, 3).
    moveColumn(oldVisual + fixedCols(), newVisual + fixedCols());
}

void FlexGrid::onSectionResized(int logical, int oldSize, int newSize)
{
    Q_UNUSED(oldSize);
    const int col = logical + fixedCols();
    // Zero sizes and hidden columns are skipped so a stored width is not lost.
    if (m_applying || newSize <= 0 || col >= cols() || m_model->column(col).hidden)
        return;
    m_model->column(col).width = newSize;
}

void FlexGrid::onSectionClicked(int logical)
{
    const int col = logical + fixedCols();
    // The row reported is the last fixed row, which is -1 when there are none.
    emit cellClicked(fixedRows() - 1, col);
    if (m_headerClick != HeaderClick::Sort)
        return;
    // A second click on the ascending sort column sorts descending; any other click sorts
    // ascending. Clicking one title three times gives ascending, descending, ascending.
    const Qt::SortOrder order = col == m_sortCol && m_sortOrder == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    sort(col, order);
}
