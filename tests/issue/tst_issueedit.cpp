// Tests of entering, checking, saving and deleting batches on the issue screen, driven offscreen on
// SQLite and PostgreSQL.
#include "base/appcontext.h"
#include "base/catalog.h"
#include "db/params.h"
#include "dialogs/calendar.h"
#include "dialogs/messagebar.h"
#include "fixture.h"
#include "flexgrid/flexgrid.h"
#include "query/querywindow.h"
#include "screenfixture.h"
#include "scriptedplatform.h"
#include "testdb.h"
#include "ticketfixture.h"
#include "issue/issuescreen.h"

#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <memory>

// Registers ScreenMode with Qt's metatype system, so the "mode" column in deleting_data can carry
// it and QFETCH can read it back.
Q_DECLARE_METATYPE(ScreenMode)

namespace {

// Each data-driven test here builds its rows by looping over this list. Every case therefore runs
// once on SQLite and once on PostgreSQL, and row names start with the kind.
const QStringList kinds{QStringLiteral("sqlite"), QStringLiteral("postgresql")};

// The issue screen's fixture: it adds a workstation login and a short batch insert on top of
// ScreenFixture. When codes is false, tests that check the pickers seed the code and store tables
// themselves.
struct Fixture : ScreenFixture
{
    // codes: the ticket types and stores a saved batch may name.
    explicit Fixture(const QString &kind, bool codes = true) : ScreenFixture(kind, false, codes)
    {
        // The login workstation is set only when the base fixture came up. Each test checks ok()
        // itself and reports fx.error when it did not.
        if (ok())
            app().LoginWS = QStringLiteral("WS-TEST");
    }

    static QString q(const QString &text)
    {
        QString t = text;
        return u'\'' + t.replace(u'\'', QStringLiteral("''")) + u'\'';
    }

    // Stores one batch with the given batch number, type and range. The ticket name, store A01,
    // the dates 2024-03-01/2025-02-28 and the remaining fields are fixed. It returns false and
    // puts the reason in *why when the insert fails.
    bool insertBatch(const QString &csno, const QString &type, const QString &first,
                     const QString &last, QString *why)
    {
        return ticketfixture::insertBatch(
            {csno, type, QStringLiteral("票券"), QStringLiteral("A01"), first, last,
             QStringLiteral("2024-03-01"), QStringLiteral("2025-02-28"), QString(), 10},
            why);
    }
};

// Declares fx for the kind and stops the test with fx.error if it did not come up. It then binds
// the opened screen to screen, and Q_UNUSED silences tests that only use fx. Because it declares
// names, it can be used only once per scope.
#define OPEN_SCREEN(kind)                                                                          \
    Fixture fx(kind);                                                                              \
    QVERIFY2(fx.ok(), qPrintable(fx.error));                                                       \
    fmQV310 &screen = fx.openScreen();                                                             \
    Q_UNUSED(screen)

// The do/while(false) keeps why local and makes the macro act as one statement, even after an if.
// It expects fx in scope, and a failed insert stops the test with its reason.
#define INSERT_BATCH(csno, type, first, last)                                                      \
    do {                                                                                           \
        QString why;                                                                               \
        QVERIFY2(fx.insertBatch(QStringLiteral(csno), QStringLiteral(type), QStringLiteral(first), \
                                QStringLiteral(last), &why),                                       \
                 qPrintable(why));                                                                 \
    } while (false)

} // namespace

// QtTest runs each private slot as a test. A slot named X_data supplies the rows that X reads with
// QFETCH.
class TestIssueEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void dataCheck_data();
    void dataCheck();
    void addedBatchNumbers_data() { addDatabaseKindRows(); }
    void addedBatchNumbers();
    void saveFailures_data();
    void saveFailures();
    void saveWhileLocked();
    void rewrite_data() { addDatabaseKindRows(); }
    void rewrite();
    void deleting_data();
    void deleting();
    void deleteGoneBatch_data() { addDatabaseKindRows(); }
    void deleteGoneBatch();
    void cancel_data() { addDatabaseKindRows(); }
    void cancel();

    void fieldChecks_data();
    void fieldChecks();
    void fieldKeys();
    void pickers();
    void itemGrid();
    void usageDetail_data() { addDatabaseKindRows(); }
    void usageDetail();

    void badInput_data();
    void badInput();
};

// Runs once before every test. Without a PostgreSQL server setting, the whole run stops here with
// the hint, rather than every PostgreSQL row failing on its own.
void TestIssueEdit::initTestCase()
{
    QVERIFY2(!TestDatabase::postgresServer().isEmpty(),
             "QV310_TEST_PG is not set: run the tests through scripts/test");
}

// Each row gives what is typed into the add form (or the update form when rewrite is set), the
// refusal expected, the field the screen points at, and the count shown. Worked case "touching":
// CG 00199..00250 shares 00199 with the seeded CG 00100..00199, so it is refused. The count is
// still computed as 250-199+1 = 52. A count of "" means the refusal comes before the count is
// worked out.
void TestIssueEdit::dataCheck_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("rewrite"); // of the batch CG 00100..00199
    QTest::addColumn<int>("seqLens");
    QTest::addColumn<QStringList>("entry"); // type, first, last, date, store
    QTest::addColumn<QString>("message");   // empty: saved
    QTest::addColumn<QString>("field");     // selected, or focused with a leading "!"
    QTest::addColumn<QString>("count");     // txtTKCount afterwards

    struct Case
    {
        const char *name;
        bool rewrite;
        int seqLens;
        QStringList entry;
        const char *message, *field, *count;
    };
    // Builds the five entry fields in the order dataCheck reads them. Date and store default to
    // 2024/03/05 and A01, so most cases vary only the type and the numbers.
    auto e = [](const char *type, const char *first, const char *last,
                const char *date = "2024/03/05", const char *store = "A01") {
        return QStringList{QString::fromUtf8(type), QString::fromUtf8(first),
                           QString::fromUtf8(last), QString::fromUtf8(date),
                           QString::fromUtf8(store)};
    };
    // "overlap other type" is accepted because only the same type is checked for repeats. "rewrite
    // onto another" moves the 00100 batch onto the seeded 00250..00300 range, giving a count of
    // 51, and is refused. "10999/11001" is refused under TKSeqLens 3 but would count 3 tickets.
    const Case cases[] = {
        {"no type", false, 5, e("", "00001", "00010"), "請指定票券類型", "txtTKType", ""},
        {"no first", false, 5, e("CG", "", "00010"), "請輸入票券起號", "txtTKNoB", ""},
        {"no last", false, 5, e("CG", "00001", ""), "請輸入票券迄號", "txtTKNoE", ""},
        {"several empty", false, 5, e("", "", "", "", ""), "請指定票券類型", "txtTKType", ""},
        {"A0001/A001", false, 5, e("CG", "A0001", "A001"), "迄號和起號的長度不同", "!txtTKNoE", ""},
        {"B0001/A0009", false, 5, e("CG", "B0001", "A0009"), "票券起號不可大於票券迄號", "txtTKNoB",
         ""},
        {"no date", false, 5, e("CG", "00001", "00010", ""), "發行日期一定要輸入", "txtTKDate", ""},
        {"no store", false, 5, e("CG", "00001", "00010", "2024/03/05", ""), "分店別一定要輸入",
         "txtStoreID", ""},
        {"10999/11001 SeqLens 3", false, 3, e("CG", "10999", "11001"), "發行張數計算錯誤",
         "txtTKNoB", ""},
        {"0001/0100 SeqLens 5", false, 5, e("XX", "0001", "0100"), "", "", "100"},
        {"overlap same type", false, 5, e("CG", "00050", "00149"), "票券重複發行", "", "100"},
        {"overlap other type", false, 5, e("GT", "00050", "00149"), "", "", "100"},
        {"touching", false, 5, e("CG", "00199", "00250"), "票券重複發行", "", "52"},
        {"rewrite own range", true, 5, e("CG", "00100", "00199"), "", "", "100"},
        {"rewrite onto another", true, 5, e("CG", "00250", "00300"), "ErrorIO", "", "51"},
    };
    for (const QString &kind : kinds) {
        for (const Case &c : cases) {
            // Row names read "kind: case", so a failure shows both the database and the case.
            QTest::addRow("%s: %s", qPrintable(kind), c.name)
                << kind << c.rewrite << c.seqLens << c.entry << QString::fromUtf8(c.message)
                << QString::fromUtf8(c.field) << QString::fromUtf8(c.count);
        }
    }
}

