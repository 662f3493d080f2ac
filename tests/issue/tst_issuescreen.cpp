/*
 * Tests the issue screen fmQV310 in-process: the scripted platform records message boxes and
 * dialogs and gives the answers the tests preset. Fixture builds on ScreenFixture to open the
 * screen over a prepared database. Its query() installs a dialog hook that fills in and confirms
 * the query dialog, clicks the query button, and clears the hook again. The tests cover layout,
 * modes under rights, keys, queries, navigation and list refresh, and the saved check box setting.
 * Some tests run once per database kind through addDatabaseKindRows. HeadOffice builds a separate
 * PostgreSQL database for the head-office start-up paths, which is why the suite refuses to run
 * without a test server.
 */
#include "base/appcontext.h"
#include "base/catalog.h"
#include "db/params.h"
#include "dialogs/messagebar.h"
#include "fixture.h"
#include "flexgrid/flexgrid.h"
#include "issue/issuescreen.h"
#include "platform/dbconnection.h"
#include "query/querywindow.h"
#include "schema.h"
#include "screenfixture.h"
#include "scriptedplatform.h"
#include "startup/rights.h"
#include "testdb.h"
#include "ticketfixture.h"
#include "tickets/tickethost.h"
#include "tickets/tkctable.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QUuid>

#include <memory>

// Registers ScreenMode with the meta-type system so modes_data can put it in a column and modes
// can QFETCH it.
Q_DECLARE_METATYPE(ScreenMode)

namespace {

// The typed fields in tab order. They are both the path the layout test expects Tab to walk and
// the fields add and update modes must leave editable.
const QStringList sevenFields{QStringLiteral("txtTKType"), QStringLiteral("txtStoreID"),
                              QStringLiteral("txtTKDate"), QStringLiteral("txtTKValidDate"),
                              QStringLiteral("txtTKNoB"),  QStringLiteral("txtTKNoE"),
                              QStringLiteral("txtRemark")};

// The conditions a test types into the query screen.
struct Conditions
{
    // The order of the fields matters, since tests fill this aggregate by position, e.g.
    // {QString(), QString(), QString(), false, true} for a cancelled query. first goes into
    // txtTKNoB, and stock ticks chkHasStock.
    QString type, store, first;
    bool stock = false;
    bool cancel = false;
};

// A scripted start: catalog, a main database of the given kind with the
// standard batches, the demo user, and the issue screen shown offscreen.
struct Fixture : ScreenFixture
{
    explicit Fixture(const QString &kind, bool fill = true) : ScreenFixture(kind, fill, true) {}

    // Answers the next query screen with the conditions.
    void answerQuery(const Conditions &c)
    {
        // c is captured by value, so the hook still holds the conditions when the dialog runs.
        // Dialogs that are not the query screen are left alone, which lets message boxes raised
        // while the query runs pass through untouched.
        platform.onDialog = [c](QDialog &dialog) {
            auto *query = qobject_cast<fmQuery *>(&dialog);
            if (!query)
                return;
            query->findChild<QLineEdit *>(QStringLiteral("txtTKType"))->setText(c.type);
            query->findChild<QLineEdit *>(QStringLiteral("txtStoreID"))->setText(c.store);
            query->findChild<QLineEdit *>(QStringLiteral("txtTKNoB"))->setText(c.first);
            query->findChild<QCheckBox *>(QStringLiteral("chkHasStock"))->setChecked(c.stock);
            if (!c.cancel)
                query->cmdOK_Click();
            // A refused confirmation leaves the screen open; the user then cancels.
            if (c.cancel || query->conditionText().isEmpty())
                query->cmdCancel_Click();
        };
    }

    // The hook is cleared once the click returns, so later dialogs are not taken for a query
    // screen.
    void query(const Conditions &c = {})
    {
        answerQuery(c);
        form->cmdQuery_Click();
        platform.onDialog = nullptr;
    }

    // List totals, in the order count, sold, used back (回收), stock; counts() gives the shown
    // batch's own values in the same order.
    QStringList totals() const
    {
        return {text(QStringLiteral("txtTKCount2")), text(QStringLiteral("txtSaleCount2")),
                text(QStringLiteral("txtUseCount2")), text(QStringLiteral("txtStockCount2"))};
    }
    QStringList counts() const
    {
        return {text(QStringLiteral("txtTKCount")), text(QStringLiteral("txtSaleCount")),
                text(QStringLiteral("txtUseCount")), text(QStringLiteral("txtStockCount"))};
    }
};

// Declares fx and screen in the calling test. QVERIFY2 returns from the enclosing function, so the
// macro only fits test functions returning void, and Q_UNUSED quiets tests that never use screen.
#define OPEN_SCREEN(kind)                                                                          \
    Fixture fx(kind);                                                                              \
    QVERIFY2(fx.ok(), qPrintable(fx.error));                                                       \
    fmQV310 &screen = fx.openScreen();                                                             \
    Q_UNUSED(screen)

// A failing QVERIFY here marks the test failed but returns only from this helper, so the caller
// goes on.
void setParam(const QString &id, const QString &value)
{
    QVERIFY(SetParamValue(id, value));
}

} // namespace

class TestIssueScreen : public QObject
{
    Q_OBJECT

private slots:
    // Every database-kind row and the head-office tests need the PostgreSQL server, so the whole
    // suite stops without it.
    void initTestCase();

    void layout();
    void startState();
    void seqLens_data();
    void seqLens();
    void seqLensBounded();
    void modes_data();
    void modes();
    void keys();
    void cancelAdd();
    void exitQuestion();

    // addDatabaseKindRows supplies the "kind" column that query, queryWithConditions and
    // rowRefresh fetch.
    void query_data() { addDatabaseKindRows(); }
    void query();
    void queryWithConditions_data() { addDatabaseKindRows(); }
    void queryWithConditions();
    void navigation();
    void listEvents();
    void rowRefresh_data() { addDatabaseKindRows(); }
    void rowRefresh();
    void checkQueryAll();

    void headOffice();
    void headOfficeUnreachable_data();
    void headOfficeUnreachable();
    void noHeadOffice_data();
    void noHeadOffice();
};

void TestIssueScreen::initTestCase()
{
    QVERIFY2(!TestDatabase::postgresServer().isEmpty(),
             "QV310_TEST_PG is not set: run the tests through scripts/test");
}

