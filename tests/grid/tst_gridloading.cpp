/*
 * Checks the routines that fill a FlexGrid from SQL, on both SQLite and PostgreSQL. Fixture builds
 * GT with three records: one fully filled, one with nulls, and one with a tab inside a name. It
 * also sets the error log, calendar and date separator in the shared app() context that the
 * routines read. prefill shapes a grid the way a screen would, with titles, old rows and a current
 * row, so each test can see what a load keeps and what it replaces. load lets data rows run the
 * same checks over LoadFG, LoadFG after readFGRows, FGLoad and FGLoadRow. f.platform.boxes
 * collects every message box, so a test can require none or exactly one.
 */
#include "base/appcontext.h"
#include "fixture.h"
#include "flexgrid/flexgrid.h"
#include "grid/fieldtext.h"
#include "grid/gridloading.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

namespace {

// A fresh database of the kind with the table GT of three records, opened as
// MainConnection, dates shown as YYYY/MM/DD.
struct Fixture : DatabaseFixture
{
    explicit Fixture(const QString &kind) : DatabaseFixture(kind)
    {
        AppContext &c = app();
        // Trapped failures write their error records into the platform's temporary path for this
        // fixture.
        c.ErrFile = platform.tempPath() + QStringLiteral("/QV310.ERR");
        c.Calendar = QStringLiteral("YYYY/MM/DD");
        c.DateSep = QStringLiteral("/");
    }

    bool open()
    {
        if (!DatabaseFixture::open())
            return false;
        // SQLite and PostgreSQL spell the date-time type differently; the same spelling serves
        // FileDate and UpdDate.
        const QString stamp = database.kind() == QLatin1String("sqlite")
                                  ? QStringLiteral("DATETIME")
                                  : QStringLiteral("TIMESTAMP");
        // Record 1 fills every column, record 2 leaves Name, TKDate and UpdDate null, and record 3
        // has a tab in Name and null date-times; the row checks below rely on these three shapes.
        const QStringList statements{
            QStringLiteral("CREATE TABLE GT (RNo INTEGER, Name VARCHAR(20), Code VARCHAR(10), "
                           "TKDate DATE, FileDate %1, UpdDate %1)")
                .arg(stamp),
            QStringLiteral("INSERT INTO GT VALUES (1, 'A001', 'C1', '2024-03-05', "
                           "'2024-03-05 14:07:09', '2024-03-06 08:09:10')"),
            QStringLiteral("INSERT INTO GT VALUES (2, NULL, 'C2', NULL, "
                           "'2024-03-05 14:07:09', NULL)"),
            QStringLiteral("INSERT INTO GT VALUES (3, 'x\ty', 'C3', '2024-12-31', NULL, NULL)"),
        };
        // Statements run in order on MainConnection; the first failure stops setup and keeps its
        // description for openError.
        for (const QString &sql : statements) {
            ErrInfo err;
            if (!app().MainConnection->execute(sql, nullptr, &err)) {
                m_setupError = err.description;
                return false;
            }
        }
        return true;
    }

    QString openError() const
    {
        // A failed setup statement is reported ahead of the base fixture's message, since the
        // connection itself opened.
        return m_setupError.isEmpty() ? DatabaseFixture::openError() : m_setupError;
    }

private:
    // Stays empty unless one of the setup statements fails.
    QString m_setupError;
};

} // namespace

// LoadFG, FGLoad, FGLoadRST and FGLoadRow on real SQLite files and on the
// PostgreSQL server.
class TestGridLoading : public QObject
{
    Q_OBJECT

private:
    // Reads one row through textMatrix; row 0 is the title row.
    static QStringList rowTexts(const FlexGrid &grid, int row)
    {
        QStringList out;
        for (int c = 0; c < grid.cols(); ++c)
            out.append(grid.textMatrix(row, c));
        return out;
    }

    static QStringList columnTexts(const FlexGrid &grid, int col)
    {
        QStringList out;
        for (int r = 0; r < grid.rows(); ++r)
            out.append(grid.textMatrix(r, col));
        return out;
    }