void TestIssueEdit::dataCheck()
{
    QFETCH(QString, kind);
    QFETCH(bool, rewrite);
    QFETCH(int, seqLens);
    QFETCH(QStringList, entry);
    QFETCH(QString, message);
    QFETCH(QString, field);
    QFETCH(QString, count);

    Fixture fx(kind);
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    // TKSeqLens must be stored before openScreen. The comparison of SeqLens() after opening
    // confirms the screen took the value it found.
    QVERIFY(SetParamValue(QStringLiteral("TKSeqLens"), QString::number(seqLens)));
    // Two CG batches for the overlap cases: 00100..00199 and 00250..00300. XX is added as a known
    // type so the four-digit XX case passes the type check.
    INSERT_BATCH("20240301-001", "CG", "00100", "00199");
    INSERT_BATCH("20240301-002", "CG", "00250", "00300");
    QVERIFY(ticketfixture::insertCodes({QStringLiteral("XX")}, {}));
    fmQV310 &screen = fx.openScreen();
    QCOMPARE(screen.SeqLens(), seqLens);
    // Lists the stored batches. The update path needs a listed, current row to rewrite, and the
    // first row here is the 00100 batch.
    fx.query();
    if (rewrite) {
        screen.cmdUpdate_Click();
        QCOMPARE(screen.screenMode(), ScreenMode::Update);
    } else {
        screen.cmdAddnew_Click();
    }
    // Snapshot of the stored batches, so a refusal can be shown to leave the table exactly as it
    // was.
    const QStringList before = fx.batches();
    Entry e;
    e.type = entry[0];
    e.first = entry[1];
    e.last = entry[2];
    e.date = entry[3];
    e.store = entry[4];
    fx.fill(e);
    // F2 is pressed from the remark, whose text is kept as typed with no message. Any refusal
    // therefore comes from the save's own check rather than from leaving a field.
    fx.field(QStringLiteral("txtRemark"))->setFocus();
    fx.key(Qt::Key_F2);

    // Refusals go to the message bar, not to the error log, so the log must stay empty in both
    // outcomes.
    QVERIFY2(fx.errors().isEmpty(), qPrintable(fx.errors()));
    QCOMPARE(fx.text(QStringLiteral("txtTKCount")), count);
    // An accepted entry returns to Browse with the catalog's ADDED or UPDATED text. An add leaves
    // three batches and a rewrite keeps two. The stored TKCount must equal the count shown on the
    // form.
    if (message.isEmpty()) {
        QCOMPARE(screen.screenMode(), ScreenMode::Browse);
        QCOMPARE(fx.message(),
                 LocalMsg(rewrite ? QStringLiteral("UPDATED") : QStringLiteral("ADDED")));
        QCOMPARE(fx.batches().size(), rewrite ? 2 : 3);
        QCOMPARE(fx.value(QStringLiteral("SELECT TKCount FROM TK_C WHERE RNo = ") +
                          fx.text(QStringLiteral("txtRNo")))
                     .toString(),
                 count);
        return;
    }
    // A refusal keeps the mode, the fields and the rows; in a rewrite the
    // catalog text takes the bar.
    QCOMPARE(screen.screenMode(), rewrite ? ScreenMode::Update : ScreenMode::AddNew);
    QCOMPARE(fx.message(), rewrite ? LocalMsg(message) : message);
    QCOMPARE(fx.text(QStringLiteral("txtTKNoB")), e.first);
    QVERIFY(fx.get<QPushButton>(QStringLiteral("cmdExec"))->isEnabled());
    QCOMPARE(fx.batches(), before);
    // A leading "!" means the field must hold the focus. Any other name means its whole text must
    // be selected. "A0001/A001" focuses the last number, and "B0001/A0009" selects the first.
    if (field.startsWith(u'!')) {
        QCOMPARE(QApplication::focusWidget(), fx.field(field.mid(1)));
    } else if (!field.isEmpty()) {
        QLineEdit *selected = fx.field(field);
        QCOMPARE(selected->selectedText(), selected->text());
    }
}

