// FlexGrid: the grid control every list uses.
#pragma once

#include "flexgridmodel.h"

#include <QString>
#include <QStringList>
#include <QTableView>

#include <functional>

class QKeyEvent;

// The grid control every list of the program uses. Row and column numbers are
// the grid's own: the fixed (header) rows and columns count, so with one fixed
// row the header is row 0 and the data rows are 1 to rows() - 1. The fixed rows
// are drawn as the column titles, the fixed columns as the row titles.
//
// Texts live in one table model (rows of strings), never in per-cell objects.
// With setRedraw(false) the grid neither repaints nor tells the view about each
// change; setRedraw(true) repaints once, so loading many rows costs one layout.
class FlexGrid : public QTableView, private FlexGridModel::EditRules
{
    Q_OBJECT

public:
    // What a click on a column title does.
    enum class HeaderClick { None, Sort, Move };
    // What a click on a cell or a title selects.
    enum class SelectMode { Free, ByRow, ByColumn };

    explicit FlexGrid(QWidget *parent = nullptr);
    ~FlexGrid() override;

    using QTableView::edit; // the public slot that opens a cell's editor

    FlexGridModel *gridModel() const { return m_model; }

    // Size. Growing adds empty rows (row mark 0) or columns; shrinking drops
    // them. Setting fewer rows than fixed rows lowers the fixed rows too.
    int rows() const;
    void setRows(int rows);
    int cols() const;
    void setCols(int cols);
    int fixedRows() const;
    void setFixedRows(int fixedRows);
    int fixedCols() const;
    void setFixedCols(int fixedCols);

    // The current cell; row -1 means none. Any row may be current, a fixed row
    // too (then no cell is highlighted); focus alone never picks one. Rows
    // added or removed above the current row keep it on its record; when the
    // current row is removed the row below takes its place, or the new last
    // row when there is none below. The number changing by setRow/setCol, by
    // the user, or because the current row fell away raises rowColChanged.
    int row() const { return m_row; }
    void setRow(int row);
    int col() const { return m_col; }
    void setCol(int col);