    // A list grid as the screens set one up, with some rows of an earlier load.
    static void prefill(FlexGrid &grid, int cols, int dataRows)
    {
        // Titles T0..Tn-1 become row 0. Each addItem is the tab-joined text "oldr" repeated once
        // per column, so with cols = 3 row r+1 reads oldr, oldr, oldr.
        grid.setCols(cols);
        QStringList titles;
        for (int c = 0; c < cols; ++c)
            titles.append(QStringLiteral("T%1").arg(c));
        grid.setFormatString(titles.join(u'|'));
        for (int r = 0; r < dataRows; ++r)
            grid.addItem(QStringLiteral("old%1\t").arg(r).repeated(cols));
        // Row 0 holds titles, so dataRows is the index of the last old row, which becomes current.
        grid.setRow(dataRows);
    }

    static void addKindAndRoutineColumns()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("routine");
    }

    // The routine name comes from the data rows; any name not matched below falls through to
    // FGLoadRow.
    static bool load(const QString &routine, FlexGrid *grid, const QString &sql)
    {
        if (routine == QLatin1String("LoadFG"))
            return LoadFG(grid, sql);
        // The rows read ahead, then put into the grid.
        if (routine == QLatin1String("LoadFG ahead"))
            return LoadFG(grid, readFGRows(sql));
        if (routine == QLatin1String("FGLoad"))
            return FGLoad(grid, sql);
        return FGLoadRow(grid, sql);
    }

private slots:
    void loadsOneRowPerRecord_data();
    void loadsOneRowPerRecord();
    void emptyResultKeepsColumns_data();
    void emptyResultKeepsColumns();
    void failureIsTrappedUnderTheLabel_data();
    void failureIsTrappedUnderTheLabel();
    void loadRepaintsOnce();
    void loadRstLaysOutFieldsAndTypes_data();
    void loadRstLaysOutFieldsAndTypes();
    void loadRstLeavesGridWithoutRecords_data();
    void loadRstLeavesGridWithoutRecords();
    void loadRowReplacesTheCurrentRow_data();
    void loadRowReplacesTheCurrentRow();
};

void TestGridLoading::loadsOneRowPerRecord_data()
{
    addKindAndRoutineColumns();
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("nulls");
    // Columns: RNo, Name, TKDate (date), FileDate and UpdDate (date-time),
    // TKDate named "FileDate", UpdDate named "filedate", UpdDate named "Stamp".
    const QStringList loadFG{QStringLiteral("1"),
                             QStringLiteral("A001"),
                             QStringLiteral("2024/03/05"),
                             QStringLiteral("2024-03-05 14:07:09"),
                             QStringLiteral("2024-03-06 08:09:10"),
                             QStringLiteral("2024/03/05"),
                             QStringLiteral("2024/03/06"),
                             QStringLiteral("2024/03/06")};
    // FGLoad shows dates as the database gives them, with dashes, and every date-time in full
    // whatever its column name. LoadFG shows dates in the Calendar form. In these rows it keeps
    // the full date-time only for the columns named exactly FileDate and UpdDate; the lower-case
    // filedate and Stamp show the date part in calendar form.
    const QStringList fgLoad{QStringLiteral("1"),
                             QStringLiteral("A001"),
                             QStringLiteral("2024-03-05"),
                             QStringLiteral("2024-03-05 14:07:09"),
                             QStringLiteral("2024-03-06 08:09:10"),
                             QStringLiteral("2024-03-05"),
                             QStringLiteral("2024-03-06 08:09:10"),
                             QStringLiteral("2024-03-06 08:09:10")};
    // Nulls read as empty cells in both routines; record 2's FileDate is its only date-time and
    // shows in full in column 3.
    const QStringList nulls{
        QStringLiteral("2"), {}, {}, QStringLiteral("2024-03-05 14:07:09"), {}, {}, {}, {}};
    // FGLoadRow is left out here because it replaces only the current row rather than loading the
    // whole result.
    for (const char *kind : {"sqlite", "postgresql"}) {
        QTest::addRow("%s LoadFG", kind)
            << QString::fromLatin1(kind) << QStringLiteral("LoadFG") << loadFG << nulls;
        QTest::addRow("%s LoadFG ahead", kind)
            << QString::fromLatin1(kind) << QStringLiteral("LoadFG ahead") << loadFG << nulls;
        QTest::addRow("%s FGLoad", kind)
            << QString::fromLatin1(kind) << QStringLiteral("FGLoad") << fgLoad << nulls;
    }
}