// Batch numbers are the issue date, a dash and a three-digit sequence. The first add dated
// 2024/03/05 gets 20240305-001, as the stored CSNO and the log row show.
void TestIssueEdit::addedBatchNumbers()
{
    QFETCH(QString, kind);
    OPEN_SCREEN(kind);
    FlexGrid *list = screen.fgList();

    // The first batch of a day, on an empty list.
    screen.cmdAddnew_Click();
    fx.fill(Entry{});
    screen.cmdExec_Click();
    QCOMPARE(screen.screenMode(), ScreenMode::Browse);
    // After a save the data page is no longer showing, and the list row for the new batch is
    // current.
    QVERIFY(!screen.dataPageShowing());
    // The success stays in the bar after the mode it leads to.
    QCOMPARE(fx.message(), LocalMsg(QStringLiteral("ADDED")));
    QCOMPARE(fx.text(QStringLiteral("txtCSNO")), QStringLiteral("20240305-001"));
    // Row 0 of the list is its heading, so one batch gives rows() == 2 with row 1 current. Column
    // 1 holds the batch number and column 7 the issue date.
    QCOMPARE(list->rows(), 2);
    QCOMPARE(list->row(), 1);
    QCOMPARE(list->textMatrix(1, 1), QStringLiteral("20240305-001"));
    QCOMPARE(list->textMatrix(1, 7), QStringLiteral("2024/03/05"));
    const QString rno = fx.text(QStringLiteral("txtRNo"));
    QCOMPARE(fx.value(QStringLiteral("SELECT CSNO FROM TK_C WHERE RNo = ") + rno).toString(),
             QStringLiteral("20240305-001"));
    // Each add writes exactly one action-log row: batch number and type in LogMsg, range in
    // Remark.
    QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM xxAPLOG WHERE ActionID = '新增發行記錄' "
                                     "AND LogMsg = '批號:20240305-001 券別:CG' AND Remark = "
                                     "'起號:00001 迄號:00010'")),
             1);

    // Someone stored the next number by hand: it is skipped.
    INSERT_BATCH("20240305-002", "GT", "00001", "00010");
    screen.cmdAddnew_Click();
    Entry second;
    second.first = QStringLiteral("00011");
    second.last = QStringLiteral("00020");
    fx.fill(second);
    screen.cmdExec_Click();
    QCOMPARE(screen.screenMode(), ScreenMode::Browse);
    // 20240305-002 was taken by the hand-stored GT batch, so the next free number, -003, is used.
    // Only two log rows exist because the hand insert writes none.
    QCOMPARE(fx.text(QStringLiteral("txtCSNO")), QStringLiteral("20240305-003"));
    QCOMPARE(list->rows(), 3);
    QCOMPARE(list->row(), 2);
    QCOMPARE(list->textMatrix(2, 1), QStringLiteral("20240305-003"));
    QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM xxAPLOG")), 2);
    QVERIFY2(fx.errors().isEmpty(), qPrintable(fx.errors()));
}

// The named table is renamed away before the save. Without TK_C the check query fails: this is
// logged under DataCheck, no window opens and the bar stays empty. Without xxNO no batch number
// can be drawn, so the message window opens with the numbering text.
void TestIssueEdit::saveFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("table");  // taken away before the save
    QTest::addColumn<QString>("window"); // the message window's text, if any
    for (const QString &kind : kinds) {
        // The check query fails: logged, nothing in the bar.
        QTest::addRow("%s: check query", qPrintable(kind)) << kind << "TK_C" << QString();
        QTest::addRow("%s: no batch number", qPrintable(kind))
            << kind << "xxNO" << QStringLiteral("發行批次號編碼作業錯誤!");
    }
}

void TestIssueEdit::saveFailures()
{
    QFETCH(QString, kind);
    QFETCH(QString, table);
    QFETCH(QString, window);
    OPEN_SCREEN(kind);
    screen.cmdAddnew_Click();
    fx.fill(Entry{});
    // The rename comes after fill, so filling the form runs against the full schema and only the
    // save meets the missing table.
    QVERIFY(fx.exec(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" RENAME TO gone")));
    screen.cmdExec_Click();

    // Either failure keeps AddNew with the fields and an enabled execute button, so the user can
    // retry. No record number is shown.
    QCOMPARE(screen.screenMode(), ScreenMode::AddNew);
    QVERIFY(fx.get<QPushButton>(QStringLiteral("cmdExec"))->isEnabled());
    QVERIFY(fx.message().isEmpty());
    QVERIFY(fx.text(QStringLiteral("txtRNo")).isEmpty());
    if (window.isEmpty()) {
        QVERIFY(fx.platform.dialogs.isEmpty());
        QVERIFY2(fx.errors().contains(QStringLiteral("DataCheck")), qPrintable(fx.errors()));
    } else {
        QCOMPARE(fx.platform.dialogs.size(), 1);
        QCOMPARE(fx.platform.dialogs[0].title, QStringLiteral("訊息視窗"));
        QVERIFY(fx.platform.dialogs[0].texts.contains(window));
        // In the numbering case nothing is written to TK_C; the check query still works there
        // because only xxNO is gone.
        QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM TK_C")), 0);
    }
}

// Another workstation holds the SQLite file's write lock past the wait: the
// add is refused with a message that says so, and goes through once the
// lock is gone.
void TestIssueEdit::saveWhileLocked()
{
    OPEN_SCREEN(QStringLiteral("sqlite"));
    // With a lock wait of zero, any lock held by the second connection is already past the wait
    // when the save meets it.
    app().MainConnection->setLockWait(0);
    // Takes the SQLite file path out of the Database=...; part of the connection string, so a
    // second connection can open the same file.
    const QString file = QRegularExpression(QStringLiteral("Database=([^;]+);"))
                             .match(fx.database.connectionString())
                             .captured(1);
    QVERIFY(!file.isEmpty());
    {
        // A separate named Qt connection acts as the other workstation. BEGIN IMMEDIATE takes
        // SQLite's write lock on the file, and it stays held until ROLLBACK.
        QSqlDatabase holder =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        holder.setDatabaseName(file);
        QVERIFY(holder.open());
        QSqlQuery hold(holder);
        QVERIFY(hold.exec(QStringLiteral("BEGIN IMMEDIATE")));

        screen.cmdAddnew_Click();
        fx.fill(Entry{});
        screen.cmdExec_Click();
        QCOMPARE(screen.screenMode(), ScreenMode::AddNew);
        QCOMPARE(fx.platform.dialogs.size(), 1);
        QVERIFY(fx.platform.dialogs[0].texts.contains(
            QStringLiteral("發行批次號編碼作業錯誤!\n資料庫正被其他工作站使用中, 請稍後再試")));

        // Rolling back and closing inside the block lets holder and hold go out of scope before
        // removeDatabase. Qt warns when a connection is removed while still in use.
        QVERIFY(hold.exec(QStringLiteral("ROLLBACK")));
        holder.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    // The form stays in AddNew with the same entry, so a second execute now saves the one batch.
    screen.cmdExec_Click();
    QCOMPARE(screen.screenMode(), ScreenMode::Browse);
    QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM TK_C")), 1);
}

// Seeds a batch whose counters and price are non-zero and records its FileDate. A rewrite must
// keep FileDate, set UpdDate, put TKCountU, TKCountD and TKPrice back to 0, and recount
// 00100..00199 as 100.
void TestIssueEdit::rewrite()
{
    QFETCH(QString, kind);
    Fixture fx(kind);
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    INSERT_BATCH("20240301-001", "CG", "00100", "00199");
    QVERIFY(fx.exec(QStringLiteral("UPDATE TK_C SET TKCountU = 5, TKCountD = 2, TKPrice = 12.5")));
    const QString fileDate = fx.value(QStringLiteral("SELECT FileDate FROM TK_C")).toString();
    fmQV310 &screen = fx.openScreen();
    fx.query();
    screen.cmdUpdate_Click();
    fx.type(QStringLiteral("txtRemark"), QStringLiteral("改過"));
    fx.key(Qt::Key_F2);

    QCOMPARE(screen.screenMode(), ScreenMode::Browse);
    QCOMPARE(fx.message(), LocalMsg(QStringLiteral("UPDATED")));
    // Column 10 of the list shows the remark, so the rewritten text is visible without querying
    // again.
    QCOMPARE(screen.fgList()->textMatrix(1, 10), QStringLiteral("改過"));
    QCOMPARE(fx.value(QStringLiteral("SELECT FileDate FROM TK_C")).toString(), fileDate);
    QVERIFY(!fx.value(QStringLiteral("SELECT UpdDate FROM TK_C")).isNull());
    QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM TK_C WHERE Remark = '改過' AND "
                                     "TKCountU = 0 AND TKCountD = 0 AND TKPrice = 0 AND "
                                     "TKCount = 100")),
             1);
    // A rewrite writes no action-log row.
    QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM xxAPLOG")), 0);
    QVERIFY2(fx.errors().isEmpty(), qPrintable(fx.errors()));
}

