// Tests of confirming on the issue screen: every way to confirm sees what leaving the fields
// makes of them, the type and store are saved as their code lists write them, one failure
// gives one box, and keys and messages around saving behave; offscreen on SQLite and
// PostgreSQL.
#include "base/appcontext.h"
#include "base/catalog.h"
#include "flexgrid/flexgrid.h"
#include "platform/dbconnection.h"
#include "query/querywindow.h"
#include "reports/printwindow.h"
#include "screenfixture.h"
#include "testdb.h"
#include "ticketfixture.h"

#include <QPushButton>
#include <QTest>

Q_DECLARE_METATYPE(ScreenMode)

namespace {

struct Fixture : ScreenFixture
{
    explicit Fixture(const QString &kind, bool fill = false) : ScreenFixture(kind, fill, true)
    {
        if (ok())
            app().LoginWS = QStringLiteral("WS-TEST");
    }

    QString value(const QString &sql) { return DatabaseFixture::value(sql).toString(); }

    // How many error records the error log holds.
    int errorRecords() const { return int(errors().count(QStringLiteral("處理程序:"))); }

    // A trigger that refuses every insert into, or delete from, TK_C.
    bool refuse(const QString &what)
    {
        if (database.kind() == QLatin1String("sqlite"))
            return exec(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON TK_C BEGIN "
                                       "SELECT RAISE(ABORT, 'refused by the test'); END")
                            .arg(what));
        return exec(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN "
                                   "RAISE EXCEPTION 'refused by the test'; END $$ "
                                   "LANGUAGE plpgsql")) &&
               exec(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON TK_C FOR EACH ROW "
                                   "EXECUTE FUNCTION refuse()")
                        .arg(what));
    }

    bool insertBatch(const QString &csno, const QString &type, const QString &first,
                     const QString &last)
    {
        return ticketfixture::insertBatch(
            {csno, type, ticketfixture::typeName(type), QStringLiteral("A01"), first, last,
             QStringLiteral("2024-03-01"), QStringLiteral("2025-02-28"), QString(), 100});
    }
};

// The ways to confirm an entry, from inside the field last typed in.
enum class Confirm { F2, AltY, Button };

void confirm(Fixture &fx, Confirm how)
{
    switch (how) {
    case Confirm::F2:
        fx.key(Qt::Key_F2);
        break;
    case Confirm::AltY:
        fx.key(Qt::Key_Y, Qt::AltModifier);
        // An access key clicks its button a moment later, as it shows the press.
        QTest::qWait(250);
        break;
    case Confirm::Button:
        QTest::mouseClick(fx.get<QPushButton>(QStringLiteral("cmdExec")), Qt::LeftButton);
        break;
    }
}

} // namespace

Q_DECLARE_METATYPE(Confirm)

class TestIssueConfirm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void confirmSeesLeavingChecks_data();
    void confirmSeesLeavingChecks();
    void codesOnSave_data();
    void codesOnSave();
    void rewriteOfDeletedBatch_data() { addDatabaseKindRows(); }
    void rewriteOfDeletedBatch();
    void oneFailureOneBox_data() { addDatabaseKindRows(); }
    void oneFailureOneBox();
    void noBoxInsideDelete_data() { addDatabaseKindRows(); }
    void noBoxInsideDelete();
    void failingTotals();
    void keysStayInTheirWindow();
    void commandsEmptyTheBar();
    void itemTabAccessKey();
};

void TestIssueConfirm::initTestCase()
{
    QVERIFY2(!TestDatabase::postgresServer().isEmpty(),
             "QV310_TEST_PG is not set: run the tests through scripts/test");
}

void TestIssueConfirm::confirmSeesLeavingChecks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Confirm>("how");
    // PostgreSQL also with backslashes as escapes in plain literals.
    for (const char *kind : {"sqlite", "postgresql", "postgresql-scs-off"}) {
        QTest::addRow("%s: F2", kind) << QString::fromLatin1(kind) << Confirm::F2;
        QTest::addRow("%s: Alt+Y", kind) << QString::fromLatin1(kind) << Confirm::AltY;
        QTest::addRow("%s: button", kind) << QString::fromLatin1(kind) << Confirm::Button;
    }
}