void TestGridLoading::loadsOneRowPerRecord()
{
    QFETCH(QString, kind);
    QFETCH(QString, routine);
    QFETCH(QStringList, first);
    QFETCH(QStringList, nulls);
    Fixture f(kind);
    QVERIFY2(f.open(), qPrintable(f.openError()));
    FlexGrid grid;
    // Three columns and five old rows: the load must widen to eight columns and end with the title
    // row plus three records, 4 rows.
    prefill(grid, 3, 5);

    const bool loaded = load(routine, &grid,
                             QStringLiteral("SELECT RNo AS \"RNo\", Name AS \"Name\", "
                                            "TKDate AS \"TKDate\", FileDate AS \"FileDate\", "
                                            "UpdDate AS \"UpdDate\", TKDate AS \"FileDate\", "
                                            "UpdDate AS \"filedate\", UpdDate AS \"Stamp\" "
                                            "FROM GT ORDER BY RNo"));

    QVERIFY(loaded);
    QCOMPARE(grid.rows(), 4);
    QCOMPARE(grid.cols(), 8);
    QCOMPARE(grid.textMatrix(0, 0), QStringLiteral("T0")); // the screen's titles stay
    QCOMPARE(rowTexts(grid, 1), first);
    QCOMPARE(rowTexts(grid, 2), nulls);
    // A tab inside a value is not escaped: it splits into the next cell.
    QCOMPARE(rowTexts(grid, 3).mid(0, 4),
             (QStringList{QStringLiteral("3"), QStringLiteral("x"), QStringLiteral("y"),
                          routine.startsWith(u"LoadFG") ? QStringLiteral("2024/12/31")
                                                        : QStringLiteral("2024-12-31")}));
    for (int r = 1; r < grid.rows(); ++r)
        QCOMPARE(grid.rowData(r), 9);
    // The first record, row 1, becomes current even though prefill left row 5 current.
    QCOMPARE(grid.row(), 1);
    QVERIFY(grid.redraw());
    QVERIFY(f.platform.boxes.isEmpty());
}

void TestGridLoading::emptyResultKeepsColumns_data()
{
    addKindAndRoutineColumns();
    for (const char *kind : {"sqlite", "postgresql"}) {
        for (const char *routine : {"LoadFG", "LoadFG ahead", "FGLoad"})
            QTest::addRow("%s %s", kind, routine)
                << QString::fromLatin1(kind) << QString::fromLatin1(routine);
    }
}

void TestGridLoading::emptyResultKeepsColumns()
{
    QFETCH(QString, kind);
    QFETCH(QString, routine);
    Fixture f(kind);
    QVERIFY2(f.open(), qPrintable(f.openError()));
    FlexGrid grid;
    prefill(grid, 5, 3);

    // No record comes back, so every routine returns false, yet the old data rows are still
    // removed.
    QVERIFY(!load(routine, &grid, QStringLiteral("SELECT RNo, Name FROM GT WHERE RNo > 99")));

    // Only the title row is left, and the grid keeps its five columns although the query has two.
    QCOMPARE(grid.rows(), 1);
    QCOMPARE(grid.cols(), 5);
    QCOMPARE(grid.textMatrix(0, 4), QStringLiteral("T4"));
    QVERIFY(grid.redraw());
    QVERIFY(grid.updatesEnabled());
    QVERIFY(f.platform.boxes.isEmpty());
}

void TestGridLoading::failureIsTrappedUnderTheLabel_data()
{
    addKindAndRoutineColumns();
    QTest::addColumn<QString>("label");
    const QString sql = QStringLiteral("SELECT NoSuchColumn FROM GT");
    for (const char *kind : {"sqlite", "postgresql"}) {
        const QString k = QString::fromLatin1(kind);
        QTest::addRow("%s LoadFG", kind)
            << k << QStringLiteral("LoadFG") << QStringLiteral("LoadFG\r\npvSQL:") + sql;
        QTest::addRow("%s LoadFG ahead", kind)
            << k << QStringLiteral("LoadFG ahead") << QStringLiteral("LoadFG\r\npvSQL:") + sql;
        QTest::addRow("%s FGLoad", kind)
            << k << QStringLiteral("FGLoad") << QStringLiteral("FGLoad\r\npvSQL:") + sql;
        QTest::addRow("%s FGLoadRow", kind)
            << k << QStringLiteral("FGLoadRow") << QStringLiteral("basADOFG_FGLoadRow");
    }
}