// The columns are the number of batches, the list row deleted, the confirm answer, the expected
// mode and the batch shown afterwards. Deleting the only batch empties the list and returns to
// Init. Deleting the middle of three shows the next (-003), and deleting the last shows the one
// before (-002). Declining stays on -002.
void TestIssueEdit::deleting_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("batches");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<ScreenMode>("mode");
    QTest::addColumn<QString>("shown"); // the batch shown afterwards
    for (const QString &kind : kinds) {
        QTest::addRow("%s: only", qPrintable(kind))
            << kind << 1 << 1 << true << ScreenMode::Init << QString();
        QTest::addRow("%s: middle", qPrintable(kind))
            << kind << 3 << 2 << true << ScreenMode::Browse << QStringLiteral("20240301-003");
        QTest::addRow("%s: last", qPrintable(kind))
            << kind << 3 << 3 << true << ScreenMode::Browse << QStringLiteral("20240301-002");
        QTest::addRow("%s: not confirmed", qPrintable(kind))
            << kind << 3 << 2 << false << ScreenMode::Browse << QStringLiteral("20240301-002");
    }
}

void TestIssueEdit::deleting()
{
    QFETCH(QString, kind);
    QFETCH(int, batches);
    QFETCH(int, row);
    QFETCH(bool, confirm);
    QFETCH(ScreenMode, mode);
    QFETCH(QString, shown);

    Fixture fx(kind);
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    // Batch i is 20240301-00i with the tickets i001 to i100.
    const auto csnoOf = [](int i) { return QStringLiteral("20240301-00") + QString::number(i); };
    const auto numberOf = [](int i, const char *rest) {
        return QString::number(i) + QString::fromLatin1(rest);
    };
    for (int i = 1; i <= batches; ++i) {
        QString why;
        QVERIFY2(fx.insertBatch(csnoOf(i), QStringLiteral("CG"), numberOf(i, "001"),
                                numberOf(i, "100"), &why),
                 qPrintable(why));
    }
    // Its sales batch and single ticket stay.
    QVERIFY(fx.exec(QStringLiteral("INSERT INTO TK_H (CSNO, TKBatch, TKType, TKNoB, TKNoE) "
                                   "VALUES ('") +
                    csnoOf(row) + QStringLiteral("', 'S1', 'CG', '") + numberOf(row, "001") +
                    QStringLiteral("', '") + numberOf(row, "002") + QStringLiteral("')")));
    QVERIFY(fx.exec(QStringLiteral("INSERT INTO TK_I (TKNo, CSNO, TKBatch, TKType) VALUES ('") +
                    numberOf(row, "001") + QStringLiteral("', '") + csnoOf(row) +
                    QStringLiteral("', 'S1', 'CG')")));
    fmQV310 &screen = fx.openScreen();

    // Nothing listed yet: nothing to delete.
    screen.cmdDelete_Click();
    QCOMPARE(fx.message(), LocalMsg(QStringLiteral("NoDataToDelete")));
    QVERIFY(fx.platform.boxes.isEmpty());

    fx.query();
    // Selects the batch to delete. The queued answer is what the scripted platform returns to the
    // confirmation box.
    screen.fgList()->setRow(row);
    const QStringList before = fx.batches();
    fx.platform.answers = {confirm ? platform::MsgAnswer::Yes : platform::MsgAnswer::No};
    screen.cmdDelete_Click();

    // Exactly one confirmation box is raised, whether or not it is accepted, with a question icon
    // and Yes/No buttons.
    QCOMPARE(fx.platform.boxes.size(), 1);
    QCOMPARE(fx.platform.boxes[0].text, LocalMsg(QStringLiteral("ConfirmDelete")));
    QCOMPARE(fx.platform.boxes[0].icon, platform::MsgIcon::Question);
    QCOMPARE(fx.platform.boxes[0].buttons, platform::MsgButtons::YesNo);
    QCOMPARE(screen.screenMode(), mode);
    QCOMPARE(fx.text(QStringLiteral("txtCSNO")), shown);
    QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM TK_H")), 1);
    QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM TK_I")), 1);
    if (!confirm) {
        QCOMPARE(fx.batches(), before);
        // Declining changes nothing: the same batches stay stored, the list keeps its heading plus
        // every batch, and delete stays enabled.
        QCOMPARE(screen.fgList()->rows(), batches + 1);
        QVERIFY(fx.get<QPushButton>(QStringLiteral("cmdDelete"))->isEnabled());
        return;
    }
    QCOMPARE(fx.batches().size(), batches - 1);
    QCOMPARE(screen.fgList()->rows(), batches);
    const QString csno = csnoOf(row);
    QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM TK_C WHERE CSNO = '") + csno +
                      QStringLiteral("'")),
             0);
    // An accepted delete writes one log row with the batch, its type and its range, in the same
    // layout as an add.
    QCOMPARE(fx.rows(QStringLiteral("SELECT ActionID, LogMsg, Remark FROM xxAPLOG")),
             QStringList{QStringLiteral("刪除發行記錄|批號:") + csno +
                         QStringLiteral(" 券別:CG|起號:") + numberOf(row, "001") +
                         QStringLiteral(" 迄號:") + numberOf(row, "100")});
    // In Init the form is cleared. In Browse, the current list row is the batch shown on the form.
    if (mode == ScreenMode::Init) {
        QVERIFY(fx.text(QStringLiteral("txtTKNoB")).isEmpty());
    } else {
        QCOMPARE(screen.fgList()->textMatrix(screen.fgList()->row(), 1), shown);
        QVERIFY(fx.get<QPushButton>(QStringLiteral("cmdDelete"))->isEnabled());
    }
    QVERIFY2(fx.errors().isEmpty(), qPrintable(fx.errors()));
}

