/*
 * Tests the FlexGrid control with Qt Test. Each test slot builds its own grid, usually through
 * fill, and reads cells back with textMatrix or the column helper. Several tests show the widget
 * and wait until it is exposed, so that clicks on the title header or the viewport hit real
 * geometry. Signal spies count rowColChanged, afterSort, the click signals and the model's own
 * signals. The state-file tests write hand-built byte streams through CraftedGridFile and check
 * that loadGrid refuses each altered field and leaves the grid as it was. The CSV tests read
 * saveCsv's bytes back after a three-byte UTF-8 mark.
 */
#include "flexgrid/flexgrid.h"
#include "flexgrid/flexgridmodel.h"

#include <QApplication>
#include <QDataStream>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The grid control on its own: rows of texts, titles, look, sorting, moves
// and its two file formats.
class TestFlexGrid : public QObject
{
    Q_OBJECT

private:
    // A grid with one title row and the given data rows (cells joined by tabs).
    static void fill(FlexGrid &grid, const QString &format, const QStringList &rows)
    {
        // The format string sets the title row (row 0) first, so every addItem below appends a
        // data row after it.
        grid.setFormatString(format);
        for (const QString &row : rows)
            grid.addItem(row);
    }
    // Row 0 is included, so element 0 is the title and element i is grid row i; callers use mid(1)
    // to drop the title or indexOf to get a grid row number directly.
    static QStringList column(const FlexGrid &grid, int col)
    {
        QStringList out;
        for (int r = 0; r < grid.rows(); ++r)
            out.append(grid.textMatrix(r, col));
        return out;
    }

private slots:
    // Qt Test runs each _data slot to build a table of named rows, then runs the matching test
    // slot once per row, reading the values with QFETCH.
    void addItemSplitsAtTheSeparator_data();
    void addItemSplitsAtTheSeparator();
    void addItemBeforeARowKeepsTheCurrentRecord();
    void removeItemMovesTheCurrentRow();
    void formatStringSetsTitlesAndAlignment();
    void redrawOffAnnouncesOnceOnResume();
    void lookSurvivesAReload();
    void autoSizeFitsTitlesAndCells();
    void sort_data();
    void sort();
    void titleClickSortsAndToggles();
    void columnMovesCarryTheirLook();
    void draggingATitleMovesTheColumn();
    void columnSelection();
    void rowColChangeAndClicks();
    void topRowScrolls();
    void editingAsksTheHandlers();
    void stateFileRoundTrip();
    void stateFileRefusesOtherFiles();
    void stateFileRefusesCraftedFiles_data();
    void stateFileRefusesCraftedFiles();
    void csvExport();
    void csvCellsNeverRunAsFormulas_data();
    void csvCellsNeverRunAsFormulas();
};

// Covers how addItem fits a tab-split item into three columns: a trailing tab adds no fourth cell,
// missing parts become empty cells, parts past the last column are dropped, and leading tabs leave
// empty cells before the text.
void TestFlexGrid::addItemSplitsAtTheSeparator_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("trailing tab") << QStringLiteral("a\tb\tc\t")
                                  << QStringList{QStringLiteral("a"), QStringLiteral("b"),
                                                 QStringLiteral("c")};
    QTest::newRow("short") << QStringLiteral("a") << QStringList{QStringLiteral("a"), {}, {}};
    QTest::newRow("too many") << QStringLiteral("a\tb\tc\td\te")
                              << QStringList{QStringLiteral("a"), QStringLiteral("b"),
                                             QStringLiteral("c")};
    QTest::newRow("empty cells") << QStringLiteral("\t\t中文")
                                 << QStringList{{}, {}, QStringLiteral("中文")};
}

void TestFlexGrid::addItemSplitsAtTheSeparator()
{
    QFETCH(QString, item);
    QFETCH(QStringList, cells);
    FlexGrid grid;
    grid.setCols(3);
    grid.addItem(item);
    // A default grid already has one title row, so one addItem gives two rows, and a new row's row
    // data starts at 0.
    QCOMPARE(grid.rows(), 2);
    QCOMPARE(grid.rowData(1), 0);
    for (int c = 0; c < 3; ++c)
        QCOMPARE(grid.textMatrix(1, c), cells.at(c));

    // The print window's export grid splits at its own separator.
    grid.setCellSeparator(u'#');
    // With '#' as separator a tab is plain text: "x#y\tz#w" splits into "x", "y\tz" and "w",
    // landing in row 2 after the first item.
    grid.addItem(QStringLiteral("x#y\tz#w"));
    QCOMPARE(grid.textMatrix(2, 1), QStringLiteral("y\tz"));
    QCOMPARE(grid.textMatrix(2, 2), QStringLiteral("w"));
}