// Checks labels, buddies, captions, tab order, field tags and both grids' columns without running
// any query.
void TestIssueScreen::layout()
{
    OPEN_SCREEN(QStringLiteral("sqlite"));

    // Every caption names its field for screen readers and access keys.
    const QStringList captioned{QStringLiteral("txtCSNO"),        QStringLiteral("txtTKType"),
                                QStringLiteral("txtStoreID"),     QStringLiteral("txtTKDate"),
                                QStringLiteral("txtTKValidDate"), QStringLiteral("txtTKNoB"),
                                QStringLiteral("txtTKNoE"),       QStringLiteral("txtRemark"),
                                QStringLiteral("txtTKCount"),     QStringLiteral("txtSaleCount"),
                                QStringLiteral("txtUseCount"),    QStringLiteral("txtStockCount"),
                                QStringLiteral("txtTKPrice"),     QStringLiteral("txtTKCount2"),
                                QStringLiteral("txtSaleCount2"),  QStringLiteral("txtUseCount2"),
                                QStringLiteral("txtStockCount2")};
    // A label counts as a caption only through its buddy, so each name in captioned must appear
    // among the buddies' object names.
    QStringList buddies;
    const QList<QLabel *> labels = screen.findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (label->buddy())
            buddies << label->buddy()->objectName();
    }
    for (const QString &name : captioned)
        QVERIFY2(buddies.contains(name), qPrintable(name));
    QCOMPARE(fx.get<QLabel>(QStringLiteral("lblTKType"))->text(), QStringLiteral("票券類型"));
    QVERIFY(fx.get<QLabel>(QStringLiteral("lblTKType"))->font().underline());
    QVERIFY(fx.get<QLabel>(QStringLiteral("lblTKValidDate"))->font().underline());
    QVERIFY(!fx.get<QLabel>(QStringLiteral("lblTKNoB"))->font().underline());
    QCOMPARE(fx.get<QLabel>(QStringLiteral("lblTKPrice"))->text(), QStringLiteral("單價"));
    QVERIFY(fx.get<QLabel>(QStringLiteral("lblTKPrice"))->isHidden());
    QVERIFY(fx.get(QStringLiteral("txtRNo"))->isHidden());
    QVERIFY(fx.get(QStringLiteral("txtTKPrice"))->isHidden());

    // Picture buttons say what they do.
    const std::pair<const char *, const char *> pictures[] = {{"cmdPrevious", "上一筆"},
                                                              {"cmdNext", "下一筆"},
                                                              {"cmdFirst", "第一筆"},
                                                              {"cmdLast", "最後一筆"}};
    // Icon-only buttons must carry the same text as tooltip and accessible name.
    for (const auto &[name, tip] : pictures) {
        auto *b = fx.get<QPushButton>(QString::fromLatin1(name));
        QCOMPARE(b->toolTip(), QString::fromUtf8(tip));
        QCOMPARE(b->accessibleName(), QString::fromUtf8(tip));
        QVERIFY(!b->icon().isNull());
    }
    // In button text the & marks the access key, so "&A新增" answers to Alt+A.
    const std::pair<const char *, const char *> captions[] = {
        {"cmdAddnew", "&A新增"},         {"cmdQuery", "&Q查詢"},
        {"cmdUpdate", "&U修正"},         {"cmdDelete", "&D刪除"},
        {"cmdPrint", "&P列印"},          {"cmdBrowse", "&B瀏覽"},
        {"cmdExec", "&Y確認"},           {"cmdCancel", "&X取消"},
        {"cmdExit", "&Z結束"},           {"cmdDetail", "檢視票券使用記錄"},
        {"cmdPrint1", "票卷庫存統計表"}, {"cmdPrint2", "&O票券流通在外統計表"}};
    for (const auto &[name, text] : captions)
        QCOMPARE(fx.get<QPushButton>(QString::fromLatin1(name))->text(), QString::fromUtf8(text));
    QCOMPARE(fx.get<QCheckBox>(QStringLiteral("CheckQueryAll"))->text(),
             QStringLiteral("查詢所有票券"));
    QCOMPARE(fx.get<QLabel>(QStringLiteral("lblHint"))->text(),
             QStringLiteral("按下[F8]鍵可以呼叫輔助視窗"));
    auto *pages = fx.get<QTabWidget>(QStringLiteral("tabPage"));
    QCOMPARE(pages->tabText(0), QStringLiteral("資料視窗"));
    QCOMPARE(pages->tabText(1), QStringLiteral("瀏覽視窗"));
    QCOMPARE(fx.get<QTabWidget>(QStringLiteral("tabItem"))->tabText(0), QStringLiteral("(&1)明細"));

    // Tab order and tab stops: Tab from the type walks the seven typed fields.
    QStringList walked;
    QWidget *w = fx.get(QStringLiteral("txtTKType"));
    for (int i = 0; i < 7; ++i) {
        walked << w->objectName();
        do {
            w = w->nextInFocusChain();
        } while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(&screen) ||
                 !qobject_cast<QLineEdit *>(w));
    }
    QCOMPARE(walked, sevenFields);
    QCOMPARE(fx.get(QStringLiteral("txtTKType"))->property("Tag").toString(), QStringLiteral("DB"));
    QCOMPARE(fx.get(QStringLiteral("txtStoreID"))->property("Tag").toString(),
             QStringLiteral("DB"));
    QCOMPARE(fx.get(QStringLiteral("txtTKDate"))->property("Tag").toString(),
             QStringLiteral("Date"));
    QCOMPARE(fx.get(QStringLiteral("txtTKValidDate"))->property("Tag").toString(),
             QStringLiteral("Date"));
    QCOMPARE(fx.get(QStringLiteral("txtTKPrice"))->property("Tag").toString(), QStringLiteral("N"));
    for (const char *count : {"txtTKCount", "txtSaleCount", "txtUseCount", "txtStockCount",
                              "txtTKCount2", "txtSaleCount2", "txtUseCount2", "txtStockCount2"})
        QVERIFY(fx.get<QLineEdit>(QString::fromLatin1(count))->alignment() & Qt::AlignRight);

    // The two grids.
    FlexGrid *list = screen.fgList();
    QCOMPARE(list->cols(), 13);
    QCOMPARE(list->fixedRows(), 1);
    QCOMPARE(list->textMatrix(0, 1), QStringLiteral("批次號"));
    QCOMPARE(list->textMatrix(0, 12), QStringLiteral("修改日期"));
    QVERIFY(list->colHidden(0));
    QCOMPARE(list->fixedAlignment(3), Qt::Alignment(Qt::AlignCenter));
    QVERIFY(list->colAlignment(9) & Qt::AlignRight);
    QVERIFY(list->colAlignment(1) & Qt::AlignLeft);
    FlexGrid *items = screen.fgItem();
    QCOMPARE(items->cols(), 23);
    QCOMPARE(items->textMatrix(0, 2), QStringLiteral("售出批次"));
    QCOMPARE(items->textMatrix(0, 22), QStringLiteral("修改日期"));
    QVERIFY(items->colHidden(0) && items->colHidden(1) && !items->colHidden(2));
    for (int col : {10, 11, 12})
        QVERIFY(items->colAlignment(col) & Qt::AlignRight);
    QVERIFY(!items->editable());
}