// The row is deleted underneath the listed screen. The confirmed delete then finds nothing and
// raises a second, critical box with ErrorDelRec. The stale row stays listed and shown, and no log
// row is written.
void TestIssueEdit::deleteGoneBatch()
{
    QFETCH(QString, kind);
    Fixture fx(kind);
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    INSERT_BATCH("20240301-001", "CG", "00100", "00199");
    fmQV310 &screen = fx.openScreen();
    fx.query();
    // Another workstation deleted it meanwhile.
    QVERIFY(fx.exec(QStringLiteral("DELETE FROM TK_C")));
    fx.platform.answers = {platform::MsgAnswer::Yes};
    screen.cmdDelete_Click();

    QCOMPARE(fx.platform.boxes.size(), 2);
    QCOMPARE(fx.platform.boxes[1].text, LocalMsg(QStringLiteral("ErrorDelRec")));
    QCOMPARE(fx.platform.boxes[1].icon, platform::MsgIcon::Critical);
    QCOMPARE(fx.platform.boxes[1].buttons, platform::MsgButtons::OK);
    QCOMPARE(screen.screenMode(), ScreenMode::Browse);
    QCOMPARE(screen.fgList()->rows(), 2);
    QCOMPARE(fx.text(QStringLiteral("txtCSNO")), QStringLiteral("20240301-001"));
    QVERIFY(fx.get<QPushButton>(QStringLiteral("cmdDelete"))->isEnabled());
    QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM xxAPLOG")), 0);
}

// F4 and the cancel button both abandon an entry. Starting from an empty list returns to Init, and
// nothing is stored.
void TestIssueEdit::cancel()
{
    QFETCH(QString, kind);
    Fixture fx(kind);
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    fmQV310 &screen = fx.openScreen();

    // An add on an empty list: back to the start.
    screen.cmdAddnew_Click();
    fx.fill(Entry{});
    fx.key(Qt::Key_F4);
    QCOMPARE(screen.screenMode(), ScreenMode::Init);
    QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM TK_C")), 0);

    INSERT_BATCH("20240301-001", "CG", "00100", "00199");
    INSERT_BATCH("20240301-002", "CG", "00200", "00299");
    fx.query();
    screen.fgList()->setRow(2);
    const QStringList before = fx.batches();

    screen.cmdAddnew_Click();
    fx.fill(Entry{});
    // Cancelling an add on a populated list goes back to Browse on the row that was current
    // before, here -002.
    screen.cmdCancel_Click();
    QCOMPARE(screen.screenMode(), ScreenMode::Browse);
    QCOMPARE(fx.text(QStringLiteral("txtCSNO")), QStringLiteral("20240301-002"));

    screen.cmdUpdate_Click();
    fx.type(QStringLiteral("txtRemark"), QStringLiteral("changed"));
    fx.type(QStringLiteral("txtTKDate"), QStringLiteral("2024/13/01"));
    // Cancelling does not run the check of the field being left.
    QTest::mouseClick(fx.get<QPushButton>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    QCOMPARE(screen.screenMode(), ScreenMode::Browse);
    QCOMPARE(fx.text(QStringLiteral("txtRemark")), QString());
    QCOMPARE(fx.text(QStringLiteral("txtTKDate")), QStringLiteral("2024/03/01"));
    QCOMPARE(fx.batches(), before);
    QCOMPARE(fx.platform.beeps, 0);
}

// Each row types into one field of the add form and tabs away. Ticket numbers are trimmed and
// upper-cased. An eight-digit date gets slashes, for example 20240305 becomes 2024/03/05. A blank
// date passes untouched, an impossible date is kept as typed and refused, and the remark keeps its
// spaces and apostrophe.
void TestIssueEdit::fieldChecks_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");    // the field's text after leaving
    QTest::addColumn<QString>("message"); // non-empty: refused, the focus stays
    const QString dateError = QStringLiteral("日期格式錯誤");
    QTest::newRow("number trimmed and upper-cased") << "txtTKNoB"
                                                    << "  ab12 "
                                                    << "AB12" << QString();
    QTest::newRow("last number too") << "txtTKNoE"
                                     << " x9 "
                                     << "X9" << QString();
    QTest::newRow("eight digits") << "txtTKDate"
                                  << "20240305"
                                  << "2024/03/05" << QString();
    QTest::newRow("validity date") << "txtTKValidDate"
                                   << "20241231"
                                   << "2024/12/31" << QString();
    QTest::newRow("blank date") << "txtTKDate"
                                << "  "
                                << "  " << QString();
    QTest::newRow("month 13") << "txtTKDate"
                              << "2024/13/01"
                              << "2024/13/01" << dateError;
    QTest::newRow("30 February") << "txtTKValidDate"
                                 << "20240230"
                                 << "20240230" << dateError;
    QTest::newRow("seven digits") << "txtTKDate"
                                  << "1130305"
                                  << "1130305" << dateError;
    QTest::newRow("letters") << "txtTKDate"
                             << "abc"
                             << "abc" << dateError;
    QTest::newRow("remark as typed") << "txtRemark"
                                     << " a'b "
                                     << " a'b " << QString();
}

void TestIssueEdit::fieldChecks()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, message);
    OPEN_SCREEN(QStringLiteral("sqlite"));
    screen.cmdAddnew_Click();
    fx.type(field, typed);
    fx.key(Qt::Key_Tab);

    QLineEdit *f = fx.field(field);
    QCOMPARE(f->text(), kept);
    QCOMPARE(fx.message(), message);
    // An accepted field lets the focus move on without a beep. A refused field keeps the focus
    // with its whole text selected, stores the text as LastMsg and beeps twice.
    if (message.isEmpty()) {
        QVERIFY(QApplication::focusWidget() != f);
        QCOMPARE(fx.platform.beeps, 0);
    } else {
        QCOMPARE(QApplication::focusWidget(), f);
        QCOMPARE(f->selectedText(), kept);
        QCOMPARE(app().LastMsg, message);
        QCOMPARE(fx.platform.beeps, 2);
    }
}

