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
};

namespace {

struct Rules : FlexGridModel::EditRules
{
    bool on = true;
    bool accept = true;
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
    QCOMPARE(model.cell(1, 1), QString());
}

void TestFlexGridModel::rulesDecide_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("accept");
    QTest::newRow("editable, taken") << true << true;
    QTest::newRow("editable, refused") << true << false;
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
    QCOMPARE(rules.commits.size(), 1);
    QCOMPARE(rules.commits.first(), std::make_tuple(1, 1, QStringLiteral("x")));
}

QTEST_APPLESS_MAIN(TestFlexGridModel)
#include "tst_flexgridmodel.moc"