void TestGridLoading::failureIsTrappedUnderTheLabel()
{
    QFETCH(QString, kind);
    QFETCH(QString, routine);
    QFETCH(QString, label);
    Fixture f(kind);
    QVERIFY2(f.open(), qPrintable(f.openError()));
    FlexGrid grid;
    prefill(grid, 2, 3);
    grid.setRow(3);
    grid.setRedraw(false); // a caller's suspension is lifted too

    QVERIFY(!load(routine, &grid, QStringLiteral("SELECT NoSuchColumn FROM GT")));

    // Exactly one box appears, and its text opens with the heading, the label in parentheses and a
    // CRLF.
    QCOMPARE(f.platform.boxes.size(), 1);
    QVERIFY2(f.platform.boxes.at(0).text.startsWith(QStringLiteral("處理程序: (") + label +
                                                    QStringLiteral(")\r\n")),
             qPrintable(f.platform.boxes.at(0).text));
    QVERIFY(grid.redraw());
    QVERIFY(grid.updatesEnabled());
    QCOMPARE(grid.rows(), 4); // the statement failed before anything was removed
    QCOMPARE(grid.textMatrix(3, 0), QStringLiteral("old2"));
    // LoadFG and FGLoad still make row 1 current; FGLoadRow leaves it.
    QCOMPARE(grid.row(), routine == u"FGLoadRow" ? 3 : 1);
}

void TestGridLoading::loadRepaintsOnce()
{
    Fixture f(QStringLiteral("sqlite"));
    QVERIFY2(f.open(), qPrintable(f.openError()));
    FlexGrid grid;
    grid.resize(400, 300);
    prefill(grid, 2, 2);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // The spies show how the load reaches an attached view: a single model reset, with no row
    // insert or remove signals.
    QSignalSpy inserted(grid.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(grid.model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy resets(grid.model(), &QAbstractItemModel::modelReset);

    QVERIFY(LoadFG(&grid, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                         "SELECT i + 1 FROM n WHERE i < 500) "
                                         "SELECT i, 'v' || i FROM n")));

    // 500 records plus the title row.
    QCOMPARE(grid.rows(), 501);
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(removed.count(), 0);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(grid.currentIndex().row(), 0); // row 1 is current in the view too
    // Model rows start below the fixed title row, so model row 499 is grid row 500, the record
    // with i = 500.
    QCOMPARE(grid.model()->index(499, 1).data().toString(), QStringLiteral("v500"));
}

void TestGridLoading::loadRstLaysOutFieldsAndTypes_data()
{
    QTest::addColumn<QString>("kind");
    // With 0 the result sits before its first record, with 1 on record 1 and with 2 on record 2.
    // The expected codes show loading starts at the record the result is on, or at the first when
    // it is on none.
    QTest::addColumn<int>("skip"); // records read by the caller beforehand
    QTest::addColumn<QStringList>("firstCodes");
    for (const char *kind : {"sqlite", "postgresql"}) {
        const QString k = QString::fromLatin1(kind);
        QTest::addRow("%s before the first record", kind)
            << k << 0 << QStringList{QStringLiteral("1"), QStringLiteral("2")};
        QTest::addRow("%s on the first record", kind)
            << k << 1 << QStringList{QStringLiteral("1"), QStringLiteral("2")};
        QTest::addRow("%s on the second record", kind)
            << k << 2 << QStringList{QStringLiteral("2")};
    }
}

void TestGridLoading::loadRstLaysOutFieldsAndTypes()
{
    QFETCH(QString, kind);
    QFETCH(int, skip);
    QFETCH(QStringList, firstCodes);
    Fixture f(kind);
    QVERIFY2(f.open(), qPrintable(f.openError()));
    FlexGrid grid;
    prefill(grid, 6, 4);
    QSqlQuery rst;
    QVERIFY(app().MainConnection->select(
        QStringLiteral("SELECT RNo AS \"rno\", Name AS \"name\", TKDate AS \"tkdate\", "
                       "FileDate AS \"filedate\" FROM GT WHERE RNo <= 2 ORDER BY RNo"),
        rst));
    for (int i = 0; i < skip; ++i)
        QVERIFY(rst.next());

    QVERIFY(FGLoadRST(&grid, rst));

    QCOMPARE(grid.rows(), 1 + firstCodes.size());
    // Columns come from the result's four fields, not from prefill's six, and row 0 is rewritten
    // with the field names.
    QCOMPARE(grid.cols(), 4);
    QCOMPARE(rowTexts(grid, 0),
             (QStringList{QStringLiteral("rno"), QStringLiteral("name"), QStringLiteral("tkdate"),
                          QStringLiteral("filedate")}));
    QCOMPARE(columnTexts(grid, 0).mid(1), firstCodes);
    // Full rows are compared only when both records were loaded from the start.
    if (skip == 0) {
        QCOMPARE(rowTexts(grid, 1), (QStringList{QStringLiteral("1"), QStringLiteral("A001"),
                                                 QStringLiteral("2024-03-05"),
                                                 QStringLiteral("2024-03-05 14:07:09")}));
        QCOMPARE(rowTexts(grid, 2),
                 (QStringList{QStringLiteral("2"), {}, {}, QStringLiteral("2024-03-05 14:07:09")}));
    }
    // Each column's data type follows its field: integer, text, date and date-time in that order.
    QCOMPARE(grid.colDataType(0), int(FieldType::Integer));
    QCOMPARE(grid.colDataType(1), int(FieldType::Text));
    QCOMPARE(grid.colDataType(2), int(FieldType::DBDate));
    QCOMPARE(grid.colDataType(3), int(FieldType::DBTimeStamp));
    for (int r = 1; r < grid.rows(); ++r)
        QCOMPARE(grid.rowData(r), 9);
    QCOMPARE(grid.row(), 0); // no row is made current; the old one fell away
    QVERIFY(grid.redraw());
    // The caller's result set is read to its end and left open.
    QVERIFY(rst.isActive());
    QVERIFY(!rst.next());
}

void TestGridLoading::loadRstLeavesGridWithoutRecords_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("state");
    for (const char *kind : {"sqlite", "postgresql"}) {
        // "not open" passes a query that was never executed, so all three states offer no record
        // to load.
        for (const char *state : {"empty", "read to its end", "not open"})
            QTest::addRow("%s %s", kind, state)
                << QString::fromLatin1(kind) << QString::fromLatin1(state);
    }
}