// The last field typed in was never left: what is saved is still what
// leaving it would have made of it.
void TestIssueConfirm::confirmSeesLeavingChecks()
{
    QFETCH(QString, kind);
    QFETCH(Confirm, how);
    Fixture fx(kind);
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    fmQV310 &screen = fx.openScreen();

    // An end number in lower case with a blank after it.
    screen.cmdAddnew_Click();
    Entry e;
    e.type = QStringLiteral("GT");
    e.first = QStringLiteral("GT00001");
    e.last.clear();
    fx.fill(e);
    fx.type(QStringLiteral("txtTKNoE"), QStringLiteral("gt00100 "));
    confirm(fx, how);
    QCOMPARE(screen.screenMode(), ScreenMode::Browse);
    QCOMPARE(fx.rows(QStringLiteral("SELECT TKNoB, TKNoE, TKCount FROM TK_C")),
             QStringList{QStringLiteral("GT00001|GT00100|100")});

    // A later batch beyond that range is no overlap.
    screen.cmdAddnew_Click();
    e.first = QStringLiteral("GT50000");
    e.last = QStringLiteral("GT50099");
    fx.fill(e);
    fx.field(QStringLiteral("txtRemark"))->setFocus();
    confirm(fx, how);
    QCOMPARE(screen.screenMode(), ScreenMode::Browse);
    QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM TK_C")), 2);

    // A date typed without separators is saved as the field would show it;
    // one that is no date keeps the focus with the field's own message.
    screen.cmdAddnew_Click();
    e.first = QStringLiteral("GT60000");
    e.last = QStringLiteral("GT60009");
    fx.fill(e);
    fx.type(QStringLiteral("txtTKDate"), QStringLiteral("2024/13/01"));
    confirm(fx, how);
    QCOMPARE(screen.screenMode(), ScreenMode::AddNew);
    QCOMPARE(fx.message(), QStringLiteral("日期格式錯誤"));
    QCOMPARE(QApplication::focusWidget(), fx.field(QStringLiteral("txtTKDate")));
    QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM TK_C")), 2);
    fx.type(QStringLiteral("txtTKDate"), QStringLiteral("20240306"));
    confirm(fx, how);
    QCOMPARE(screen.screenMode(), ScreenMode::Browse);
    QCOMPARE(fx.text(QStringLiteral("txtTKDate")), QStringLiteral("2024/03/06"));
    QCOMPARE(fx.text(QStringLiteral("txtCSNO")), QStringLiteral("20240306-001"));
    QVERIFY2(fx.errors().isEmpty(), qPrintable(fx.errors()));
}

void TestIssueConfirm::codesOnSave_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("message"); // empty: saved as the next three say
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("saved"); // type|name|store
    struct Case
    {
        const char *name, *type, *store, *first, *message, *selected, *saved;
    };
    // GT 00100..00199 is issued.
    const Case cases[] = {
        {"another letter case", " cg ", "a02", "00300", "", "", "CG|折價券|A02"},
        {"unknown type", "ZZ", "A01", "00300", "票券類型不存在,請按[F8]選取", "txtTKType", ""},
        {"unknown store", "GT", "Z99", "00300", "分店別不存在,請按[F8]選取", "txtStoreID", ""},
        {"lower case over an issued range", "gt", "A01", "00150", "票券重複發行", "", ""},
    };
    for (const char *kind : {"sqlite", "postgresql"}) {
        for (const Case &c : cases) {
            QTest::addRow("%s: %s", kind, c.name)
                << QString::fromLatin1(kind) << QString::fromUtf8(c.type)
                << QString::fromUtf8(c.store) << QString::fromUtf8(c.first)
                << QString::fromUtf8(c.message) << QString::fromUtf8(c.selected)
                << QString::fromUtf8(c.saved);
        }
    }
}

void TestIssueConfirm::codesOnSave()
{
    QFETCH(QString, kind);
    QFETCH(QString, type);
    QFETCH(QString, store);
    QFETCH(QString, first);
    QFETCH(QString, message);
    QFETCH(QString, selected);
    QFETCH(QString, saved);
    Fixture fx(kind);
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    QVERIFY(fx.insertBatch(QStringLiteral("20240301-001"), QStringLiteral("GT"),
                           QStringLiteral("00100"), QStringLiteral("00199")));
    // Head office: the store is typed and checked.
    app().APID = QStringLiteral("SA");
    fmQV310 &screen = fx.openScreen();
    const QStringList before = fx.batches();

    screen.cmdAddnew_Click();
    Entry e;
    e.type = type;
    e.dscp.clear();
    e.store = store;
    e.first = first;
    e.last = first.left(3) + QStringLiteral("60");
    fx.fill(e);
    fx.field(QStringLiteral("txtRemark"))->setFocus();
    fx.key(Qt::Key_F2);

    if (!message.isEmpty()) {
        QCOMPARE(screen.screenMode(), ScreenMode::AddNew);
        QCOMPARE(fx.message(), message);
        QCOMPARE(fx.batches(), before);
        if (!selected.isEmpty())
            QCOMPARE(fx.field(selected)->selectedText(), fx.text(selected));
        QVERIFY(fx.platform.boxes.isEmpty());
        return;
    }
    QCOMPARE(screen.screenMode(), ScreenMode::Browse);
    QCOMPARE(fx.rows(QStringLiteral("SELECT TKType, TKDscp, StoreID FROM TK_C WHERE RNo = ") +
                     fx.text(QStringLiteral("txtRNo"))),
             QStringList{saved});
    QCOMPARE(
        QStringList({fx.text(QStringLiteral("txtTKType")), fx.text(QStringLiteral("txtTKDscp")),
                     fx.text(QStringLiteral("txtStoreID"))})
            .join(u'|'),
        saved);
    // The action log names the type as it was saved.
    QVERIFY(fx.value(QStringLiteral("SELECT LogMsg FROM xxAPLOG")).endsWith(u':' + saved.left(2)));
}