    // Cell texts; reading outside the grid gives the empty text, writing
    // outside it is ignored.
    QString textMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString &text);
    // The current cell's text.
    QString text() const;
    void setText(const QString &text);
    // Empties every cell (fixed ones too); rows, columns and marks stay.
    void clear();

    // Adds one row from a text whose cells are separated by cellSeparator()
    // (a tab unless set): at the end, or before the given row. The pieces fill
    // columns 0, 1, ... ; pieces beyond the last column are dropped.
    void addItem(const QString &item, int beforeRow = -1);
    // The same for a row whose cells are already apart; nothing is split.
    void addRow(QStringList cells, int beforeRow = -1);
    void removeItem(int row);
    QChar cellSeparator() const { return m_cellSeparator; }
    void setCellSeparator(QChar separator) { m_cellSeparator = separator; }

    // The row mark: a small integer kept with each row (9 = as loaded).
    int rowData(int row) const;
    void setRowData(int row, int mark);

    // The data-type code of a column, kept for whoever asks.
    int colDataType(int col) const;
    void setColDataType(int col, int type);

    // Drawing switch; see the class comment.
    bool redraw() const { return m_redraw; }
    void setRedraw(bool on);

    // Column titles from "|"-separated parts, one per column from column 0,
    // written into the last fixed row. A leading "^" centres the title ("<"
    // left, ">" right). More parts than columns add columns; fewer leave the
    // remaining titles alone.
    QString formatString() const { return m_formatString; }
    void setFormatString(const QString &format);

    // Column look. Widths in pixels; autoSize fits columns first..last to
    // their titles and cells.
    int colWidth(int col) const;
    void setColWidth(int col, int width);
    void autoSize(int firstCol, int lastCol = -1);
    void autoSizeAll() { autoSize(0, cols() - 1); }
    Qt::Alignment colAlignment(int col) const;
    void setColAlignment(int col, Qt::Alignment alignment);
    // Alignment of the column's title (its fixed-row cells).
    Qt::Alignment fixedAlignment(int col) const;
    void setFixedAlignment(int col, Qt::Alignment alignment);
    bool colHidden(int col) const;
    void setColHidden(int col, bool hidden);
    // Moves a column with its cells, width, alignment, type and visibility.
    void moveColumn(int from, int to);

    // Row heights in pixels; the fixed rows share the title height. (Named
    // apart from QTableView's, which counts data rows only.)
    int rowHeightAt(int row) const;
    void setRowHeightAt(int row, int height);

    // Scrolling. topRow is the first data row shown at the top; a row beyond
    // what can scroll up is clamped, as is scrolling when everything fits.
    // While drawing is off, setTopRow takes effect when it resumes.
    int topRow() const;
    void setTopRow(int row);
    int bottomRow() const;
    bool rowIsVisible(int row) const;
    void showCell(int row, int col);

    // Sorts the data rows by one column, numbers as numbers and other texts
    // as texts, keeping equal rows in order; fixed rows stay. Raises afterSort
    // for a sort from code and from a title click alike. The current row
    // number stays, so it then shows another record.
    void sort(int col, Qt::SortOrder order = Qt::AscendingOrder);

    HeaderClick headerClick() const { return m_headerClick; }
    void setHeaderClick(HeaderClick mode);
    SelectMode selectMode() const { return m_selectMode; }
    void setSelectMode(SelectMode mode);
    // Columns selected in SelectMode::ByColumn, ascending.
    QList<int> selectedCols() const;

    // Cell editing by the user (off unless switched on).
    bool editable() const override { return m_editable; }
    void setEditable(bool on);

    // The complete state (cells, marks, column order, widths, alignments,
    // types, visibility, titles, current cell) to a file and back. False when
    // the file cannot be written or read, or is not a grid file; a damaged or
    // crafted file is refused before anything is allocated for it, with the
    // reason in *error, and the grid keeps its state. Saves go to a temporary
    // file renamed over the target when complete: a failed one (reason in
    // *error) leaves the file that was there as it was.
    bool saveGrid(const QString &fileName, QString *error = nullptr) const;
    bool loadGrid(const QString &fileName, QString *error = nullptr);
    // The same state held in memory, to put back after a change that has to
    // be undone. Taking it costs nothing: the rows are shared until changed.
    struct Content
    {
        QList<FlexGridModel::Row> rows;
        QList<FlexGridModel::Column> cols;
        int fixedRows = 1, fixedCols = 0, row = -1, col = 0, topRow = 0, sortCol = -1;
        Qt::SortOrder sortOrder = Qt::AscendingOrder;
    };
    Content content() const;
    void setContent(Content content);
    // Every cell, fixed rows and hidden columns included, as comma-separated
    // text: one line per row, UTF-8 with a byte-order mark, CRLF line ends,
    // cells with commas, quotes or line breaks quoted. A text that starts
    // with "=", "+", "-" (unless a number), "@", a tab or a carriage return
    // gets an apostrophe in front, so spreadsheets do not run it as a formula.
    bool saveCsv(const QString &fileName, QString *error = nullptr) const;
    // The same for rows kept elsewhere: rowCount rows of cols cells each.
    static bool saveCsvRows(const QString &fileName, qsizetype rowCount, int cols,
                            const std::function<QStringList(qsizetype row)> &rowAt,
                            QString *error = nullptr);

    // A free text kept with the grid.
    QString tag() const { return m_tag; }
    void setTag(const QString &tag) { m_tag = tag; }

signals:
    // The current cell changed (by code or by the user).
    void rowColChanged(int row, int col);
    void afterSort(int col, Qt::SortOrder order);
    // Mouse clicks in grid numbers: a title click gives a fixed row; a click
    // below the last row gives row -1 and col -1.
    void cellClicked(int row, int col);
    void cellDoubleClicked(int row, int col);
    // Every key press reaches this first; a handler that accepts the event
    // keeps the grid from acting on it.
    void keyDown(QKeyEvent *event);
    // Editing: a handler may refuse the edit or the new text through cancel.
    void beforeEdit(int row, int col, bool *cancel);
    void validateEdit(int row, int col, const QString &text, bool *cancel);
    void afterEdit(int row, int col);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusInEvent(QFocusEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    // Typing does not jump to rows; dialogs use letters and Space themselves.
    void keyboardSearch(const QString &) override {}

private:
    bool commitEdit(int row, int col, const QString &text) override;
    void afterReset();
    void applyLook();
    void syncCurrentToView();
    void clampCurrent();
    bool viewInStep() const;
    void onSectionMoved(int logical, int oldVisual, int newVisual);
    void onSectionResized(int logical, int oldSize, int newSize);
    void onSectionClicked(int logical);

    FlexGridModel *m_model = nullptr;
    int m_row = -1;
    int m_col = 0;
    bool m_redraw = true;
    bool m_syncing = false;
    bool m_applying = false;
    int m_titleHeight = -1;
    int m_pendingTopRow = -1;
    bool m_editable = false;
    QChar m_cellSeparator = u'\t';
    QString m_formatString;
    QString m_tag;
    HeaderClick m_headerClick = HeaderClick::Sort;
    SelectMode m_selectMode = SelectMode::ByRow;
    int m_sortCol = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