void TestIssueEdit::fieldKeys()
{
    // No codes: the test fills the pickers' lists itself.
    Fixture fx(QStringLiteral("sqlite"), false);
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    fmQV310 &screen = fx.openScreen();
    Q_UNUSED(screen)
    INSERT_BATCH("20240301-001", "CG", "00100", "00199");
    fx.query();
    QLineEdit *date = fx.field(QStringLiteral("txtTKDate"));
    QLineEdit *noB = fx.field(QStringLiteral("txtTKNoB"));

    // A locked date is not checked, whatever it holds.
    date->setText(QStringLiteral("nonsense"));
    QVERIFY(date->isReadOnly());
    QVERIFY(screen.txtTKDate_Validate());
    date->setText(QStringLiteral("2024/03/01"));

    screen.cmdAddnew_Click();
    // Return from the store moves to the issue date, which shows the tab order. Entering the field
    // selects its whole text, and Down and Up step to the validity date and back.
    fx.field(QStringLiteral("txtStoreID"))->setFocus();
    // Focus selects the whole text; Enter and Down move on, Up moves back.
    date->setText(QStringLiteral("2024/03/05"));
    fx.key(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), date);
    QCOMPARE(date->selectedText(), QStringLiteral("2024/03/05"));
    QCOMPARE(date->text(), QStringLiteral("2024/03/05"));
    fx.key(Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), fx.field(QStringLiteral("txtTKValidDate")));
    fx.key(Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), date);

    // Enter leaves through the check: a wrong date keeps the focus.
    fx.type(QStringLiteral("txtTKDate"), QStringLiteral("2024/13/01"));
    fx.key(Qt::Key_Enter);
    QCOMPARE(QApplication::focusWidget(), date);
    QCOMPARE(fx.message(), QStringLiteral("日期格式錯誤"));
    QCOMPARE(date->text(), QStringLiteral("2024/13/01"));

    // F2 from the wrong date saves nothing and says why.
    fx.fill(Entry{});
    date->setText(QStringLiteral("2024/13/01"));
    noB->setFocus();
    fx.key(Qt::Key_F2);
    QCOMPARE(screen.screenMode(), ScreenMode::AddNew);
    QCOMPARE(fx.message(), QStringLiteral("日期格式錯誤"));
    QCOMPARE(QApplication::focusWidget(), date);
    QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM TK_C")), 1);

    // F8 on a field without a picker does nothing; on the type it opens the picker.
    noB->setFocus();
    fx.key(Qt::Key_F8);
    QVERIFY(fx.platform.dialogs.isEmpty());
    fx.field(QStringLiteral("txtTKType"))->setFocus();
    fx.key(Qt::Key_F8);
    QVERIFY(fx.platform.dialogs.isEmpty()); // no ticket types: the picker stays closed
    // Only the TKType rows count as ticket types. The TKTyp row belongs to another code type, and
    // once the types exist F8 opens frmCode.
    QVERIFY(
        fx.exec(QStringLiteral("INSERT INTO xxCODE (CodeType, Code, Dscp, Remark) VALUES "
                               "('TKType', 'CG', '折價券', ''), ('TKType', 'GT', '禮券', 'GT'), "
                               "('TKType', 'XX', '舊券', 'ZZ'), ('TKTyp', 'YY', '別的', '')")));
    fx.key(Qt::Key_F8);
    QCOMPARE(fx.platform.dialogs.size(), 1);
    QCOMPARE(fx.platform.dialogs[0].objectName, QStringLiteral("frmCode"));

    // Every field refuses more characters than its column holds.
    const std::pair<const char *, int> widths[] = {{"txtTKType", 20},
                                                   {"txtStoreID", 10},
                                                   {"txtTKNoB", 30},
                                                   {"txtTKNoE", 30},
                                                   {"txtRemark", 255}};
    for (const auto &[name, width] : widths) {
        const QString fieldName = QString::fromLatin1(name);
        fx.type(fieldName, QString(width + 3, u'9'));
        QCOMPARE(fx.text(fieldName).size(), width);
    }
}

// Before any add, both locked fields ignore a double-click. In an add, each picker is answered by
// onDialog below.
void TestIssueEdit::pickers()
{
    // No codes: the test fills the pickers' lists itself.
    Fixture fx(QStringLiteral("sqlite"), false);
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    fmQV310 &screen = fx.openScreen();
    Q_UNUSED(screen)
    QVERIFY(
        fx.exec(QStringLiteral("INSERT INTO xxCODE (CodeType, Code, Dscp, Remark) VALUES "
                               "('TKType', 'CG', '折價券', ''), ('TKType2', 'GT', '禮券', 'GT'), "
                               "('TKType', 'XX', '舊券', 'ZZ'), ('TKTyp', 'YY', '別的', '')")));
    QVERIFY(fx.exec(QStringLiteral("INSERT INTO store (StoreID, ZoneNo, ListNo) VALUES "
                                   "('B01', '2', 1), ('A01', '1', 2)")));
    QStringList listed;
    QString heading;
    QDate pick;
    // Plays the user in every dialog. For the calendar it moves to the chosen date and clicks the
    // current cell. For any list it records the heading and column 0, then clicks the last row.
    fx.platform.onDialog = [&](QDialog &dialog) {
        auto *grid = dialog.findChild<FlexGrid *>();
        if (dialog.objectName() == QLatin1String("frmFgDate")) {
            auto &calendar = static_cast<frmFgDate &>(dialog);
            calendar.DoCalendar(pick);
            emit grid->cellClicked(grid->row(), grid->col());
            return;
        }
        listed.clear();
        heading = grid->textMatrix(0, 0);
        for (int r = 1; r < grid->rows(); ++r)
            listed << grid->textMatrix(r, 0);
        grid->setRow(grid->rows() - 1);
        emit grid->cellClicked(grid->rows() - 1, 0);
    };

    // Locked fields open nothing.
    screen.txtTKType_DblClick();
    screen.txtTKDate_DblClick();
    QVERIFY(fx.platform.dialogs.isEmpty());

    screen.cmdAddnew_Click();
    QTest::mouseDClick(fx.field(QStringLiteral("txtTKType")), Qt::LeftButton);
    // Only CG and GT are offered. The last, GT, is taken, and its description fills txtTKDscp.
    QCOMPARE(listed, (QStringList{QStringLiteral("CG"), QStringLiteral("GT")}));
    QCOMPARE(fx.text(QStringLiteral("txtTKType")), QStringLiteral("GT"));
    QCOMPARE(fx.text(QStringLiteral("txtTKDscp")), QStringLiteral("禮券"));

    // The store's own back office picks no store.
    const int shown = int(fx.platform.dialogs.size());
    QTest::mouseDClick(fx.field(QStringLiteral("txtStoreID")), Qt::LeftButton);
    QCOMPARE(fx.platform.dialogs.size(), shown);
    app().APID = QStringLiteral("OT");
    fx.field(QStringLiteral("txtStoreID"))->setFocus();
    fx.key(Qt::Key_F8);
    QCOMPARE(fx.platform.dialogs.last().objectName, QStringLiteral("frmCombo"));
    QCOMPARE(heading, QStringLiteral("分店別"));
    QCOMPARE(listed, (QStringList{QStringLiteral("A01"), QStringLiteral("B01")}));
    QCOMPARE(fx.text(QStringLiteral("txtStoreID")), QStringLiteral("B01"));

    // The issue date follows the user's format, the validity date is always
    // YYYY/MM/DD; KTW derives the validity date from the issue date.
    app().Calendar = QStringLiteral("YYYY/MM/DD");
    app().DateSep = QStringLiteral("-");
    // Picking the issue date in the YYYY/MM/DD calendar with "-" as separator shows 2018-01-15 and
    // leaves the validity date alone. The validity date keeps slashes whatever the separator is.
    fx.field(QStringLiteral("txtTKValidDate"))->setText(QStringLiteral("kept"));
    pick = QDate(2018, 1, 15);
    screen.txtTKDate_DblClick();
    QCOMPARE(fx.text(QStringLiteral("txtTKDate")), QStringLiteral("2018-01-15"));
    QCOMPARE(fx.text(QStringLiteral("txtTKValidDate")), QStringLiteral("kept"));
    pick = QDate(2018, 2, 3);
    screen.txtTKValidDate_DblClick();
    QCOMPARE(fx.text(QStringLiteral("txtTKValidDate")), QStringLiteral("2018/02/03"));

    app().store.CustApp = QStringLiteral("KTW");
    // The three pairs fit a date three months on, held to the month's last day, less one day. For
    // example, 2018-01-31 goes to 2018-04-30 and then 2018-04-29. 2023-11-30 goes to 2024-02-29, a
    // leap year, and then 2024-02-28.
    const std::pair<QDate, QString> ktw[] = {{QDate(2018, 1, 15), QStringLiteral("2018-04-14")},
                                             {QDate(2018, 1, 31), QStringLiteral("2018-04-29")},
                                             {QDate(2023, 11, 30), QStringLiteral("2024-02-28")}};
    for (const auto &[issued, valid] : ktw) {
        pick = issued;
        screen.txtTKDate_DblClick();
        QCOMPARE(fx.text(QStringLiteral("txtTKValidDate")), valid);
    }
    QVERIFY2(fx.errors().isEmpty(), qPrintable(fx.errors()));
}