// Another workstation deleted the batch while it was being changed.
void TestIssueConfirm::rewriteOfDeletedBatch()
{
    QFETCH(QString, kind);
    Fixture fx(kind);
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    QVERIFY(fx.insertBatch(QStringLiteral("20240301-001"), QStringLiteral("CG"),
                           QStringLiteral("00100"), QStringLiteral("00199")));
    QVERIFY(fx.insertBatch(QStringLiteral("20240301-002"), QStringLiteral("CG"),
                           QStringLiteral("00200"), QStringLiteral("00299")));
    fmQV310 &screen = fx.openScreen();
    fx.query();
    screen.cmdUpdate_Click();
    QVERIFY(fx.exec(QStringLiteral("DELETE FROM TK_C WHERE CSNO = '20240301-001'")));
    const QStringList before = fx.batches();
    fx.type(QStringLiteral("txtRemark"), QStringLiteral("改過"));
    fx.key(Qt::Key_F2);

    QCOMPARE(screen.screenMode(), ScreenMode::Update);
    QCOMPARE(fx.message(), LocalMsg(QStringLiteral("ErrorIO")));
    QCOMPARE(fx.batches(), before);
    // The list no longer shows the batch.
    QCOMPARE(screen.fgList()->rows(), 2);
    QCOMPARE(screen.fgList()->textMatrix(1, 1), QStringLiteral("20240301-002"));
    fx.key(Qt::Key_F4);
    QCOMPARE(screen.screenMode(), ScreenMode::Browse);
    QCOMPARE(fx.text(QStringLiteral("txtCSNO")), QStringLiteral("20240301-002"));
    QVERIFY2(fx.errors().isEmpty(), qPrintable(fx.errors()));
}

// A box takes the focus from the screen until it closes; the F2 that led to
// it must not come back as the same key on its way up through the screen.
void TestIssueConfirm::oneFailureOneBox()
{
    QFETCH(QString, kind);
    Fixture fx(kind);
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    fmQV310 &screen = fx.openScreen();
    QVERIFY(fx.refuse(QStringLiteral("INSERT")));
    fx.platform.onBox = [](const ScriptedPlatform::Box &) {
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
    };
    screen.cmdAddnew_Click();
    fx.fill(Entry{});
    fx.field(QStringLiteral("txtRemark"))->setFocus();
    fx.key(Qt::Key_F2);
    fx.platform.onBox = nullptr;

    QCOMPARE(screen.screenMode(), ScreenMode::AddNew);
    QCOMPARE(fx.platform.boxes.size(), 1);
    QCOMPARE(fx.errorRecords(), 1);
    QVERIFY(fx.errors().contains(QStringLiteral("refused by the test")));
    QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM TK_C")), 0);
}

// A failing delete is boxed after its transaction has ended, so no other
// workstation waits on the box.
void TestIssueConfirm::noBoxInsideDelete()
{
    QFETCH(QString, kind);
    Fixture fx(kind);
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    QVERIFY(fx.insertBatch(QStringLiteral("20240301-001"), QStringLiteral("CG"),
                           QStringLiteral("00100"), QStringLiteral("00199")));
    fmQV310 &screen = fx.openScreen();
    fx.query();
    QVERIFY(fx.refuse(QStringLiteral("DELETE")));
    QStringList whileOpen;
    fx.platform.onBox = [&](const ScriptedPlatform::Box &box) {
        if (app().MainConnection->inTransaction())
            whileOpen << box.text;
    };
    fx.platform.answers = {platform::MsgAnswer::Yes};
    screen.cmdDelete_Click();
    fx.platform.onBox = nullptr;

    QVERIFY2(whileOpen.isEmpty(), qPrintable(whileOpen.join(u'\n')));
    QCOMPARE(fx.errorRecords(), 1);
    QVERIFY(fx.errors().contains(QStringLiteral("處理程序: (DelByRNo)")));
    QCOMPARE(fx.platform.boxes.last().text, LocalMsg(QStringLiteral("ErrorDelRec")));
    QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM TK_C")), 1);
    QCOMPARE(screen.fgList()->rows(), 2);
}