// Checks the screen right after opening: title, head labels, status, the start mode and the exact
// base statement.
void TestIssueScreen::startState()
{
    OPEN_SCREEN(QStringLiteral("sqlite"));
    QCOMPARE(screen.windowTitle(), QStringLiteral("fmQV310"));
    QCOMPARE(screen.lblHead(0)->text(), QStringLiteral("fmQV310"));
    QCOMPARE(screen.lblHead(1)->text(), QStringLiteral("票券發行作業"));
    QCOMPARE(screen.lblHead(2)->text(), QStringLiteral("2024/03/05"));
    QVERIFY(screen.lblHead(1)->toolTip().startsWith(u'V'));
    QCOMPARE(fx.get<QLabel>(QStringLiteral("lblStatus"))->text(), QStringLiteral("ADMIN"));
    // Right after start the mode label shows the application, not the mode.
    QCOMPARE(screen.screenMode(), ScreenMode::Init);
    QCOMPARE(fx.get<QLabel>(QStringLiteral("lblMode"))->text(), QStringLiteral("MZ"));
    QCOMPARE(fx.get<QLabel>(QStringLiteral("lblMode"))->toolTip(), QStringLiteral("SQLITE"));
    QVERIFY(screen.dataPageShowing());
    // The statement is compared character for character, so any change to its spacing or column
    // list fails here.
    QCOMPARE(screen.BaseSQL(), QStringLiteral("SELECT rno ,CSNO , StoreID , TKType,TKDscp, "
                                              "TKNoB ,TKNoE,TKDate,TKValiddate, TKCount,Remark "
                                              ",FileDate,UpdDate FROM TK_C "));
    // LastShownRow is 0 before any query has shown a row.
    QCOMPARE(screen.LastShownRow(), 0);
    QVERIFY(fx.platform.errorLog().isEmpty());
}

// Rows for the two length parameters, each traced to its result: none set gives 5 and 0. TKSeqLens
// "0" falls back to 5, while TKFixedLens "8" is taken. "6" is taken, and the non-number "x" gives
// 0.
void TestIssueScreen::seqLens_data()
{
    QTest::addColumn<QString>("seqLens");
    QTest::addColumn<QString>("fixedLens");
    QTest::addColumn<int>("expectedSeq");
    QTest::addColumn<int>("expectedFixed");
    QTest::newRow("missing") << QString() << QString() << 5 << 0;
    QTest::newRow("zero") << QStringLiteral("0") << QStringLiteral("8") << 5 << 8;
    QTest::newRow("six") << QStringLiteral("6") << QStringLiteral("x") << 6 << 0;
}

// The parameters are stored before openScreen, so the screen reads them as it opens.
void TestIssueScreen::seqLens()
{
    QFETCH(QString, seqLens);
    QFETCH(QString, fixedLens);
    QFETCH(int, expectedSeq);
    QFETCH(int, expectedFixed);
    Fixture fx(QStringLiteral("sqlite"), false);
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    if (!seqLens.isEmpty())
        setParam(QStringLiteral("TKSeqLens"), seqLens);
    if (!fixedLens.isEmpty())
        setParam(QStringLiteral("TKFixedLens"), fixedLens);
    fmQV310 &screen = fx.openScreen();
    QCOMPARE(screen.SeqLens(), expectedSeq);
    QCOMPARE(screen.TKFixedLens(), expectedFixed);
}

// A sequence length the ticket arithmetic cannot take is bounded, and the
// screen says so once as it opens.
void TestIssueScreen::seqLensBounded()
{
    Fixture fx(QStringLiteral("sqlite"), false);
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    // 25 is brought down to 18, and exactly one message box names the parameter with its given
    // value.
    setParam(QStringLiteral("TKSeqLens"), QStringLiteral("25"));
    fmQV310 &screen = fx.openScreen();
    QCOMPARE(screen.SeqLens(), 18);
    QCOMPARE(fx.platform.boxes.size(), 1);
    QVERIFY2(fx.platform.boxes[0].text.contains(QStringLiteral("TKSeqLens=25")),
             qPrintable(fx.platform.boxes[0].text));
}

// Each rights string has five Y/N letters, mapped to flags in modes. The same five mode rows
// repeat for three rights sets: rights hide controls and modes enable them, so the expected
// enabled lists do not depend on rights. Those lists must follow the order of modeControls(),
// because the test builds its own list in that order.
void TestIssueScreen::modes_data()
{
    QTest::addColumn<ScreenMode>("mode");
    QTest::addColumn<QString>("rights"); // A Q U D P flags
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("unlocked");
    QTest::addColumn<bool>("fieldsEmpty");

    const QStringList browse{
        QStringLiteral("cmdAddnew"), QStringLiteral("cmdQuery"),    QStringLiteral("cmdUpdate"),
        QStringLiteral("cmdDelete"), QStringLiteral("cmdPrint"),    QStringLiteral("cmdBrowse"),
        QStringLiteral("cmdFirst"),  QStringLiteral("cmdPrevious"), QStringLiteral("cmdNext"),
        QStringLiteral("cmdLast"),   QStringLiteral("cmdLookup"),   QStringLiteral("fgList")};
    const QStringList editing{QStringLiteral("cmdExec"), QStringLiteral("cmdCancel")};
    const QStringList init{QStringLiteral("cmdAddnew"), QStringLiteral("cmdQuery"),
                           QStringLiteral("cmdLookup"), QStringLiteral("fgList")};
    for (const char *rights : {"YYYYY", "NYNNY", "YNYYN"}) {
        const QString r = QString::fromLatin1(rights);
        QTest::addRow("init %s", rights) << ScreenMode::Init << r << init << QStringList() << true;
        QTest::addRow("browse %s", rights)
            << ScreenMode::Browse << r << browse << QStringList() << false;
        QTest::addRow("add %s", rights)
            << ScreenMode::AddNew << r << editing << sevenFields << true;
        QTest::addRow("update %s", rights)
            << ScreenMode::Update << r << editing << sevenFields << false;
        QTest::addRow("print columns %s", rights)
            << ScreenMode::PrintCfg << r << editing + QStringList{QStringLiteral("fgList")}
            << QStringList() << false;
    }
}