void TestIssueEdit::itemGrid()
{
    OPEN_SCREEN(QStringLiteral("sqlite"));
    FlexGrid *item = screen.fgItem();
    // One item row with row data 9. Column 3 refuses editing with a catalog message and no beep,
    // while column 2 may be edited.
    item->addRow({QStringLiteral("1")});
    item->setRowData(1, 9);

    bool cancel = false;
    emit item->beforeEdit(1, 3, &cancel);
    QVERIFY(cancel);
    QCOMPARE(fx.message(), LocalMsg(QStringLiteral("CanNotEditThisCol")));
    QCOMPARE(fx.platform.beeps, 0);
    cancel = false;
    fx.form->elaMsg()->clear();
    emit item->beforeEdit(1, 2, &cancel);
    QVERIFY(!cancel);
    QVERIFY(fx.message().isEmpty());

    // cancel starts true, so the check must set the message itself. For "x" in column 2 it shows
    // ErrorInputData.
    cancel = true;
    emit item->validateEdit(1, 2, QStringLiteral("x"), &cancel);
    QCOMPARE(fx.message(), LocalMsg(QStringLiteral("ErrorInputData")));

    // Editing column 2 changes the row data: 9 becomes 2, and 0 becomes 1.
    emit item->afterEdit(1, 2);
    QCOMPARE(item->rowData(1), 2);
    item->setRowData(1, 0);
    emit item->afterEdit(1, 2);
    QCOMPARE(item->rowData(1), 1);

    screen.tabItem_Switch(0);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(item));

    // F1 without editing leaves the current cell alone; Enter moves on as
    // Tab does, which in this grid leaves for the next control.
    item->addRow({QStringLiteral("2")});
    item->setRow(1);
    item->setCol(2);
    QTest::keyClick(item, Qt::Key_F1);
    QCOMPARE(item->row(), 1);
    QCOMPARE(item->col(), 2);
    QTest::keyClick(item, Qt::Key_Return);
    QCOMPARE(item->row(), 1);
    QVERIFY(QApplication::focusWidget() != item);
}

void TestIssueEdit::usageDetail()
{
    QFETCH(QString, kind);
    Fixture fx(kind);
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    INSERT_BATCH("20240301-001", "CG", "00100", "00199");
    INSERT_BATCH("20240301-002", "CG", "00200", "00299");
    // Each batch gets one sales batch. Batch -001 gets four single tickets: 00105 in range under
    // S1, 00101 marked D under S9, 00300 outside the range, and 00102 of type GT.
    QVERIFY(fx.exec(
        QStringLiteral("INSERT INTO TK_H (CSNO, TKBatch, TKType, TKNoB, TKNoE, Remark) VALUES "
                       "('20240301-001', 'S1', 'CG', '00100', '00110', '銷售一'), "
                       "('20240301-002', 'S2', 'CG', '00200', '00210', '沒有單張')")));
    QVERIFY(fx.exec(QStringLiteral(
        "INSERT INTO TK_I (TKNo, CSNO, TKBatch, TKType, StoreID, UStoreID, DelMark, TKRemark) "
        "VALUES ('00105', '20240301-001', 'S1', 'CG', 'A01', 'B01', '', '用過'), "
        "('00101', '20240301-001', 'S9', 'CG', 'A02', '', 'D', ''), "
        "('00300', '20240301-001', 'S1', 'CG', 'A01', '', '', 'out of range'), "
        "('00102', '20240301-001', 'S1', 'GT', 'A01', '', '', 'other type')")));
    fmQV310 &screen = fx.openScreen();

    // Nothing listed: nothing to show.
    screen.cmdDetail_Click();
    QVERIFY(fx.platform.dialogs.isEmpty());
    fx.query();

    QStringList titles, rows;
    // Collects every column title and, from each row, columns 0, 1, 3, 5, 6 and 7 joined by "|".
    // The two expected rows then read left to right.
    fx.platform.onDialog = [&](QDialog &dialog) {
        auto *grid = dialog.findChild<FlexGrid *>(QStringLiteral("fgCode"));
        for (int c = 0; c < grid->cols(); ++c)
            titles << grid->textMatrix(0, c);
        for (int r = 1; r < grid->rows(); ++r) {
            QStringList cells;
            for (int c : {0, 1, 3, 5, 6, 7})
                cells << grid->textMatrix(r, c);
            rows << cells.join(u'|');
        }
    };

    QCOMPARE(screen.fgItem()->rows(), 2);
    // Leading and trailing blanks do not change the rows.
    fx.field(QStringLiteral("txtTKType"))->setText(QStringLiteral(" CG "));
    screen.showPage(fmQV310::DataPage);
    QTest::mouseClick(fx.form->findChild<QPushButton *>(QStringLiteral("cmdDetail")),
                      Qt::LeftButton);
    QCOMPARE(fx.platform.dialogs.size(), 1);
    QCOMPARE(fx.platform.dialogs[0].title, QStringLiteral("輔助輸入視窗"));
    QVERIFY(!fx.platform.dialogs[0].texts.contains(QStringLiteral("確定")));
    QCOMPARE(titles.join(u'|'),
             QStringLiteral("券號|售出店別|售出日|回收店別|回收日|| 備 註 | 銷售備註"));
    QCOMPARE(rows, (QStringList{QStringLiteral("00101|A02||D||"),
                                QStringLiteral("00105|A01|B01||用過|銷售一")}));

    // A batch with a sales batch but no single ticket: nothing, no message.
    screen.fgList()->setRow(2);
    QCOMPARE(screen.fgItem()->rows(), 2);
    screen.cmdDetail_Click();
    QCOMPARE(fx.platform.dialogs.size(), 1);
    QCOMPARE(fx.platform.boxes.size(), 0);
    QVERIFY2(fx.errors().isEmpty(), qPrintable(fx.errors()));
}