void TestFlexGrid::addItemBeforeARowKeepsTheCurrentRecord()
{
    FlexGrid grid;
    fill(grid, QStringLiteral("A"),
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    grid.setRow(2);
    QSignalSpy changes(&grid, &FlexGrid::rowColChanged);
    // Inserting at row 2 pushes the current record "2" down to row 3; the grid follows it, so the
    // current text is unchanged and rowColChanged is not sent.
    grid.addItem(QStringLiteral("new"), 2);
    QCOMPARE(column(grid, 0),
             (QStringList{QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("new"),
                          QStringLiteral("2"), QStringLiteral("3")}));
    QCOMPARE(grid.row(), 3);
    QCOMPARE(grid.text(), QStringLiteral("2"));
    QCOMPARE(changes.count(), 0);

    // An index past the end appends: rows 0 to 4 exist, so "end" lands in row 5.
    grid.addItem(QStringLiteral("end"), 99);
    QCOMPARE(grid.textMatrix(5, 0), QStringLiteral("end"));
}

void TestFlexGrid::removeItemMovesTheCurrentRow()
{
    FlexGrid grid;
    fill(grid, QStringLiteral("A"),
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    grid.setRow(2);
    QSignalSpy changes(&grid, &FlexGrid::rowColChanged);

    grid.removeItem(2); // the row below takes its place
    QCOMPARE(grid.row(), 2);
    QCOMPARE(grid.text(), QStringLiteral("3"));
    QCOMPARE(changes.count(), 0);

    grid.removeItem(2); // the last row gone: the new last row is current
    QCOMPARE(grid.rows(), 2);
    QCOMPARE(grid.row(), 1);
    // Here the row number itself changes from 2 to 1, so rowColChanged is sent exactly once.
    QCOMPARE(changes.count(), 1);

    grid.setRows(1); // only the title row left
    QCOMPARE(grid.row(), 0);
}

void TestFlexGrid::formatStringSetsTitlesAndAlignment()
{
    FlexGrid grid;
    grid.setCols(2);
    // '|' splits columns, '^' centres and '>' right-aligns a title, no prefix means left; the
    // empty part between "||" gives an empty title. Four parts grow the grid from 2 to 4 columns,
    // and formatString returns the text with its prefixes.
    grid.setFormatString(QStringLiteral("^週日|週一||>金額"));
    QCOMPARE(grid.cols(), 4);
    QCOMPARE(grid.formatString(), QStringLiteral("^週日|週一||>金額"));
    // With no data rows the column holds only its title.
    QCOMPARE(column(grid, 0), QStringList{QStringLiteral("週日")});
    QCOMPARE(grid.textMatrix(0, 1), QStringLiteral("週一"));
    QCOMPARE(grid.textMatrix(0, 2), QString());
    QCOMPARE(grid.textMatrix(0, 3), QStringLiteral("金額"));
    // fixedAlignment is the per-column alignment of the title row, taken from the format prefixes.
    QCOMPARE(grid.fixedAlignment(0) & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(grid.fixedAlignment(1) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    QCOMPARE(grid.fixedAlignment(3) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // The title row is what the view shows as column titles, with that alignment.
    QAbstractItemModel *model = grid.model();
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("週日"));
    QCOMPARE(Qt::Alignment(model->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt()) &
                 Qt::AlignHorizontal_Mask,
             Qt::AlignHCenter);

    // Fewer parts than columns leave the other titles alone.
    grid.setFormatString(QStringLiteral("代碼"));
    // Setting a shorter format never shrinks the column count; only the first title is replaced.
    QCOMPARE(grid.cols(), 4);
    QCOMPARE(grid.textMatrix(0, 0), QStringLiteral("代碼"));
    QCOMPARE(grid.textMatrix(0, 3), QStringLiteral("金額"));
}

// While redraw is off the grid holds back model signals; resuming sends one modelReset in place of
// a thousand rowsInserted, and only text changes yield a single dataChanged.
void TestFlexGrid::redrawOffAnnouncesOnceOnResume()
{
    FlexGrid grid;
    grid.resize(300, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    fill(grid, QStringLiteral("A|B"), {QStringLiteral("x\ty")});

    QSignalSpy inserted(grid.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy resets(grid.model(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(grid.model(), &QAbstractItemModel::dataChanged);
    grid.setRedraw(false);
    QVERIFY(!grid.updatesEnabled());
    for (int i = 0; i < 1000; ++i)
        grid.addItem(QString::number(i) + QStringLiteral("\tv"));
    grid.setRow(500);
    QCOMPARE(resets.count(), 0); // not before drawing resumes
    grid.setRedraw(true);
    QVERIFY(grid.updatesEnabled());
    // Grid rows 0 to 1001 are 1002 rows, but the model reports 1001 because it omits the title
    // row, which the view shows as its header.
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(grid.model()->rowCount(), 1001);
    // Grid row 500 maps to view row 499 because the title row is not a model row.
    QCOMPARE(grid.currentIndex().row(), 499);

    // Text changes alone are announced once, without a reset.
    grid.setRedraw(false);
    grid.setTextMatrix(1, 0, QStringLiteral("changed"));
    grid.setTextMatrix(2, 0, QStringLiteral("changed"));
    QCOMPARE(changed.count(), 0);
    grid.setRedraw(true);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(resets.count(), 1);
    // Model row 0 is grid row 1, the first row changed while redraw was off.
    QCOMPARE(grid.model()->index(0, 0).data().toString(), QStringLiteral("changed"));
}

void TestFlexGrid::lookSurvivesAReload()
{
    FlexGrid grid;
    fill(grid, QStringLiteral("A|B|C"), {QStringLiteral("1\t2\t3")});
    grid.setColHidden(0, true);
    grid.setColWidth(1, 123);
    grid.setColAlignment(2, Qt::AlignRight);

    grid.setRedraw(false);
    // Cutting back to the fixed rows drops every data row but keeps the title row and column
    // settings, as a list reload would.
    grid.setRows(grid.fixedRows());
    grid.addItem(QStringLiteral("4\t5\t6"));
    grid.setRedraw(true);

    QVERIFY(grid.isColumnHidden(0));
    QVERIFY(grid.colHidden(0));
    QCOMPARE(grid.horizontalHeader()->sectionSize(1), 123);
    QCOMPARE(grid.colWidth(1), 123);
    // Model index (0, 2) is data cell "6"; its alignment role shows the column alignment set
    // before the reload.
    QCOMPARE(Qt::Alignment(grid.model()->index(0, 2).data(Qt::TextAlignmentRole).toInt()) &
                 Qt::AlignHorizontal_Mask,
             Qt::AlignRight);

    grid.setColHidden(0, false);
    QVERIFY(!grid.isColumnHidden(0));
}

void TestFlexGrid::autoSizeFitsTitlesAndCells()
{
    FlexGrid grid;
    fill(grid, QStringLiteral("很長很長很長的標題|B|C"),
         {QStringLiteral("1\tshort\t") + QString(60, u'W'),
          QStringLiteral("2\tx\t票券發行作業票券發行作業")});
    // Each column is sized to fit both its title, measured with the header's font, and its widest
    // cell, measured with the grid's font; the header section width must then equal colWidth.
    grid.autoSizeAll();
    const QFontMetrics fm = grid.fontMetrics();
    QVERIFY(grid.colWidth(0) >= grid.horizontalHeader()->fontMetrics().horizontalAdvance(
                                    QStringLiteral("很長很長很長的標題")));
    // Column 1 holds only "B", "short" and "x", so it must come out narrower than column 0 with
    // its long title.
    QVERIFY(grid.colWidth(1) < grid.colWidth(0));
    QVERIFY(grid.colWidth(2) >= fm.horizontalAdvance(QString(60, u'W')));
    QCOMPARE(grid.horizontalHeader()->sectionSize(2), grid.colWidth(2));
}

void TestFlexGrid::sort_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("expected");
    // Empty texts first, then numbers by value, then other texts.
    QTest::newRow("ascending") << int(Qt::AscendingOrder)
                               << QStringList{{},
                                              QStringLiteral("2"),
                                              QStringLiteral("9"),
                                              QStringLiteral("10"),
                                              QStringLiteral("AB1"),
                                              QStringLiteral("B")};
    // Descending is the exact reverse of ascending, so the empty text ends up last; "10" sorts
    // after "9" by value, where plain text order would put it before "2".
    QTest::newRow("descending") << int(Qt::DescendingOrder)
                                << QStringList{QStringLiteral("B"),  QStringLiteral("AB1"),
                                               QStringLiteral("10"), QStringLiteral("9"),
                                               QStringLiteral("2"),  {}};
}

void TestFlexGrid::sort()
{
    QFETCH(int, order);
    QFETCH(QStringList, expected);
    FlexGrid grid;
    fill(grid, QStringLiteral("K|Mark"),
         {QStringLiteral("10\ta"), QStringLiteral("B\tb"), QStringLiteral("9\tc"),
          QString(QStringLiteral("\td")), QStringLiteral("AB1\te"), QStringLiteral("2\tf")});
    // Marking each row with its own number shows which original row ended up where; the row that
    // held "10" was row 1, so it must still carry mark 1.
    for (int r = 1; r < grid.rows(); ++r)
        grid.setRowData(r, r);
    // The current row is kept by number, not by record: after sorting, row 2 is current whatever
    // text it now holds.
    grid.setRow(2);
    QSignalSpy sorted(&grid, &FlexGrid::afterSort);

    grid.sort(0, Qt::SortOrder(order));

    QCOMPARE(grid.textMatrix(0, 0), QStringLiteral("K"));
    QCOMPARE(column(grid, 0).mid(1), expected);
    // Cells and marks travel with their rows; the current row number stays.
    const int rowOf10 = int(column(grid, 0).indexOf(QStringLiteral("10")));
    QCOMPARE(grid.textMatrix(rowOf10, 1), QStringLiteral("a"));
    QCOMPARE(grid.rowData(rowOf10), 1);
    QCOMPARE(grid.row(), 2);
    QCOMPARE(sorted.count(), 1);
    // afterSort carries the sorted column and the order used.
    QCOMPARE(sorted.at(0).at(0).toInt(), 0);
    QCOMPARE(sorted.at(0).at(1).value<Qt::SortOrder>(), Qt::SortOrder(order));
}

// A click on a title sorts by that column; a second click on the same title reverses the order.
// The click is also reported through cellClicked with row 0.
void TestFlexGrid::titleClickSortsAndToggles()
{
    FlexGrid grid;
    grid.resize(400, 300);
    fill(grid, QStringLiteral("A|B"),
         {QStringLiteral("1\tz"), QStringLiteral("3\tx"), QStringLiteral("2\ty")});
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy sorted(&grid, &FlexGrid::afterSort);
    QSignalSpy clicks(&grid, &FlexGrid::cellClicked);
    QHeaderView *titles = grid.horizontalHeader();
    // Five pixels into section 1, halfway down the header, so the click falls on title "B".
    const QPoint onB(titles->sectionViewportPosition(1) + 5, titles->height() / 2);

    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, onB);
    QCOMPARE(column(grid, 1).mid(1),
             (QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}));
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, onB);
    QCOMPARE(column(grid, 1).mid(1),
             (QStringList{QStringLiteral("z"), QStringLiteral("y"), QStringLiteral("x")}));
    QCOMPARE(sorted.count(), 2);
    QCOMPARE(sorted.at(1).at(1).value<Qt::SortOrder>(), Qt::DescendingOrder);
    QCOMPARE(clicks.at(0).at(0).toInt(), 0); // the title row
    QCOMPARE(clicks.at(0).at(1).toInt(), 1);

    // In column-moving mode a click does not sort.
    grid.setHeaderClick(FlexGrid::HeaderClick::Move);
    // In Move mode the header's sections are movable, so the same click must leave the sort count
    // at 2.
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, onB);
    QCOMPARE(sorted.count(), 2);
}

// moveColumn(1, 3) takes column 1 out and puts it at index 3, shifting C and D left to 1 and 2.
// Width 77, data type 135, cell and title alignment travel with B, and the hidden flag travels
// with C to column 1.
void TestFlexGrid::columnMovesCarryTheirLook()
{
    FlexGrid grid;
    fill(grid, QStringLiteral("A|^B|C|D"),
         {QStringLiteral("a1\tb1\tc1\td1"), QStringLiteral("a2")});
    grid.setColWidth(1, 77);
    grid.setColHidden(2, true);
    grid.setColDataType(1, 135);
    grid.setColAlignment(1, Qt::AlignRight);

    grid.moveColumn(1, 3);

    QCOMPARE(grid.textMatrix(0, 3), QStringLiteral("B"));
    QCOMPARE(grid.textMatrix(1, 3), QStringLiteral("b1"));
    QCOMPARE(grid.textMatrix(1, 1), QStringLiteral("c1"));
    QCOMPARE(grid.textMatrix(2, 0), QStringLiteral("a2"));
    // Row 2 had only "a2"; its empty cell from column 1 moves to column 3 and stays empty.
    QCOMPARE(grid.textMatrix(2, 3), QString());
    QCOMPARE(grid.colWidth(3), 77);
    QCOMPARE(grid.horizontalHeader()->sectionSize(3), 77);
    QCOMPARE(grid.colDataType(3), 135);
    QCOMPARE(grid.colAlignment(3) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QCOMPARE(grid.fixedAlignment(3) & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QVERIFY(grid.colHidden(1));
    QVERIFY(grid.isColumnHidden(1));
    QVERIFY(!grid.isColumnHidden(3));
}

void TestFlexGrid::draggingATitleMovesTheColumn()
{
    FlexGrid grid;
    fill(grid, QStringLiteral("A|B|C"), {QStringLiteral("a\tb\tc")});
    grid.setHeaderClick(FlexGrid::HeaderClick::Move);
    QVERIFY(grid.horizontalHeader()->sectionsMovable());

    // What the header does at the end of a drag of "A" onto "C".
    grid.horizontalHeader()->moveSection(0, 2);

    QCOMPARE(grid.textMatrix(0, 0), QStringLiteral("B"));
    QCOMPARE(grid.textMatrix(0, 2), QStringLiteral("A"));
    QCOMPARE(grid.textMatrix(1, 2), QStringLiteral("a"));
    // Column numbers and what is seen stay one and the same.
    for (int c = 0; c < 3; ++c)
        QCOMPARE(grid.horizontalHeader()->visualIndex(c), c);
}

// In ByColumn mode, title clicks in Move mode (where they do not sort) select columns; clicks on
// columns 2 and then 0 come back from selectedCols as {0, 2}, not in click order.
void TestFlexGrid::columnSelection()
{
    FlexGrid grid;
    grid.resize(400, 300);
    fill(grid, QStringLiteral("A|B|C"), {QStringLiteral("a\tb\tc"), QStringLiteral("d\te\tf")});
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setHeaderClick(FlexGrid::HeaderClick::Move);
    grid.setSelectMode(FlexGrid::SelectMode::ByColumn);
    QHeaderView *titles = grid.horizontalHeader();
    for (int c : {2, 0})
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                          QPoint(titles->sectionViewportPosition(c) + 5, titles->height() / 2));
    QCOMPARE(grid.selectedCols(), (QList<int>{0, 2}));

    grid.setSelectMode(FlexGrid::SelectMode::ByRow);
    // In ByRow mode setting the current row selects it whole; grid row 2 is view row 1.
    grid.setRow(2);
    QCOMPARE(grid.selectionModel()->selectedRows().size(), 1);
    QCOMPARE(grid.selectionModel()->selectedRows().at(0).row(), 1);
}

// Checks when rowColChanged fires and what the click signals report, in grid row numbers that
// count the title row.
void TestFlexGrid::rowColChangeAndClicks()
{
    FlexGrid grid;
    grid.resize(400, 300);
    fill(grid, QStringLiteral("A|B"), {QStringLiteral("a\tb"), QStringLiteral("c\td")});
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy changes(&grid, &FlexGrid::rowColChanged);
    QSignalSpy clicks(&grid, &FlexGrid::cellClicked);
    QSignalSpy doubleClicks(&grid, &FlexGrid::cellDoubleClicked);

    // Focus alone does not pick a row.
    QApplication::setActiveWindow(&grid);
    grid.setFocus();
    QVERIFY(grid.hasFocus());
    // Until a row is set, row() is -1 and the view has no current index.
    QCOMPARE(grid.row(), -1);
    QVERIFY(!grid.currentIndex().isValid());
    grid.setRow(1);
    QCOMPARE(changes.count(), 1);
    // Setting the same row again sends no second rowColChanged.
    grid.setRow(1);
    QCOMPARE(changes.count(), 1);

    // Model index (1, 1) is the cell at grid row 2, column 1, so a click there reports (2, 1).
    const QRect cell = grid.visualRect(grid.model()->index(1, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(grid.row(), 2);
    QCOMPARE(grid.col(), 1);
    QCOMPARE(changes.last(), (QList<QVariant>{2, 1}));
    QCOMPARE(clicks.last(), (QList<QVariant>{2, 1}));

    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(doubleClicks.last(), (QList<QVariant>{2, 1}));

    // Below the last row there is no cell.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      QPoint(5, grid.viewport()->height() - 3));
    // A click on empty space below the rows is reported as (-1, -1).
    QCOMPARE(clicks.last(), (QList<QVariant>{-1, -1}));

    // Keys reach keyDown first; an accepted key is not acted on by the grid.
    connect(&grid, &FlexGrid::keyDown, this, [](QKeyEvent *e) {
        // Only Up is accepted, so the grid ignores it and stays on row 2, while Home is left to
        // the grid and moves to column 0 of the same row.
        if (e->key() == Qt::Key_Up)
            e->accept();
    });
    QTest::keyClick(&grid, Qt::Key_Up);
    QCOMPARE(grid.row(), 2);
    QTest::keyClick(&grid, Qt::Key_Home);
    QCOMPARE(grid.row(), 2);
    QCOMPARE(grid.col(), 0);
}

void TestFlexGrid::topRowScrolls()
{
    FlexGrid grid;
    grid.setFormatString(QStringLiteral("No"));
    for (int i = 1; i <= 20; ++i)
        grid.addItem(QString::number(i));
    // Header height plus five row heights plus the frame on both sides leaves room for about five
    // data rows.
    grid.resize(200, grid.horizontalHeader()->sizeHint().height() + 5 * grid.rowHeightAt(1) +
                         2 * grid.frameWidth());
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCOMPARE(grid.topRow(), 1);

    grid.setTopRow(8);
    QCOMPARE(grid.topRow(), 8);
    QVERIFY(grid.rowIsVisible(8));
    QVERIFY(!grid.rowIsVisible(1));
    // At least rows 8 to 11 fit in the visible height, so the bottom row is at least 11.
    QVERIFY(grid.bottomRow() >= 11);

    grid.setTopRow(20); // cannot scroll past the end
    QVERIFY(grid.topRow() < 20);
    // The top row is clamped so that the last row, 20, sits at the bottom.
    QCOMPARE(grid.bottomRow(), 20);

    grid.showCell(1, 0);
    // showCell scrolls back up so that row 1 is in view, making it the top row again.
    QCOMPARE(grid.topRow(), 1);
}

// beforeEdit refuses column 0, validateEdit refuses the text "bad", and afterEdit changes row data
// 9 to 2 and any other value to 1.
void TestFlexGrid::editingAsksTheHandlers()
{
    FlexGrid grid;
    fill(grid, QStringLiteral("A|B"), {QStringLiteral("a\tb")});
    grid.setRowData(1, 9);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    connect(&grid, &FlexGrid::beforeEdit, this,
            [](int, int col, bool *cancel) { *cancel = col == 0; });
    connect(&grid, &FlexGrid::validateEdit, this,
            [](int, int, const QString &text, bool *cancel) { *cancel = text == u"bad"; });
    connect(&grid, &FlexGrid::afterEdit, &grid,
            [&grid](int row, int) { grid.setRowData(row, grid.rowData(row) == 9 ? 2 : 1); });

    auto openEditor = [&grid](int col) -> QLineEdit * {
        // Closed editors are deleted later; flushing deferred deletes first keeps a leftover
        // editor from being found instead of a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // View row 0 is grid row 1, the only data row.
        grid.edit(grid.model()->index(0, col));
        const auto editors = grid.viewport()->findChildren<QLineEdit *>();
        for (QLineEdit *editor : editors) {
            if (editor->isVisible())
                return editor;
        }
        return nullptr;
    };
    // QAbstractItemView::edit logs this warning when it cannot open an editor; the test expects it
    // here so it is not counted as a failure.
    QTest::ignoreMessage(QtWarningMsg, "edit: editing failed");
    QVERIFY(!openEditor(1)); // not editable yet
    grid.setEditable(true);
    QTest::ignoreMessage(QtWarningMsg, "edit: editing failed");
    QVERIFY(!openEditor(0)); // refused by beforeEdit

    auto typeInto = [&](const QString &text) {
        QLineEdit *editor = openEditor(1);
        QVERIFY(editor);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the delegate commits through a queued call
    };
    typeInto(QStringLiteral("bad"));
    // The refused text leaves the cell at "b" and does not reach afterEdit.
    QCOMPARE(grid.textMatrix(1, 1), QStringLiteral("b"));
    typeInto(QStringLiteral("good"));
    QCOMPARE(grid.textMatrix(1, 1), QStringLiteral("good"));
    // Row data went from 9 to 2, which shows afterEdit ran once; had it also run for the refused
    // "bad" edit, the second run would have left 1.
    QCOMPARE(grid.rowData(1), 2);
}

// saveGrid writes texts, row data, column look, titles and the current row; after the grid is
// changed in several ways, loadGrid puts all of it back with a single modelReset.
void TestFlexGrid::stateFileRoundTrip()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("FgQV310.Ptmp"));
    FlexGrid grid;
    grid.resize(300, 200);
    fill(grid, QStringLiteral("^序號|批次號|>張數"),
         {QStringLiteral("1\tA001\t10"), QStringLiteral("2\tA002\t20"),
          QStringLiteral("3\tA003,\"x\"\t30")});
    grid.setRowData(1, 9);
    grid.setRowData(3, 2);
    grid.setColHidden(0, true);
    grid.setColWidth(1, 90);
    grid.setColAlignment(2, Qt::AlignRight);
    grid.setColDataType(2, 3);
    grid.setRow(2);
    QVERIFY(grid.saveGrid(file));

    // What the column-choice mode does to the list.
    grid.setColHidden(0, false);
    // The grid is changed by unhiding, moving, resizing, removing a row, retitling and moving the
    // current row, so that each check below can only pass if the load restored it.
    grid.moveColumn(2, 0);
    grid.setColWidth(1, 10);
    grid.removeItem(1);
    grid.setFormatString(QStringLiteral("x|y|z"));
    grid.setRow(1);

    QSignalSpy resets(grid.model(), &QAbstractItemModel::modelReset);
    QVERIFY(grid.loadGrid(file));
    QCOMPARE(resets.count(), 1);
    QCOMPARE(grid.rows(), 4);
    QCOMPARE(grid.cols(), 3);
    QCOMPARE(grid.fixedRows(), 1);
    QCOMPARE(column(grid, 1), (QStringList{QStringLiteral("批次號"), QStringLiteral("A001"),
                                           QStringLiteral("A002"), QStringLiteral("A003,\"x\"")}));
    QCOMPARE(grid.textMatrix(0, 0), QStringLiteral("序號"));
    QCOMPARE(grid.formatString(), QStringLiteral("^序號|批次號|>張數"));
    QCOMPARE(grid.rowData(1), 9);
    QCOMPARE(grid.rowData(3), 2);
    QVERIFY(grid.colHidden(0));
    QVERIFY(grid.isColumnHidden(0));
    QCOMPARE(grid.colWidth(1), 90);
    QCOMPARE(grid.horizontalHeader()->sectionSize(1), 90);
    QCOMPARE(grid.colAlignment(2) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QCOMPARE(grid.fixedAlignment(0) & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(grid.colDataType(2), 3);
    QCOMPARE(grid.row(), 2);
}

// A text file, a missing path and a save into a folder that does not exist all fail; the failed
// loads leave the grid's cell "kept" in place.
void TestFlexGrid::stateFileRefusesOtherFiles()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("other.txt"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("RNo,CSNO\r\n1,A\r\n");
    f.close();
    FlexGrid grid;
    fill(grid, QStringLiteral("A"), {QStringLiteral("kept")});
    QVERIFY(!grid.loadGrid(file));
    QVERIFY(!grid.loadGrid(dir.filePath(QStringLiteral("missing"))));
    QCOMPARE(grid.textMatrix(1, 0), QStringLiteral("kept"));
    QVERIFY(!grid.saveGrid(dir.filePath(QStringLiteral("no/such/folder/f"))));
}

namespace {

// A state file as saveGrid lays it out, with every number open to change: a
// column or row count, a cell count or a text length need not match what
// follows.
struct CraftedGridFile
{
    // Header fields in the order bytes() writes them; a sort column of -1 marks no sort.
    qint32 version = 1;
    qint32 fixedRows = 1, fixedCols = 0, row = 1, col = 0, top = 1, sortCol = -1, sortOrder = 0,
           titleHeight = -1;
    QString format = QStringLiteral("A|B");
    // colCount is the column count as written, while columnsWritten sets how many column entries
    // really follow, so the two can disagree.
    qint32 colCount = 2;
    int columnsWritten = 2;
    // Written as the width of every column entry.
    qint32 width = 50;
    // Declared row count; the actual rows come from the rows list, title row first.
    qint32 rowCount = 2;
    QList<QStringList> rows{{QStringLiteral("A"), QStringLiteral("B")},
                            {QStringLiteral("1"), QStringLiteral("2")}};
    // Written as the height of every row.
    qint32 height = -1;
    qint64 lastCellCount = -1; // the last row's cell count as written, when set
    qint64 formatLength = -1;  // the title text's byte length as written, when set
    QByteArray tail;           // bytes after the last row
    // When zero or more, the finished bytes are cut to this length.
    qint64 truncateTo = -1;

    // Lays out the magic number, version, eight header integers, the format text, the column count
    // with five values per column, then the row count with each row's row data (always 9), height
    // and cells, followed by tail and the optional cut.
    QByteArray bytes() const
    {
        QByteArray out;
        QDataStream s(&out, QIODevice::WriteOnly);
        // Pins the stream format so the layout does not depend on the running Qt's default stream
        // version.
        s.setVersion(QDataStream::Qt_6_4);
        s << quint32(0x51564731) << version << fixedRows << fixedCols << row << col << top
          << sortCol << sortOrder << titleHeight;
        if (formatLength >= 0) {
            s << quint32(formatLength);
            // The real UTF-16 bytes follow whatever length was declared: "A|B" is 3 characters, so
            // 6 bytes, against a declared 5 or 0x7ffffffe.
            s.writeRawData(reinterpret_cast<const char *>(format.utf16()), int(format.size() * 2));
        } else {
            s << format;
        }
        s << colCount;
        // Each entry is a width, a false flag, two Qt::AlignLeft values and a zero.
        for (int c = 0; c < columnsWritten; ++c)
            s << width << false << qint32(Qt::AlignLeft) << qint32(Qt::AlignLeft) << qint32(0);
        s << rowCount;
        for (qsizetype r = 0; r < rows.size(); ++r) {
            s << qint32(9) << height;
            // Writing the count by hand and then each cell lets the declared count differ from the
            // real cell count, which QStringList's own operator would always make equal.
            if (r == rows.size() - 1 && lastCellCount >= 0) {
                s << quint32(lastCellCount);
                for (const QString &cell : rows[r])
                    s << cell;
            } else {
                // Written through QDataStream's QStringList operator: a count, then each string.
                s << rows[r];
            }
        }
        out += tail;
        // Cutting after the tail is appended lets a cut fall anywhere in the file.
        if (truncateTo >= 0)
            out.truncate(truncateTo);
        return out;
    }
};

} // namespace

// Each row applies one change to an otherwise loadable file; reason is text the error message must
// contain, and an empty reason means the file must load.
void TestFlexGrid::stateFileRefusesCraftedFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("reason");
    auto add = [](const char *name, const std::function<void(CraftedGridFile &)> &change,
                  const char *reason) {
        CraftedGridFile f;
        change(f);
        QTest::newRow(name) << f.bytes() << QString::fromLatin1(reason);
    };
    add(
        "as written", [](CraftedGridFile &) {}, "");
    add(
        "column count 0x7fffffff", [](CraftedGridFile &f) { f.colCount = 0x7fffffff; },
        "column count");
    add(
        "column count 30,000,000", [](CraftedGridFile &f) { f.colCount = 30000000; },
        "column count");
    add(
        "negative column count", [](CraftedGridFile &f) { f.colCount = -1; }, "column count");
    add(
        "row count 0x7fffffff", [](CraftedGridFile &f) { f.rowCount = 0x7fffffff; }, "row count");
    add(
        "row count 30,000,000", [](CraftedGridFile &f) { f.rowCount = 30000000; }, "row count");
    add(
        "cell count 0x7fffffff", [](CraftedGridFile &f) { f.lastCellCount = 0x7fffffff; },
        "cell count");
    add(
        "cell count 0xffffffff", [](CraftedGridFile &f) { f.lastCellCount = 0xffffffff; },
        "cell count");
    add(
        "more cells than columns", [](CraftedGridFile &f) { f.rows.last() << QStringLiteral("3"); },
        "cells in 2 columns");
    add(
        "title text of 0x7ffffffe bytes", [](CraftedGridFile &f) { f.formatLength = 0x7ffffffe; },
        "text of");
    add(
        "title text of an odd length", [](CraftedGridFile &f) { f.formatLength = 5; }, "text of");
    add(
        "width 0x7fffffff", [](CraftedGridFile &f) { f.width = 0x7fffffff; }, "column width");
    add(
        "negative row height", [](CraftedGridFile &f) { f.height = -30; }, "row height");
    add(
        "title height 0x7fffffff", [](CraftedGridFile &f) { f.titleHeight = 0x7fffffff; },
        "title height");
    add(
        "fixed rows past the rows", [](CraftedGridFile &f) { f.fixedRows = 3; }, "fixed");
    add(
        "negative fixed columns", [](CraftedGridFile &f) { f.fixedCols = -1; }, "fixed");
    add(
        "sort column past the columns", [](CraftedGridFile &f) { f.sortCol = 2; }, "sort");
    add(
        "sort order 7", [](CraftedGridFile &f) { f.sortOrder = 7; }, "sort");
    add(
        "cut in a cell", [](CraftedGridFile &f) { f.truncateTo = f.bytes().size() - 3; },
        "ends early");
    add(
        "cut after the columns", [](CraftedGridFile &f) { f.truncateTo = 90; }, "ends early");
    add(
        "bytes after the last row", [](CraftedGridFile &f) { f.tail = "xyz"; }, "after the last");
    add(
        "other version", [](CraftedGridFile &f) { f.version = 2; }, "not a grid file");
    // An empty file cannot hold the magic number.
    add(
        "empty", [](CraftedGridFile &f) { f.truncateTo = 0; }, "not a grid file");
}

// A refused file must leave the grid exactly as it was: three columns, titles "X|Y|Z", both data
// rows and current row 2.
void TestFlexGrid::stateFileRefusesCraftedFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("FgQV310.Ptmp"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(file);
    f.close();

    FlexGrid grid;
    fill(grid, QStringLiteral("X|Y|Z"),
         {QStringLiteral("kept\t1\t2"), QStringLiteral("too\t3\t4")});
    grid.setRow(2);
    QString error;
    if (reason.isEmpty()) {
        // The crafting itself is sound: unchanged, the file loads.
        QVERIFY2(grid.loadGrid(path, &error), qPrintable(error));
        // The unchanged file replaces the grid with its two rows, so column 1 reads title "B" and
        // cell "2".
        QCOMPARE(column(grid, 1), (QStringList{QStringLiteral("B"), QStringLiteral("2")}));
        return;
    }
    QVERIFY(!grid.loadGrid(path, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QCOMPARE(grid.rows(), 3);
    QCOMPARE(grid.cols(), 3);
    QCOMPARE(grid.formatString(), QStringLiteral("X|Y|Z"));
    QCOMPARE(column(grid, 0),
             (QStringList{QStringLiteral("X"), QStringLiteral("kept"), QStringLiteral("too")}));
    QCOMPARE(grid.row(), 2);
}

// Checks the file begins with a UTF-8 byte-order mark and ends each line with CRLF. A cell holding
// a comma is quoted, quotes are doubled inside quotes, and the hidden column is still written. The
// short row is padded with empty cells, and spaces in a title are kept without quoting.
void TestFlexGrid::csvExport()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("查詢明細.CSV"));
    FlexGrid grid;
    fill(grid, QStringLiteral("券號|| 備 註 "),
         {QStringLiteral("0001\t\t含,逗號"), QStringLiteral("0002\tx\t\"引號\""),
          QStringLiteral("0003")});
    grid.setColHidden(1, true);
    QVERIFY(grid.saveCsv(file));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(bytes.mid(3));
    QCOMPARE(text, QStringLiteral("券號,, 備 註 \r\n"
                                  "0001,,\"含,逗號\"\r\n"
                                  "0002,x,\"\"\"引號\"\"\"\r\n"
                                  "0003,,\r\n"));
}

// Cells starting with '=', '+', '@', '-', a tab or a carriage return get a leading apostrophe, and
// then the usual quoting applies when the cell holds a quote, comma or carriage return. "-12" and
// "-0.5" keep their sign; "-1,234.5" is only quoted for its comma. The characters anywhere else
// and an empty cell are left alone.
void TestFlexGrid::csvCellsNeverRunAsFormulas_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("written");
    QTest::newRow("equals") << QStringLiteral("=HYPERLINK(\"http://x\",\"y\")")
                            << QStringLiteral("\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"");
    QTest::newRow("plus") << QStringLiteral("+SUM(1,2)") << QStringLiteral("\"'+SUM(1,2)\"");
    QTest::newRow("at") << QStringLiteral("@cmd") << QStringLiteral("'@cmd");
    QTest::newRow("minus, a formula") << QStringLiteral("-2+3") << QStringLiteral("'-2+3");
    QTest::newRow("minus, a word") << QStringLiteral("-禮券") << QStringLiteral("'-禮券");
    QTest::newRow("tab") << QStringLiteral("\t=1") << QStringLiteral("'\t=1");
    QTest::newRow("carriage return") << QStringLiteral("\r=1") << QStringLiteral("\"'\r=1\"");
    QTest::newRow("negative number") << QStringLiteral("-12") << QStringLiteral("-12");
    QTest::newRow("negative decimal") << QStringLiteral("-0.5") << QStringLiteral("-0.5");
    QTest::newRow("negative, thousands")
        << QStringLiteral("-1,234.5") << QStringLiteral("\"-1,234.5\"");
    QTest::newRow("inside") << QStringLiteral("a=b+c@d") << QStringLiteral("a=b+c@d");
    QTest::newRow("ticket range") << QStringLiteral("GT00001->GT00002")
                                  << QStringLiteral("GT00001->GT00002");
    QTest::newRow("empty") << QString() << QString();
}

// Text that a spreadsheet would run as a formula gets an apostrophe in front.
void TestFlexGrid::csvCellsNeverRunAsFormulas()
{
    QFETCH(QString, cell);
    QFETCH(QString, written);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.csv"));
    FlexGrid grid;
    grid.setCols(2);
    // One row, the title row, holds both cells, so the file has a single line; the "x" cell shows
    // where the first cell ends.
    grid.setRows(1);
    grid.setTextMatrix(0, 0, cell);
    grid.setTextMatrix(0, 1, QStringLiteral("x"));
    QVERIFY(grid.saveCsv(file));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // mid(3) skips the UTF-8 byte-order mark before comparing.
    QCOMPARE(QString::fromUtf8(f.readAll().mid(3)), written + QStringLiteral(",x\r\n"));
}

// Creates the QApplication the widget tests need and runs every slot; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestFlexGrid)
#include "tst_flexgrid.moc"