// Applies the rights, records what they hid, queries to reach browse mode with rows, then switches
// into the row's mode. It checks the mode label, the enabled controls and that hiding is
// untouched, the editable txt fields, and whether the fields are empty.
void TestIssueScreen::modes()
{
    QFETCH(ScreenMode, mode);
    QFETCH(QString, rights);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, unlocked);
    QFETCH(bool, fieldsEmpty);

    Fixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    fmQV310 &screen = fx.openScreen();
    // The first flag is always "Y"; the five letters follow in the order of the rights string.
    const RightFlags flags{QStringLiteral("Y"), rights.mid(0, 1), rights.mid(1, 1),
                           rights.mid(2, 1),    rights.mid(3, 1), rights.mid(4, 1)};
    applyRightFlags(flags, &screen);
    QStringList hidden;
    for (const QString &name : modeControls() + QStringList{QStringLiteral("cmdExit")}) {
        if (fx.get(name)->isHidden())
            hidden << name;
    }

    fx.query();
    QCOMPARE(screen.screenMode(), ScreenMode::Browse);
    switch (mode) {
    case ScreenMode::Init:
        screen.SetInitMode();
        break;
    case ScreenMode::Browse:
        screen.SetBrowseMode();
        break;
    case ScreenMode::AddNew:
        screen.SetADDNEWMODE();
        break;
    case ScreenMode::Update:
        screen.SetUpdateMode();
        break;
    case ScreenMode::PrintCfg:
        screen.SetPrintCfgMode();
        break;
    }
    QCOMPARE(screen.screenMode(), mode);
    QCOMPARE(fx.get<QLabel>(QStringLiteral("lblMode"))->text(), LocalMsg(modeWord(mode)));
    QStringList on;
    for (const QString &name : modeControls()) {
        if (fx.get(name)->isEnabled())
            on << name;
        // Modes enable and disable; what the rights hid stays hidden.
        QCOMPARE(fx.get(name)->isHidden(), hidden.contains(name));
    }
    QCOMPARE(on, enabled);
    // These controls stay enabled in every mode and under every rights set tried.
    for (const char *never : {"cmdExit", "cmdDetail", "cmdPrint1", "cmdPrint2", "CheckQueryAll"})
        QVERIFY2(fx.get(QString::fromLatin1(never))->isEnabled(), never);

    QStringList editable;
    bool empty = true;
    const QList<QLineEdit *> fields = screen.findChildren<QLineEdit *>();
    for (QLineEdit *f : fields) {
        if (!f->objectName().startsWith(QLatin1String("txt")))
            continue;
        if (!f->isReadOnly())
            editable << f->objectName();
        // Adding fills in the application's own store.
        if (mode != ScreenMode::AddNew || f->objectName() != QLatin1String("txtStoreID"))
            empty = empty && f->text().isEmpty();
    }
    // Both lists are sorted, so only the set of editable fields counts, not the order findChildren
    // returns.
    editable.sort();
    QStringList expectedEditable = unlocked;
    expectedEditable.sort();
    QCOMPARE(editable, expectedEditable);
    QCOMPARE(empty, fieldsEmpty);
    if (mode == ScreenMode::AddNew) {
        // The application's store is filled in, the items are cut back, and
        // the list totals are emptied with every other field.
        QCOMPARE(screen.fgItem()->rows(), 1);
        QCOMPARE(fx.text(QStringLiteral("txtStoreID")), QStringLiteral("A01"));
        QVERIFY(fx.text(QStringLiteral("txtTKCount2")).isEmpty());
    }
    if (mode == ScreenMode::AddNew || mode == ScreenMode::Update)
        QVERIFY(screen.dataPageShowing());
    if (mode == ScreenMode::Browse)
        QVERIFY(!screen.dataPageShowing());
}

// Traces keys over the seven queried batches; the list is at row 1 after the query, since row 0 is
// the header.
void TestIssueScreen::keys()
{
    OPEN_SCREEN(QStringLiteral("sqlite"));
    FlexGrid *list = screen.fgList();

    // Before any query only adding and querying are open; F2 does nothing.
    fx.key(Qt::Key_F2);
    QCOMPARE(screen.screenMode(), ScreenMode::Init);

    fx.query();
    QVERIFY(!screen.dataPageShowing());
    QCOMPARE(list->row(), 1);
    // Page Down on the list page belongs to the list itself.
    list->setFocus();
    fx.key(Qt::Key_PageDown);
    QVERIFY(!screen.dataPageShowing());
    QVERIFY(list->row() > 1);
    QCOMPARE(fx.text(QStringLiteral("txtCSNO")), list->textMatrix(list->row(), 1));
    list->setRow(1);
    // End and Home work on the list page too.
    fx.key(Qt::Key_End);
    QCOMPARE(list->row(), 7);
    QCOMPARE(fx.text(QStringLiteral("txtCSNO")), QStringLiteral("20260105-001"));
    fx.key(Qt::Key_Home);
    QCOMPARE(list->row(), 1);
    QCOMPARE(fx.text(QStringLiteral("txtCSNO")), QStringLiteral("20260101-001"));

    // On the data page Page Down and Page Up move through the list.
    screen.cmdBrowse_Click();
    QVERIFY(screen.dataPageShowing());
    fx.key(Qt::Key_PageDown);
    QCOMPARE(list->row(), 2);
    QCOMPARE(fx.text(QStringLiteral("txtCSNO")), QStringLiteral("20260101-002"));
    fx.key(Qt::Key_PageUp);
    // The second Page Up, already on row 1, stays there and shows the RecBOF message.
    fx.key(Qt::Key_PageUp);
    QCOMPARE(list->row(), 1);
    QCOMPARE(fx.message(), LocalMsg(QStringLiteral("RecBOF")));

    // F2 in browse mode: nothing.
    fx.key(Qt::Key_F2);
    QCOMPARE(screen.screenMode(), ScreenMode::Browse);

    // Alt+A adds; F4 cancels back to the batch shown before.
    list->setRow(3);
    // Adding starts from row 3; F4 then restores that row's batch 20260102-001 and returns to the
    // list page.
    fx.key(Qt::Key_A, Qt::AltModifier);
    QTRY_COMPARE(screen.screenMode(), ScreenMode::AddNew);
    QVERIFY(fx.text(QStringLiteral("txtCSNO")).isEmpty());
    fx.key(Qt::Key_F4);
    QCOMPARE(screen.screenMode(), ScreenMode::Browse);
    QCOMPARE(fx.text(QStringLiteral("txtCSNO")), QStringLiteral("20260102-001"));
    QVERIFY(!screen.dataPageShowing());

    // Alt+U edits the shown batch; F4 shows it again.
    fx.key(Qt::Key_U, Qt::AltModifier);
    QTRY_COMPARE(screen.screenMode(), ScreenMode::Update);
    QVERIFY(screen.dataPageShowing());
    fx.get<QLineEdit>(QStringLiteral("txtRemark"))->setText(QStringLiteral("changed"));
    fx.key(Qt::Key_F4);
    QCOMPARE(screen.screenMode(), ScreenMode::Browse);
    // Cancelling an update restores the stored remark "O'Neil", whose apostrophe also goes through
    // the database round trip.
    QCOMPARE(fx.text(QStringLiteral("txtRemark")), QStringLiteral("O'Neil"));

    // Alt+B switches pages.
    fx.key(Qt::Key_B, Qt::AltModifier);
    QTRY_VERIFY(screen.dataPageShowing());
    // Alt+B leaves focus on cmdBrowse on the data page and on the list on the list page.
    QCOMPARE(QApplication::focusWidget(), fx.get(QStringLiteral("cmdBrowse")));
    fx.key(Qt::Key_B, Qt::AltModifier);
    QTRY_VERIFY(!screen.dataPageShowing());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(list));
}