void TestGridLoading::loadRstLeavesGridWithoutRecords()
{
    QFETCH(QString, kind);
    QFETCH(QString, state);
    Fixture f(kind);
    QVERIFY2(f.open(), qPrintable(f.openError()));
    FlexGrid grid;
    prefill(grid, 3, 2);
    // A column type set beforehand shows whether the layout was rewritten; after the call it must
    // still read 8.
    grid.setColDataType(1, 8);
    QSqlQuery rst;
    if (state == u"empty") {
        QVERIFY(
            app().MainConnection->select(QStringLiteral("SELECT RNo FROM GT WHERE RNo > 99"), rst));
    } else if (state == u"read to its end") {
        QVERIFY(app().MainConnection->select(QStringLiteral("SELECT RNo FROM GT"), rst));
        while (rst.next()) {
        }
    }

    QVERIFY(!FGLoadRST(&grid, rst));

    // Titles, old rows, column count and current row 2 are all as prefill left them, and the call
    // returns false.
    QCOMPARE(grid.rows(), 3);
    QCOMPARE(grid.cols(), 3);
    QCOMPARE(rowTexts(grid, 0),
             (QStringList{QStringLiteral("T0"), QStringLiteral("T1"), QStringLiteral("T2")}));
    QCOMPARE(grid.textMatrix(2, 2), QStringLiteral("old1"));
    QCOMPARE(grid.colDataType(1), 8);
    QCOMPARE(grid.row(), 2);
    QVERIFY(grid.redraw());
    QVERIFY(f.platform.boxes.isEmpty());
}

