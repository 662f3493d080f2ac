// FlexGridModel, FlexGridModel::EditRules: the texts behind a grid.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// The texts behind a FlexGrid, in the grid's numbering (fixed rows and columns
// included). Qt sees only the scrollable part: model row r is grid row
// r + fixedRows, model column c is grid column c + fixedCols; the fixed cells
// are served as header data.
//
// While suspended (the grid's redraw off) the model tells views nothing per
// change: the first change of shape opens one reset that resume() closes, and
// text changes are announced once by resume().
class FlexGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Column
    {
        int width = -1; // pixels; -1 keeps the view's default
        bool hidden = false;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        Qt::Alignment fixedAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        int dataType = 0;
    };
    // A row's texts in one buffer: a list of a hundred thousand rows would
    // otherwise hold a string and its allocation for every cell.
    class RowTexts
    {
    public:
        RowTexts() = default;
        RowTexts(const QStringList &cells) { assign(cells); }

        qsizetype size() const { return m_data.isEmpty() ? 0 : count(); }
        QStringView view(qsizetype i) const;
        QString at(qsizetype i) const { return view(i).toString(); }
        QStringList toList() const;
        void set(qsizetype i, const QString &text);
        void resize(qsizetype n);
        void move(qsizetype from, qsizetype to);
        void clear() { m_data.clear(); }

    private:
        // [cell count][end of each cell, 2 units each][texts]
        void assign(const QStringList &cells);
        qsizetype count() const { return m_data.at(0).unicode(); }
        qsizetype end(qsizetype i) const;
        QString m_data;
    };
    struct Row
    {
        RowTexts cells; // may be shorter than the column count
        int mark = 0;
        int height = -1;
    };

    // What the model asks about the user's edits. The model knows no view:
    // whoever shows it (FlexGrid) answers whether cells may be edited and
    // whether an edited text is taken; without rules nothing is editable.
    class EditRules
    {
    public:
        virtual bool editable() const = 0;
        // True when the text was taken into the cell.
        virtual bool commitEdit(int row, int col, const QString &text) = 0;

    protected:
        ~EditRules() = default;
    };

    explicit FlexGridModel(QObject *parent = nullptr);
    void setEditRules(EditRules *rules) { m_rules = rules; }

    int rows() const { return int(m_rows.size()); }
    int cols() const { return int(m_cols.size()); }
    int fixedRows() const { return m_fixedRows; }
    int fixedCols() const { return m_fixedCols; }

    void setRows(int rows);
    void setCols(int cols);
    void setFixedRows(int fixedRows);
    void setFixedCols(int fixedCols);

    QString cell(int row, int col) const
    {
        const RowTexts &cells = m_rows.at(row).cells;
        return col < cells.size() ? cells.at(col) : QString();
    }
    void setCell(int row, int col, const QString &text);
    void clearCells();
    // Inserts a row before `at` (rows() appends) and returns its number.
    int insertRow(int at, QStringList cells, int mark);
    void removeRow(int row);
    void moveColumn(int from, int to);
    void sortRows(int col, Qt::SortOrder order);

    const Row &rowAt(int row) const { return m_rows.at(row); }
    const QList<Row> &allRows() const { return m_rows; }
    const QList<Column> &allColumns() const { return m_cols; }
    Row &rowAt(int row) { return m_rows[row]; }
    const Column &column(int col) const { return m_cols.at(col); }
    Column &column(int col) { return m_cols[col]; }
    // Column attributes changed: re-announce the header's look.
    void columnLookChanged(int col);

    // Replaces everything at once (restoring a saved grid).
    void replaceAll(QList<Row> rows, QList<Column> cols, int fixedRows, int fixedCols);

    bool suspended() const { return m_suspended; }
    bool resetting() const { return m_resetting; }
    void suspend() { m_suspended = true; }
    // Ends suspension; true when the views were reset.
    bool resume();

    // QAbstractItemModel
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    // Runs a change of shape: silently inside the suspension's reset, or as
    // one reset of its own.
    template <typename F> void reshape(F &&change);
    void touched();
    void announceAllTexts();

    EditRules *m_rules = nullptr;
    QList<Row> m_rows;
    QList<Column> m_cols;
    int m_fixedRows = 1;
    int m_fixedCols = 0;
    bool m_suspended = false;
    bool m_resetting = false;
    bool m_dirty = false;
};