// Runs over an empty database. With nothing queried, cancelling an add goes back to Init mode,
// whose label now shows the mode word rather than "MZ".
void TestIssueScreen::cancelAdd()
{
    Fixture fx(QStringLiteral("sqlite"), false);
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    fmQV310 &screen = fx.openScreen();
    screen.cmdAddnew_Click();
    QCOMPARE(screen.screenMode(), ScreenMode::AddNew);
    // The demo application fills in the store's own ID.
    QCOMPARE(fx.text(QStringLiteral("txtStoreID")), QStringLiteral("A01"));
    screen.cmdCancel_Click();
    QCOMPARE(screen.screenMode(), ScreenMode::Init);
    QCOMPARE(fx.get<QLabel>(QStringLiteral("lblMode"))->text(),
             LocalMsg(QStringLiteral("INITMODE")));
    QVERIFY(fx.text(QStringLiteral("txtStoreID")).isEmpty());

    // The customer application KTW issues discount tickets by default.
    app().store.CustApp = QStringLiteral("ktw");
    app().APID = QStringLiteral("OT");
    screen.cmdAddnew_Click();
    QCOMPARE(fx.text(QStringLiteral("txtTKType")), QStringLiteral("CG"));
    QCOMPARE(fx.text(QStringLiteral("txtTKDscp")), QStringLiteral("折價券"));
    QVERIFY(fx.text(QStringLiteral("txtStoreID")).isEmpty());
}

// The add is left open so closing has something to ask about. A "No" makes close() return false
// with the window, mode and run kept, after exactly one Information Yes/No box; a "Yes" to Alt+Z
// ends the run with code 0.
void TestIssueScreen::exitQuestion()
{
    OPEN_SCREEN(QStringLiteral("sqlite"));
    fx.query();
    screen.cmdAddnew_Click();

    fx.platform.answers = {platform::MsgAnswer::No};
    QVERIFY(!screen.close());
    QVERIFY(screen.isVisible());
    QCOMPARE(screen.screenMode(), ScreenMode::AddNew);
    QVERIFY(!fx.platform.ended);
    QCOMPARE(fx.platform.boxes.size(), 1);
    QCOMPARE(fx.platform.boxes[0].text, QStringLiteral("確定要離開嗎?"));
    QCOMPARE(fx.platform.boxes[0].icon, platform::MsgIcon::Information);
    QCOMPARE(fx.platform.boxes[0].buttons, platform::MsgButtons::YesNo);

    fx.platform.answers = {platform::MsgAnswer::Yes};
    fx.key(Qt::Key_Z, Qt::AltModifier);
    QTRY_VERIFY(fx.platform.ended);
    QCOMPARE(fx.platform.exitCode, 0);
}

// Seven batches plus the header give 8 rows. Totals: 1400 tickets, 381 sold, 54 used back, and
// 1400 − 381 = 1019 in stock. The first batch has 100 − 10 = 90 in stock and one sales batch, S1.
// The message shows row/total as 第1/7筆資料.
void TestIssueScreen::query()
{
    QFETCH(QString, kind);
    OPEN_SCREEN(kind);
    fx.query();

    QCOMPARE(screen.screenMode(), ScreenMode::Browse);
    QVERIFY(!screen.dataPageShowing());
    FlexGrid *list = screen.fgList();
    QCOMPARE(list->rows(), 8);
    QCOMPARE(list->row(), 1);
    QCOMPARE(fx.totals(), (QStringList{QStringLiteral("1400"), QStringLiteral("381"),
                                       QStringLiteral("54"), QStringLiteral("1019")}));
    // The first batch is shown with its own counts and sales batches.
    QCOMPARE(fx.text(QStringLiteral("txtCSNO")), QStringLiteral("20260101-001"));
    QCOMPARE(fx.text(QStringLiteral("txtTKType")), QStringLiteral("GT"));
    QCOMPARE(fx.text(QStringLiteral("txtTKDscp")), QStringLiteral("禮券"));
    QCOMPARE(fx.text(QStringLiteral("txtStoreID")), QStringLiteral("A01"));
    QCOMPARE(fx.text(QStringLiteral("txtTKNoB")), QStringLiteral("GT00001"));
    QCOMPARE(fx.text(QStringLiteral("txtTKDate")), QStringLiteral("2026/01/01"));
    QCOMPARE(fx.text(QStringLiteral("txtTKValidDate")), QStringLiteral("2026/12/31"));
    QCOMPARE(fx.text(QStringLiteral("txtRemark")), QStringLiteral("年初"));
    QCOMPARE(fx.text(QStringLiteral("txtRNo")), list->textMatrix(1, 0));
    QCOMPARE(fx.counts(), (QStringList{QStringLiteral("100"), QStringLiteral("10"),
                                       QStringLiteral("4"), QStringLiteral("90")}));
    QCOMPARE(screen.fgItem()->rows(), 2);
    QCOMPARE(screen.fgItem()->textMatrix(1, 2), QStringLiteral("S1"));
    QCOMPARE(fx.message(), QStringLiteral("第1/7筆資料"));
    // Dates as the user writes them; the audit stamps with their time.
    QCOMPARE(list->textMatrix(1, 7), QStringLiteral("2026/01/01"));
    QCOMPARE(list->textMatrix(1, 11), QStringLiteral("2026-01-06 09:08:07"));
    QCOMPARE(list->textMatrix(1, 9), QStringLiteral("100"));
    QCOMPARE(list->textMatrix(3, 10), QStringLiteral("O'Neil"));
    QVERIFY(fx.get(QStringLiteral("cmdQuery"))->isEnabled());
    QVERIFY2(fx.platform.errorLog().isEmpty(), qPrintable(fx.platform.errorLog()));

    // The 500-ticket batch: 120 sold, 30 of them taken back, 380 in stock.
    screen.cmdLast_Click();
    QCOMPARE(fx.counts(), (QStringList{QStringLiteral("500"), QStringLiteral("120"),
                                       QStringLiteral("30"), QStringLiteral("380")}));
    QCOMPARE(screen.fgItem()->rows(), 1);

    // A cancelled query leaves list, totals and mode alone.
    fx.query({QString(), QString(), QString(), false, true});
    QCOMPARE(list->rows(), 8);
    QCOMPARE(fx.totals()[0], QStringLiteral("1400"));
    QCOMPARE(screen.screenMode(), ScreenMode::Browse);
    QVERIFY(fx.get(QStringLiteral("cmdQuery"))->isEnabled());
}