// The columns are the field typed into, its text, the first number entered beside it, the stored
// column and its expected value, or the refusal. remark255 is 250 CJK characters plus five digits,
// 255 in all, and three more are cut off by the field. number30 is 29 zeros and a 1. Typing a 31st
// character keeps those 30.
void TestIssueEdit::badInput_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("first");   // the first number beside a typed last one
    QTest::addColumn<QString>("column");  // where it is stored
    QTest::addColumn<QString>("stored");  // as it is stored; empty with a message
    QTest::addColumn<QString>("message"); // the refusal, or empty

    const QString remark255 = QString(250, u'備') + QStringLiteral("12345");
    const QString number30 = QString(29, u'0') + u'1';
    struct Case
    {
        const char *name, *field;
        QString typed;
        const char *column;
        QString stored;
        const char *message;
    };
    const Case cases[] = {
        {"apostrophes", "txtRemark", QStringLiteral("O'Neil's 'x'"), "Remark",
         QStringLiteral("O'Neil's 'x'"), ""},
        {"backslashes", "txtRemark", QStringLiteral("C:\\tk\\n\\'"), "Remark",
         QStringLiteral("C:\\tk\\n\\'"), ""},
        {"percent", "txtRemark", QStringLiteral("100% _off_"), "Remark",
         QStringLiteral("100% _off_"), ""},
        {"SQL keywords", "txtRemark", QStringLiteral("x'; DROP TABLE TK_C; --"), "Remark",
         QStringLiteral("x'; DROP TABLE TK_C; --"), ""},
        {"comment marks", "txtRemark", QStringLiteral("/* a */ OR 1=1 #"), "Remark",
         QStringLiteral("/* a */ OR 1=1 #"), ""},
        {"emoji", "txtRemark", QStringLiteral("票券🎫😀"), "Remark", QStringLiteral("票券🎫😀"), ""},
        {"CJK Extension B", "txtRemark", QStringLiteral("𠀀𠮷𪚥"), "Remark",
         QStringLiteral("𠀀𠮷𪚥"), ""},
        {"remark at its length", "txtRemark", remark255, "Remark", remark255, ""},
        {"remark past its length", "txtRemark", remark255 + QStringLiteral("678"), "Remark",
         remark255, ""},
        {"emoji at the remark's length", "txtRemark",
         QString(255, u'x').replace(0, 1, QStringLiteral("😀")), "Remark",
         QStringLiteral("😀") + QString(254, u'x'), ""},
        {"type with apostrophe", "txtTKType", QStringLiteral("C'G"), "TKType",
         QStringLiteral("C'G"), ""},
        {"full-width digits", "txtTKNoE", QStringLiteral("０００１０"), "TKNoE",
         QStringLiteral("０００１０"), ""},
        {"different lengths", "txtTKNoE", QStringLiteral("0010"), "TKNoE", QString(),
         "迄號和起號的長度不同"},
        {"leading zeros", "txtTKNoE", QStringLiteral("00099"), "TKCount", QStringLiteral("99"), ""},
        {"letters only", "txtTKNoE", QStringLiteral("zzzzz"), "TKNoE", QStringLiteral("ZZZZZ"), ""},
        {"percent in a number", "txtTKNoE", QStringLiteral("0001%"), "TKNoE",
         QStringLiteral("0001%"), ""},
        {"backslash in a number", "txtTKNoE", QStringLiteral("0001\\"), "TKNoE",
         QStringLiteral("0001\\"), ""},
        {"30-character number", "txtTKNoB", number30, "TKNoB", number30, ""},
        {"31 characters", "txtTKNoB", number30 + u'9', "TKNoB", number30, ""},
        {"20240230", "txtTKDate", QStringLiteral("20240230"), "", QString(), "日期格式錯誤"},
        {"2024/13/01", "txtTKDate", QStringLiteral("2024/13/01"), "", QString(), "日期格式錯誤"},
        {"1130305", "txtTKValidDate", QStringLiteral("1130305"), "", QString(), "日期格式錯誤"},
        {"empty date", "txtTKDate", QString(), "", QString(), "發行日期一定要輸入"},
        {"empty validity date", "txtTKValidDate", QString(), "TKValidDate", QString(), ""},
    };
    for (const QString &kind : kinds) {
        for (const Case &c : cases) {
            const QString name = QString::fromLatin1(c.name);
            // The first number matches each typed last number in kind and length. "letters only"
            // pairs AAAAA with zzzzz, stored upper-cased as ZZZZZ. "full-width digits" pairs five
            // full-width zeros with 00010. "leading zeros" pairs 00001 with 00099 for a count of
            // 99.
            const QString first = name == QLatin1String("letters only") ? QStringLiteral("AAAAA")
                                  : name == QLatin1String("full-width digits")
                                      ? QStringLiteral("０００００")
                                      : QStringLiteral("00001");
            QTest::addRow("%s: %s", qPrintable(kind), c.name)
                << kind << QString::fromLatin1(c.field) << c.typed << first
                << QString::fromLatin1(c.column) << c.stored << QString::fromUtf8(c.message);
        }
    }
}

void TestIssueEdit::badInput()
{
    QFETCH(QString, kind);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, first);
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QString, message);

    Fixture fx(kind);
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    // A neighbour whose range the entries never meet.
    INSERT_BATCH("20240301-001", "CG", "90000", "90099");
    // A typed type only passes the save when it is a known code, so it is inserted as one first.
    if (field == QLatin1String("txtTKType"))
        QVERIFY(ticketfixture::insertCodes({typed}, {}, &fx.error));
    fmQV310 &screen = fx.openScreen();
    const QStringList before = fx.batches();
    screen.cmdAddnew_Click();
    Entry e;
    e.first = first;
    // A typed 30-character first number needs a last of the same length: 28 zeros then "10", which
    // gives the range 1..10.
    if (field == QLatin1String("txtTKNoB"))
        e.last = QString(30, u'0').replace(28, 2, QStringLiteral("10"));
    fx.fill(e);
    fx.type(field, typed);
    fx.key(Qt::Key_Tab);
    // A date format refusal shows already on Tab and keeps the focus. F2 is still pressed
    // afterwards to prove the save is refused too.
    if (message == QLatin1String("日期格式錯誤")) {
        QCOMPARE(fx.message(), message);
        QCOMPARE(QApplication::focusWidget(), fx.field(field));
    }
    fx.key(Qt::Key_F2);

    QVERIFY2(fx.errors().isEmpty(), qPrintable(fx.errors()));
    if (!message.isEmpty()) {
        QCOMPARE(fx.message(), message);
        QCOMPARE(screen.screenMode(), ScreenMode::AddNew);
        QCOMPARE(fx.batches(), before);
        return;
    }
    QCOMPARE(screen.screenMode(), ScreenMode::Browse);
    QCOMPARE(fx.batches().size(), 2);
    QCOMPARE(fx.batches().first(), before.first());
    const QVariant value =
        fx.value(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM TK_C WHERE RNo = ") +
                 fx.text(QStringLiteral("txtRNo")));
    // A NULL column reads back as an empty string, so the empty validity date matches its empty
    // expected value.
    QCOMPARE(value.isNull() ? QString() : value.toString(), stored);
}

QTEST_MAIN(TestIssueEdit)
#include "tst_issueedit.moc"