void TestGridLoading::loadRowReplacesTheCurrentRow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("result");
    // Before the refresh, rows 1-3 hold codes C1, C2 and C3 under the title.
    QTest::addColumn<QStringList>("codes"); // column 1 of every row after the refresh
    QTest::addColumn<QList<int>>("marks");
    QTest::addColumn<int>("currentAfter");
    const QString title = QStringLiteral("Code");
    for (const char *kind : {"sqlite", "postgresql"}) {
        const QString k = QString::fromLatin1(kind);
        QTest::addRow("%s last row", kind)
            << k << 3 << QStringLiteral("RNo = 3") << true
            << QStringList{title, QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("Z")}
            << QList<int>{1, 1, 9} << 3;
        QTest::addRow("%s middle row", kind)
            << k << 2 << QStringLiteral("RNo = 2") << true
            << QStringList{title, QStringLiteral("C1"), QStringLiteral("Z"), QStringLiteral("C3")}
            << QList<int>{1, 9, 1} << 2;
        // The current row 2 is replaced by record 2 and record 3 is inserted after it. The old row
        // 3 (C3) moves down to row 4, and the last refreshed row, 3, becomes current.
        QTest::addRow("%s two records", kind)
            << k << 2 << QStringLiteral("RNo IN (2, 3)") << true
            << QStringList{title, QStringLiteral("C1"), QStringLiteral("Z"), QStringLiteral("Z"),
                           QStringLiteral("C3")}
            << QList<int>{1, 9, 9, 1} << 3;
        // Without a record, or with no current row (-1), the call returns false and every row,
        // mark and the current row stay.
        QTest::addRow("%s no record", kind)
            << k << 2 << QStringLiteral("RNo = 99") << false
            << QStringList{title, QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3")}
            << QList<int>{1, 1, 1} << 2;
        QTest::addRow("%s no current row", kind)
            << k << -1 << QStringLiteral("RNo = 2") << false
            << QStringList{title, QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3")}
            << QList<int>{1, 1, 1} << -1;
    }
}

void TestGridLoading::loadRowReplacesTheCurrentRow()
{
    QFETCH(QString, kind);
    QFETCH(int, current);
    QFETCH(QString, where);
    QFETCH(bool, result);
    QFETCH(QStringList, codes);
    QFETCH(QList<int>, marks);
    QFETCH(int, currentAfter);
    Fixture f(kind);
    QVERIFY2(f.open(), qPrintable(f.openError()));
    FlexGrid grid;
    grid.setFormatString(QStringLiteral("RNo|Code|TKDate"));
    const QString select =
        QStringLiteral("SELECT RNo AS \"RNo\", Code AS \"Code\", TKDate AS \"TKDate\" FROM GT ");
    // Titles come from the format string; LoadFG fills rows 1-3 with records 1-3 in RNo order.
    QVERIFY(LoadFG(&grid, select + QStringLiteral("ORDER BY RNo")));
    // Every loaded row is marked 1, so the refreshed rows, which come back as 9, stand out in
    // marks.
    for (int r = 1; r < grid.rows(); ++r)
        grid.setRowData(r, 1);
    grid.setRow(current);
    // Only the database changes; the grid still shows C2 and C3 until FGLoadRow reads them again.
    QVERIFY(app().MainConnection->execute(
        QStringLiteral("UPDATE GT SET Code = 'Z' WHERE RNo IN (2, 3)")));

    QCOMPARE(FGLoadRow(&grid,
                       select + QStringLiteral("WHERE ") + where + QStringLiteral(" ORDER BY RNo")),
             result);

    QCOMPARE(columnTexts(grid, 1), codes);
    QList<int> marksAfter;
    for (int r = 1; r < grid.rows(); ++r)
        marksAfter.append(grid.rowData(r));
    QCOMPARE(marksAfter, marks);
    QCOMPARE(grid.row(), currentAfter);
    QCOMPARE(grid.cols(), 3);
    // A refreshed row shows its date as the plain value, loaded rows through
    // DBDateDisp.
    const int row3 = int(columnTexts(grid, 0).lastIndexOf(QStringLiteral("3")));
    QCOMPARE(grid.textMatrix(row3, 2),
             codes.at(row3) == u"Z" ? QStringLiteral("2024-12-31") : QStringLiteral("2024/12/31"));
    QCOMPARE(grid.textMatrix(1, 2), QStringLiteral("2024/03/05"));
    QVERIFY(grid.redraw());
    QVERIFY(f.platform.boxes.isEmpty());
}

// QTEST_MAIN creates an application here, unlike the model test, because the grid is a widget and
// one test shows it.
QTEST_MAIN(TestGridLoading)
#include "tst_gridloading.moc"