void TestIssueScreen::queryWithConditions()
{
    QFETCH(QString, kind);
    OPEN_SCREEN(kind);

    // Only batches with tickets in stock: the sold-out batch is left out.
    fx.query({QString(), QString(), QString(), true});
    QCOMPARE(screen.fgList()->rows(), 7);
    QCOMPARE(fx.totals(), (QStringList{QStringLiteral("1300"), QStringLiteral("281"),
                                       QStringLiteral("54"), QStringLiteral("1019")}));

    // Type GT from GT00150 leaves two batches. 700 tickets less 120 sold gives 580 in stock, and
    // the first shown is 20260101-002.
    fx.query({QStringLiteral("GT"), QString(), QStringLiteral("GT00150")});
    QCOMPARE(screen.fgList()->rows(), 3);
    QCOMPARE(fx.totals(), (QStringList{QStringLiteral("700"), QStringLiteral("120"),
                                       QStringLiteral("30"), QStringLiteral("580")}));
    QCOMPARE(fx.text(QStringLiteral("txtCSNO")), QStringLiteral("20260101-002"));
    QCOMPARE(fx.message(), QStringLiteral("第1/2筆資料"));

    // Conditions that match nothing: the query screen refuses them and the
    // list stays as it was.
    fx.query({QStringLiteral("ZZ"), QString(), QString(), false});
    QCOMPARE(fx.platform.boxes.last().text, QStringLiteral("找不到資料"));
    QCOMPARE(screen.fgList()->rows(), 3);
}

// Walks the seven batches with the four navigation buttons. At either end a button keeps the row
// and shows RecBOF or RecEOF, also for First on row 1 and Last on row 7.
void TestIssueScreen::navigation()
{
    OPEN_SCREEN(QStringLiteral("sqlite"));
    fx.query();
    FlexGrid *list = screen.fgList();

    screen.cmdFirst_Click();
    QCOMPARE(fx.message(), LocalMsg(QStringLiteral("RecBOF")));
    QVERIFY(!fx.message().isEmpty());
    screen.cmdPrevious_Click();
    QCOMPARE(fx.message(), LocalMsg(QStringLiteral("RecBOF")));
    QCOMPARE(list->row(), 1);

    for (int row = 2; row <= 7; ++row) {
        screen.cmdNext_Click();
        QCOMPARE(list->row(), row);
        QCOMPARE(fx.message(), QStringLiteral("第%1/7筆資料").arg(row));
        QCOMPARE(fx.text(QStringLiteral("txtCSNO")), list->textMatrix(row, 1));
    }
    // After Next, focus sits on the list.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(list));
    screen.cmdNext_Click();
    QCOMPARE(fx.message(), LocalMsg(QStringLiteral("RecEOF")));
    QCOMPARE(list->row(), 7);
    screen.cmdLast_Click();
    QCOMPARE(fx.message(), LocalMsg(QStringLiteral("RecEOF")));
    screen.cmdFirst_Click();
    QCOMPARE(list->row(), 1);
    QCOMPARE(fx.text(QStringLiteral("txtCSNO")), QStringLiteral("20260101-001"));
    screen.cmdLast_Click();
    QCOMPARE(list->row(), 7);
    screen.cmdPrevious_Click();
    QCOMPARE(list->row(), 6);
    // Row 6 holds 100 tickets, 2 sold and none used back, so 100 − 2 = 98 in stock, and
    // LastShownRow follows to 6.
    QCOMPARE(fx.counts(), (QStringList{QStringLiteral("100"), QStringLiteral("2"),
                                       QStringLiteral("0"), QStringLiteral("98")}));
    QCOMPARE(screen.LastShownRow(), 6);
}

// Checks that a keyboard move on the list refreshes the fields, that Return and double-click open
// the data page, and how a user sort and add mode act on the shown batch.
void TestIssueScreen::listEvents()
{
    OPEN_SCREEN(QStringLiteral("sqlite"));
    fx.query();
    FlexGrid *list = screen.fgList();

    // Enter and double-click on the list open the data page of the current batch.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->row(), 2);
    QCOMPARE(fx.text(QStringLiteral("txtCSNO")), QStringLiteral("20260101-002"));
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(screen.dataPageShowing());
    screen.cmdBrowse_Click();
    screen.fgList_DblClick();
    QVERIFY(screen.dataPageShowing());
    screen.cmdBrowse_Click();

    // A sort by the user shows the new first row.
    list->sort(9, Qt::DescendingOrder);
    QCOMPARE(list->row(), 1);
    QCOMPARE(fx.text(QStringLiteral("txtCSNO")), QStringLiteral("20260105-001"));
    QCOMPARE(fx.counts()[1], QStringLiteral("120"));

    // Rows change shows only in browse mode.
    screen.SetADDNEWMODE();
    list->setRow(3);
    QVERIFY(fx.text(QStringLiteral("txtCSNO")).isEmpty());
}

