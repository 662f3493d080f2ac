/*
 * Checks the grid's model alone: with no edit rules nothing is editable, with rules both the
 * editable flag and setData follow them, and row texts survive growing, shrinking, long cells, a
 * moved column and a narrowed grid. Rules answers editable() from its on field and records every
 * commitEdit call before returning accept. The test can then check exactly which grid position and
 * text the model handed on. rowTexts inserts one row into four columns, changes one cell, and
 * compares every cell as read back.
 */
#include "flexgrid/flexgridmodel.h"

#include <QTest>

#include <tuple>

// The grid's model on its own, without a view or an application object: edits
// reach it only through the rules it is given.
class TestFlexGridModel : public QObject
{
    Q_OBJECT

private slots:
    void noRulesNoEdits();
    void rulesDecide_data();
    void rulesDecide();
    void rowTexts_data();
    void rowTexts();
};

namespace {

// editable() returns on; commitEdit() appends its arguments to commits and returns accept, so a
// refused commit is still recorded.
struct Rules : FlexGridModel::EditRules
{
    bool on = true;
    bool accept = true;
    // Filled in call order, so a test can require one commit and compare its grid row, column and
    // text.
    QList<std::tuple<int, int, QString>> commits;

    bool editable() const override { return on; }
    bool commitEdit(int row, int col, const QString &text) override
    {
        commits.append({row, col, text});
        return accept;
    }
};

} // namespace

void TestFlexGridModel::noRulesNoEdits()
{
    FlexGridModel model;
    model.setRows(3);
    model.setCols(2);
    const QModelIndex index = model.index(0, 1);
    QVERIFY(!(model.flags(index) & Qt::ItemIsEditable));
    QVERIFY(!model.setData(index, QStringLiteral("x")));
    // Grid cell (1, 1) is where index(0, 1) lands below the fixed row; the refused setData left it
    // empty.
    QCOMPARE(model.cell(1, 1), QString());
}

void TestFlexGridModel::rulesDecide_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("accept");
    QTest::newRow("editable, taken") << true << true;
    QTest::newRow("editable, refused") << true << false;
    // accept is set but never reached: with on false the test returns before calling setData.
    QTest::newRow("locked") << false << true;
}

void TestFlexGridModel::rulesDecide()
{
    QFETCH(bool, on);
    QFETCH(bool, accept);
    Rules rules;
    rules.on = on;
    rules.accept = accept;
    FlexGridModel model;
    model.setEditRules(&rules);
    model.setRows(3);
    model.setCols(2);

    // Model row 0 is grid row 1 below the one fixed row.
    const QModelIndex index = model.index(0, 1);
    QCOMPARE(bool(model.flags(index) & Qt::ItemIsEditable), on);
    if (!on)
        return;
    QCOMPARE(model.setData(index, QStringLiteral("x")), accept);
    // The commit is recorded whether or not it was accepted, so both editable rows expect one
    // entry.
    QCOMPARE(rules.commits.size(), 1);
    QCOMPARE(rules.commits.first(), std::make_tuple(1, 1, QStringLiteral("x")));
}

// Rows keep their texts in one buffer; every change reads back as cells.
void TestFlexGridModel::rowTexts_data()
{
    QTest::addColumn<QStringList>("inserted");
    QTest::addColumn<int>("setCol");
    QTest::addColumn<QString>("setText");
    QTest::addColumn<QStringList>("expected");

    const QString a = QStringLiteral("A0001"), name = QStringLiteral("禮券面額壹佰元");
    // big is used once as a leading cell and once as a cell grown into, so both orders are
    // covered.
    const QString big(70000, u'9'); // past what one unit can count
    // Three texts go into a four-column row, so column 3 reads empty; column 1 doubles in length
    // while its neighbours keep their texts.
    QTest::newRow("grow a middle cell") << QStringList{a, name, QString()} << 1 << name + name
                                        << QStringList{a, name + name, QString(), QString()};
    QTest::newRow("shrink to empty")
        << QStringList{a, name, a} << 1 << QString() << QStringList{a, QString(), a, QString()};
    // Column 3 lies past the last inserted text: columns 1 and 2 come back empty and column 3 gets
    // name.
    QTest::newRow("past the last cell")
        << QStringList{a} << 3 << name << QStringList{a, QString(), QString(), name};
    QTest::newRow("empty text past the end")
        << QStringList{a} << 3 << QString() << QStringList{a, QString(), QString(), QString()};
    QTest::newRow("long cell before others")
        << QStringList{big, a, name} << 2 << a << QStringList{big, a, a, QString()};
    QTest::newRow("cell grows long")
        << QStringList{a, a} << 0 << big << QStringList{big, a, QString(), QString()};
}

void TestFlexGridModel::rowTexts()
{
    QFETCH(QStringList, inserted);
    QFETCH(int, setCol);
    QFETCH(QString, setText);
    QFETCH(QStringList, expected);

    FlexGridModel model;
    model.setCols(4);
    // insertRow at rows() appends the row and returns its index, which the reads below use.
    const int row = model.insertRow(model.rows(), inserted, 0);
    model.setCell(row, setCol, setText);
    QStringList cells;
    for (int col = 0; col < model.cols(); ++col)
        cells << model.cell(row, col);
    QCOMPARE(cells, expected);

    // Moving a column and narrowing the grid keep every other text.
    model.moveColumn(0, 3);
    // Mirrors moveColumn on the expected list: {a, name+name, "", ""} becomes {name+name, "", "",
    // a}.
    expected.move(0, 3);
    QCOMPARE(model.cell(row, 3), expected.at(3));
    QCOMPARE(model.cell(row, 0), expected.at(0));
    // Only columns 0 and 1 remain; reading column 2 afterwards gives an empty text.
    model.setCols(2);
    QCOMPARE(model.cell(row, 1), expected.at(1));
    QCOMPARE(model.cell(row, 2), QString());
}

QTEST_APPLESS_MAIN(TestFlexGridModel)
#include "tst_flexgridmodel.moc"