// The totals fail after the conditions were confirmed: the list, its totals
// and the mode stay as they were.
void TestIssueConfirm::failingTotals()
{
    Fixture fx(QStringLiteral("sqlite"), true);
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    fmQV310 &screen = fx.openScreen();
    fx.query();
    FlexGrid *list = screen.fgList();
    list->setRow(2);
    // A width of the person's own, which loading a list would size again.
    list->setColWidth(4, 333);
    const auto cells = [&] {
        QStringList out;
        for (int r = 0; r < list->rows(); ++r) {
            for (int c = 0; c < list->cols(); ++c)
                out << list->textMatrix(r, c);
        }
        return out;
    };
    const QStringList before = cells();
    const QString shown = fx.text(QStringLiteral("txtCSNO"));
    const int rows = list->rows();
    const QString issued = fx.text(QStringLiteral("txtTKCount2"));
    QVERIFY(rows > 2);
    fx.platform.onDialog = [&](QDialog &dialog) {
        if (auto *query = qobject_cast<fmQuery *>(&dialog)) {
            query->cmdOK_Click();
            QVERIFY(fx.exec(QStringLiteral("ALTER TABLE TK_I RENAME TO TK_I_away")));
            // The new list differs: its rows are read, the totals then fail.
            QVERIFY(fx.exec(QStringLiteral("UPDATE TK_C SET Remark = 'new list'")));
        }
    };
    screen.cmdQuery_Click();
    fx.platform.onDialog = nullptr;
    QVERIFY(fx.exec(QStringLiteral("ALTER TABLE TK_I_away RENAME TO TK_I")));

    QVERIFY(fx.errors().contains(QStringLiteral("處理程序: (ExecQuery)")));
    QCOMPARE(screen.screenMode(), ScreenMode::Browse);
    QCOMPARE(list->rows(), rows);
    QCOMPARE(cells(), before);
    QCOMPARE(list->row(), 2);
    QCOMPARE(list->colWidth(4), 333);
    QCOMPARE(fx.text(QStringLiteral("txtCSNO")), shown);
    QCOMPARE(fx.text(QStringLiteral("txtTKCount2")), issued);
    QVERIFY(fx.get<QPushButton>(QStringLiteral("cmdQuery"))->isEnabled());
}

// Keys typed in a window of its own (a stock report) stay there.
void TestIssueConfirm::keysStayInTheirWindow()
{
    Fixture fx(QStringLiteral("sqlite"), true);
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    fmQV310 &screen = fx.openScreen();
    fx.query();
    screen.showPage(fmQV310::ListPage);
    screen.cmdPrint1_Click();
    QList<frmPrint *> reports;
    for (frmPrint *w : screen.findChildren<frmPrint *>()) {
        if (w->isVisible())
            reports << w;
    }
    QCOMPARE(reports.size(), 1);
    frmPrint *report = reports.first();
    QApplication::setActiveWindow(report);

    for (Qt::Key k : {Qt::Key_End, Qt::Key_PageDown})
        QTest::keyClick(report, k);
    QCOMPARE(screen.fgList()->row(), 1);
    screen.cmdUpdate_Click();
    fx.field(QStringLiteral("txtRemark"))->setText(QStringLiteral("改過"));
    for (Qt::Key k : {Qt::Key_F2, Qt::Key_F4})
        QTest::keyClick(report, k);
    QCOMPARE(screen.screenMode(), ScreenMode::Update);
    QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM TK_C WHERE Remark = '改過'")), 0);
    report->close();
}

void TestIssueConfirm::commandsEmptyTheBar()
{
    Fixture fx(QStringLiteral("sqlite"), true);
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    fmQV310 &screen = fx.openScreen();
    fx.query();
    // The first batch has no single ticket in its range: the detail shows nothing.
    screen.fgList()->setRow(2);
    screen.elaMsg()->setText(QStringLiteral("舊訊息"));
    screen.cmdDetail_Click();
    QCOMPARE(fx.message(), QString());
    screen.elaMsg()->setText(QStringLiteral("舊訊息"));
    screen.cmdPrint1_Click();
    QCOMPARE(fx.message(), QString());
    for (frmPrint *w : screen.findChildren<frmPrint *>())
        w->close();
}

void TestIssueConfirm::itemTabAccessKey()
{
    Fixture fx(QStringLiteral("sqlite"), true);
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    fmQV310 &screen = fx.openScreen();
    fx.query();
    screen.showPage(fmQV310::DataPage);
    fx.get(QStringLiteral("cmdBrowse"))->setFocus();
    fx.key(Qt::Key_1, Qt::AltModifier);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(screen.fgItem()));
}

QTEST_MAIN(TestIssueConfirm)
#include "tst_issueconfirm.moc"