void TestIssueScreen::rowRefresh()
{
    QFETCH(QString, kind);
    OPEN_SCREEN(kind);
    fx.query();
    FlexGrid *list = screen.fgList();

    // A batch saved in add mode is appended as the last row, its dates shown
    // as the other rows show them; the totals stay as queried.
    screen.SetADDNEWMODE();
    // The batch is saved straight through ADD_TK_C. Its new RNo goes into txtRNo, which is how
    // RefreshFGListRow finds the row to fetch.
    TKCRecord record;
    record.CSNO = QStringLiteral("20260201-001");
    record.TKType = QStringLiteral("GT");
    record.TKDscp = QStringLiteral("禮券");
    record.TKNoB = QStringLiteral("GT02001");
    record.TKNoE = QStringLiteral("GT02010");
    record.TKDate = QStringLiteral("2026/02/01");
    record.TKValidDate = QStringLiteral("2026/12/31");
    record.TKCount = 10;
    record.StoreID = QStringLiteral("A02");
    ErrInfo err;
    QVERIFY(ADD_TK_C(record, *app().MainConnection, err));
    fx.get<QLineEdit>(QStringLiteral("txtRNo"))->setText(QString::number(record.RNo));
    screen.RefreshFGListRow();
    // In add mode the refresh appends row 8 and makes it current. The save stamp in column 11
    // depends on the clock, so only its shape is checked. The message now counts 8 batches.
    QCOMPARE(list->rows(), 9);
    QCOMPARE(list->row(), 8);
    QCOMPARE(list->textMatrix(8, 0), QString::number(record.RNo));
    QCOMPARE(list->textMatrix(8, 1), QStringLiteral("20260201-001"));
    QCOMPARE(list->textMatrix(8, 7), QStringLiteral("2026/02/01"));
    QCOMPARE(list->textMatrix(8, 8), QStringLiteral("2026/12/31"));
    QCOMPARE(list->textMatrix(8, 9), QStringLiteral("10"));
    QVERIFY(list->textMatrix(8, 11).startsWith(QLatin1String("20")));
    QVERIFY(list->textMatrix(8, 11).contains(u':'));
    QCOMPARE(list->rowData(8), 9);
    QCOMPARE(fx.message(), QStringLiteral("第8/8筆資料"));
    // The total is empty because entering add mode cleared it, as modes checks.
    QCOMPARE(fx.totals()[0], QString());
    screen.SetBrowseMode();
    screen.DataDisp();
    QCOMPARE(fx.text(QStringLiteral("txtCSNO")), QStringLiteral("20260201-001"));
    QCOMPARE(fx.text(QStringLiteral("txtTKDate")), QStringLiteral("2026/02/01"));

    // Moving back to the first row shows that batch again.
    screen.cmdFirst_Click();
    QCOMPARE(fx.text(QStringLiteral("txtCSNO")), QStringLiteral("20260101-001"));

    // A rewritten batch replaces its row in place.
    screen.SetUpdateMode();
    record.RNo = fx.text(QStringLiteral("txtRNo")).toLongLong();
    record.CSNO = QStringLiteral("20260101-001");
    record.TKNoB = QStringLiteral("GT00001");
    record.TKNoE = QStringLiteral("GT00100");
    record.TKCount = 100;
    record.Remark = QStringLiteral("改過");
    QVERIFY2(UPD_TK_C(record, *app().MainConnection, err), qPrintable(err.description));
    screen.RefreshFGListRow();
    QCOMPARE(list->rows(), 9);
    QCOMPARE(list->row(), 1);
    QCOMPARE(list->textMatrix(1, 10), QStringLiteral("改過"));
    QCOMPARE(list->textMatrix(1, 11), QStringLiteral("2026-01-06 09:08:07"));
    QVERIFY(!list->textMatrix(1, 12).isEmpty());
    QCOMPARE(list->textMatrix(2, 1), QStringLiteral("20260101-002"));
    QCOMPARE(fx.message(), QStringLiteral("第1/8筆資料"));
    QVERIFY2(fx.platform.errorLog().isEmpty(), qPrintable(fx.platform.errorLog()));
}

// The setting is saved under MZ7/QV310/CheckQueryAll as "Y" or "N" on each click. On reopening, a
// stored lowercase "y" still ticks the box.
void TestIssueScreen::checkQueryAll()
{
    Fixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    fx.openScreen();
    auto *box = fx.get<QCheckBox>(QStringLiteral("CheckQueryAll"));
    QVERIFY(!box->isChecked());
    // The click lands 5 px from the left at half height, on the box's indicator.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    QVERIFY(box->isChecked());
    QCOMPARE(fx.platform.store().getSetting(QStringLiteral("MZ7"), QStringLiteral("QV310"),
                                            QStringLiteral("CheckQueryAll")),
             QStringLiteral("Y"));

    // The next start shows it ticked again, in any letter case.
    fx.platform.store().saveSetting(QStringLiteral("MZ7"), QStringLiteral("QV310"),
                                    QStringLiteral("CheckQueryAll"), QStringLiteral("y"));
    fx.openScreen();
    box = fx.get<QCheckBox>(QStringLiteral("CheckQueryAll"));
    QVERIFY(box->isChecked());
    box->click();
    QCOMPARE(fx.platform.store().getSetting(QStringLiteral("MZ7"), QStringLiteral("QV310"),
                                            QStringLiteral("CheckQueryAll")),
             QStringLiteral("N"));
}

namespace {

// A head-office database "MHQ" on the test server holding the ticket tables
// and one batch of its own; dropped again at the end.
struct HeadOffice
{
    QString error;
    QString host, port, user, password;

    // Takes host, port, user and password from the test server's connection string under the keys
    // server, port, uid and pwd. MHQ is dropped with FORCE so leftover sessions do not block it,
    // then created with UTF8 from template0, which accepts an encoding of its own. Any failure
    // leaves its text in error.
    HeadOffice()
    {
        const auto server = db::parseConnectionString(TestDatabase::postgresServer());
        host = server.value(QStringLiteral("server"));
        port = server.value(QStringLiteral("port"));
        user = server.value(QStringLiteral("uid"));
        password = server.value(QStringLiteral("pwd"));
        ConnectionPtr admin = adminConnection();
        ErrInfo err;
        if (!admin ||
            !admin->execute(QStringLiteral("DROP DATABASE IF EXISTS \"MHQ\" WITH (FORCE)"), nullptr,
                            &err) ||
            !admin->execute(
                QStringLiteral("CREATE DATABASE \"MHQ\" ENCODING 'UTF8' TEMPLATE template0"),
                nullptr, &err)) {
            error = QStringLiteral("cannot create MHQ: ") + err.description;
            return;
        }
        ConnectionPtr mhq = db::Connection::open(QStringLiteral("Driver={PostgreSQL Unicode};") +
                                                     TestDatabase::postgresServer() +
                                                     QStringLiteral(";Database=MHQ;"),
                                                 9, 0, &err);
        QString schemaError;
        // The schema is applied and one batch stored with StoreID MHQ; the head-office tests
        // expect exactly this one row.
        if (!mhq || !schema::apply(*mhq, QStringLiteral("tickets"), &schemaError) ||
            !mhq->execute(
                QStringLiteral("INSERT INTO TK_C (CSNO, TKType, TKDscp, TKNoB, TKNoE, TKDate, "
                               "TKCount, StoreID, Remark) VALUES ('20260301-001', 'HQ', '總部券', "
                               "'HQ001', 'HQ100', '2026-03-01', 100, 'MHQ', '總部')"),
                nullptr, &err))
            error = QStringLiteral("cannot fill MHQ: ") + err.description + schemaError;
    }

    // The drop repeats at the end; a failed admin connection skips it silently.
    ~HeadOffice()
    {
        if (ConnectionPtr admin = adminConnection())
            admin->execute(QStringLiteral("DROP DATABASE IF EXISTS \"MHQ\" WITH (FORCE)"));
    }

    static ConnectionPtr adminConnection()
    {
        ErrInfo err;
        return db::Connection::open(QStringLiteral("Driver={PostgreSQL Unicode};") +
                                        TestDatabase::postgresServer() +
                                        QStringLiteral(";Database=postgres;"),
                                    9, 0, &err);
    }

    // The head-office login in the settings file, as an administrator keeps it.
    void writeSettings(const QString &settingsPassword) const
    {
        // Rewrites the whole settings file with one [PARAM] section in CRLF lines. The password is
        // stored in the form ticketHostPasswordSetting gives, which readTicketHostLogin must turn
        // back into the plain one.
        QFile ini(app().IniFile);
        ini.open(QIODevice::WriteOnly);
        ini.write(QStringLiteral("[PARAM]\r\nTKHostUser=%1\r\nTKHostPassword=%2\r\n"
                                 "TKHostPort=%3\r\n")
                      .arg(user, ticketHostPasswordSetting(settingsPassword), port)
                      .toUtf8());
    }
};

} // namespace

// With TKHost set and a valid login, opening the screen moves the main connection to PostgreSQL on
// host/MHQ. The expected connection string is compared exactly, key order included. The query then
// shows MHQ's single batch, and the password stays out of the error log.
void TestIssueScreen::headOffice()
{
    HeadOffice office;
    QVERIFY2(office.error.isEmpty(), qPrintable(office.error));
    Fixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    setParam(QStringLiteral("TKHost"), office.host);
    office.writeSettings(office.password);
    QCOMPARE(readTicketHostLogin().password, office.password);
    QCOMPARE(ticketHostConnectionString(office.host, readTicketHostLogin()),
             QStringLiteral("DRIVER={PostgreSQL Unicode};DATABASE=MHQ;SERVER=%1;PORT=%2;UID=%3;"
                            "PWD=%4;")
                 .arg(office.host, office.port, office.user, office.password));

    fmQV310 &screen = fx.openScreen();
    QVERIFY(!fx.platform.ended);
    QCOMPARE(app().DatabaseKind, QStringLiteral("PG_SQL"));
    QCOMPARE(app().MainConnection->dataSource(), office.host + QStringLiteral("/MHQ"));
    // The status band keeps the data source of the start-up connection.
    QVERIFY(
        fx.get<QLabel>(QStringLiteral("lblStatus"))->toolTip().endsWith(QLatin1String("main.db")));
    QCOMPARE(screen.screenMode(), ScreenMode::Init);
    // Every statement now runs on the head office.
    fx.query();
    QCOMPARE(screen.fgList()->rows(), 2);
    QCOMPARE(fx.text(QStringLiteral("txtCSNO")), QStringLiteral("20260301-001"));
    QVERIFY(!fx.platform.errorLog().contains(office.password));
}

// A host carrying its own connection settings must not open a connection either: with the right
// password, start-up must still fail.
void TestIssueScreen::headOfficeUnreachable_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("wrongPassword");
    QTest::newRow("wrong password") << QString() << true;
    QTest::newRow("host with settings of its own")
        << QStringLiteral("127.0.0.1;DATABASE=postgres") << false;
}

// Each row must end the start with a non-zero code, one 訊息視窗 dialog with the message, that message
// in LastMsg, and "message;host" in the action log. The main connection must be gone.
void TestIssueScreen::headOfficeUnreachable()
{
    QFETCH(QString, host);
    QFETCH(bool, wrongPassword);
    HeadOffice office;
    QVERIFY2(office.error.isEmpty(), qPrintable(office.error));
    Fixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    if (host.isEmpty())
        host = office.host;
    setParam(QStringLiteral("TKHost"), host);
    // The wrong password holds a ';', so the checks below also look for the "Secret" part alone in
    // case the string is cut at the separator.
    const QString secret = QStringLiteral("Wr0ng;Secret");
    office.writeSettings(wrongPassword ? secret : office.password);

    fx.openScreen();
    const QString text = QStringLiteral("無法連線到總部票券資料庫,票券作業不能作業");
    QVERIFY(fx.platform.ended);
    QVERIFY(fx.platform.exitCode != 0);
    QCOMPARE(fx.platform.dialogs.size(), 1);
    QCOMPARE(fx.platform.dialogs[0].title, QStringLiteral("訊息視窗"));
    QVERIFY(fx.platform.dialogs[0].texts.contains(text));
    QCOMPARE(app().LastMsg, text);
    QVERIFY(fx.platform.actionLog().contains(text + u';' + host));
    QVERIFY(!app().MainConnection);
    // Neither the user nor the password reaches a log.
    for (const QString &log : {fx.platform.errorLog(), fx.platform.actionLog()}) {
        QVERIFY(!log.contains(secret));
        QVERIFY(!log.contains(QStringLiteral("Secret")));
        QVERIFY(!log.contains(office.password));
        QVERIFY(!log.contains(QStringLiteral("UID=") + office.user));
    }
    // The error log still names the target database, just without user or password.
    QVERIFY(fx.platform.errorLog().contains(QStringLiteral("DATABASE=MHQ")));
}

// No TKHost, or "S", means no head office.
void TestIssueScreen::noHeadOffice_data()
{
    QTest::addColumn<QString>("host");
    QTest::newRow("empty") << QString();
    QTest::newRow("S") << QStringLiteral("S");
}

void TestIssueScreen::noHeadOffice()
{
    QFETCH(QString, host);
    Fixture fx(QStringLiteral("sqlite"));
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    if (!host.isEmpty())
        setParam(QStringLiteral("TKHost"), host);
    // Compares the connection object itself, so the check fails on a reopened connection and not
    // only on a different kind.
    const db::Connection *before = app().MainConnection.get();
    fx.openScreen();
    QVERIFY(!fx.platform.ended);
    QCOMPARE(app().MainConnection.get(), before);
    QCOMPARE(app().DatabaseKind, QStringLiteral("SQLITE"));
    QVERIFY(fx.platform.dialogs.isEmpty());
}

// QTEST_MAIN gives a full QApplication, which the screen's widgets need.
QTEST_MAIN(TestIssueScreen)
#include "tst_issuescreen.moc"
