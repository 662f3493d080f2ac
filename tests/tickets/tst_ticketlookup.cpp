#include "base/appcontext.h"
#include "base/catalog.h"
#include "dialogs/messagebar.h"
#include "dialogs/pickers.h"
#include "fixture.h"
#include "platform/dbconnection.h"
#include "platform/grid/flexgrid.h"
#include "startup/rights.h"
#include "ticketdb.h"
#include "ticketfixture.h"
#include "tickets/issuescreen.h"
#include "tickets/lookupwindow.h"
#include "tickets/ticketlookup.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

// The standard batches, plus a batch of another type over part of the first
// batch's numbers and a sold ticket with a deletion mark.
bool fillLookupData(QString *error)
{
    return ticketfixture::fillStandard(error) &&
           ticketfixture::insertBatch(
               {QStringLiteral("20260106-001"), QStringLiteral("CG"), QStringLiteral("折價券"),
                QStringLiteral("B02"), QStringLiteral("GT00041"), QStringLiteral("GT00060"),
                QStringLiteral("2026-01-06"), QStringLiteral("2026-12-31"), QString(), 20},
               error) &&
           ticketfixture::exec(QStringLiteral("UPDATE TK_I SET DelMark = 'D', TKRemark = '補發' "
                                              "WHERE TKNo = 'GT00007'"),
                               error);
}

// Every "?" of a statement replaced by the next literal, for EXPLAIN.
QString withLiterals(QString sql, const QStringList &literals)
{
    for (const QString &literal : literals)
        sql.replace(sql.indexOf(u'?'), 1, literal);
    return sql;
}

QStringList planOf(const QString &kind, const QString &sql)
{
    QStringList lines;
    QSqlQuery q;
    const QString explain = kind == QLatin1String("sqlite") ? QStringLiteral("EXPLAIN QUERY PLAN ")
                                                            : QStringLiteral("EXPLAIN ");
    if (!app().MainConnection->select(explain + sql, q))
        return {QStringLiteral("EXPLAIN failed")};
    const int column = kind == QLatin1String("sqlite") ? 3 : 0;
    while (q.next())
        lines << q.value(column).toString();
    return lines;
}

} // namespace

class TestTicketLookup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void lookup_data();
    void lookup();
    void plans_data() { addDatabaseKindRows(); }
    void plans();
    void entries_data();
    void entries();

    void fromScreen();

private:
    std::unique_ptr<TicketDatabases> m_dbs;
};

void TestTicketLookup::initTestCase()
{
    QVERIFY2(!TestDatabase::postgresServer().isEmpty(),
             "QV310_TEST_PG is not set: run the tests through scripts/test");
    m_dbs = std::make_unique<TicketDatabases>();
}

void TestTicketLookup::lookup_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QDate>("today");
    // Per batch holding the number: batch number and state.
    QTest::addColumn<QStringList>("batches");
    // Of the first batch: sales batch and customer; the single ticket's
    // selling store, taking-back store, deletion mark and remark.
    QTest::addColumn<QString>("sale");
    QTest::addColumn<QString>("ticket");

    const QDate feb(2026, 2, 1);
    const QString none;
    for (const char *kind : {"sqlite", "postgresql"}) {
        const QString k = QString::fromLatin1(kind);
        const auto row = [&](const char *name, const char *number, const char *type, QDate today,
                             const QStringList &batches, const QString &sale,
                             const QString &ticket) {
            QTest::addRow("%s: %s", kind, name)
                << k << QString::fromUtf8(number) << QString::fromUtf8(type) << today << batches
                << sale << ticket;
        };
        row("in stock", "GT00050", "GT", feb, {QStringLiteral("20260101-001 庫存")}, none, none);
        row("sold", "GT00006", "", feb, {QStringLiteral("20260101-001 已售出")},
            QStringLiteral("S1 王小明"), QStringLiteral("A01|||"));
        row("sold, no taking-back store", "GT00005", "", feb,
            {QStringLiteral("20260101-001 已售出")}, QStringLiteral("S1 王小明"),
            QStringLiteral("A01|||"));
        row("taken back, typed in lower case with blanks", " gt00002 ", " gt ", feb,
            {QStringLiteral("20260101-001 已回收")}, QStringLiteral("S1 王小明"),
            QStringLiteral("A01|B01||"));
        row("deletion mark", "GT00007", "", feb, {QStringLiteral("20260101-001 已售出")},
            QStringLiteral("S1 王小明"), QStringLiteral("A01||D|補發"));
        row("sales batch sticking out of the issue batch", "GT00097", "", feb,
            {QStringLiteral("20260101-001 庫存")}, QStringLiteral("S2 林美華"), none);
        row("sold under another type", "GT00101", "", feb, {QStringLiteral("20260101-002 庫存")},
            none, none);
        row("outside every batch, sold all the same", "GT00301", "", feb, {}, none, none);
        row("within a range as a text, of another length", "001", "", feb, {}, none, none);
        row("held by two types, no type given", "GT00050", "", feb,
            {QStringLiteral("20260101-001 庫存"), QStringLiteral("20260106-001 庫存")}, none, none);
        row("held by two types, one given", "GT00050", "CG", feb,
            {QStringLiteral("20260106-001 庫存")}, none, none);
        row("type that holds nothing", "GT00050", "MV", feb, {}, none, none);
        row("sold and expired", "MV0150", "", QDate(2026, 4, 1),
            {QStringLiteral("20260103-002 已售出 已過期")}, none, QStringLiteral("A01|||"));
        row("in stock and expired", "MV0200", "", QDate(2026, 4, 1),
            {QStringLiteral("20260103-002 庫存 已過期")}, none, none);
        row("on its validity date", "MV0200", "", QDate(2026, 3, 31),
            {QStringLiteral("20260103-002 庫存")}, none, none);
        row("apostrophes", "GT'00001' OR '1'='1", "G'T", feb, {}, none, none);
    }
}

void TestTicketLookup::lookup()
{
    QFETCH(QString, kind);
    QFETCH(QString, number);
    QFETCH(QString, type);
    QFETCH(QDate, today);
    QFETCH(QStringList, batches);
    QFETCH(QString, sale);
    QFETCH(QString, ticket);

    USE_DATABASE(*m_dbs, kind);
    QString error;
    QVERIFY2(fillLookupData(&error), qPrintable(error));

    // The statements run once for another number first, as the window runs
    // them again for each number typed.
    TicketLookupStatements statements(*app().MainConnection);
    TicketLookup found;
    ErrInfo err;
    QVERIFY2(statements.lookup(QStringLiteral("GT00002"), type, today, found, &err),
             qPrintable(err.description));
    QVERIFY2(statements.lookup(number, type, today, found, &err), qPrintable(err.description));
    // Between look-ups the statements hold no lock: another workstation writes.
    QVERIFY(m_dbs->database(kind).execute(QStringLiteral("UPDATE TK_C SET UpdDate = NULL")));
    QCOMPARE(found.number, number.trimmed().toUpper());
    QStringList shown;
    for (const LookupBatch &b : std::as_const(found.batches))
        shown << b.CSNO + u' ' + b.stateText();
    QCOMPARE(shown, batches);
    if (batches.isEmpty()) {
        QCOMPARE(found.stateText(), QStringLiteral("未發行"));
        return;
    }
    const LookupBatch &first = found.batches.first();
    QCOMPARE(first.sale ? first.sale->TKBatch + u' ' + first.sale->TKCust : QString(), sale);
    const QString shownTicket = first.ticket
                                    ? QStringList{first.ticket->StoreID, first.ticket->UStoreID,
                                                  first.ticket->DelMark, first.ticket->TKRemark}
                                          .join(u'|')
                                    : QString();
    QCOMPARE(shownTicket, ticket);
    if (first.ticket)
        QCOMPARE(first.ticket->TKDateS.toDate(), QDate(2026, 1, 10));
    QVERIFY(m_dbs->platform.errorLog().isEmpty());
}

// Each statement finds its rows through an index, whatever the size of the
// tables: no step reads a whole ticket table.
void TestTicketLookup::plans()
{
    QFETCH(QString, kind);
    USE_DATABASE(*m_dbs, kind);
    const QString n = QStringLiteral("'GT00050'");
    const QStringList statements{
        withLiterals(batchLookupSQL(false), {n, n, QStringLiteral("7"), QStringLiteral("7")}),
        withLiterals(batchLookupSQL(true),
                     {QStringLiteral("'GT'"), n, n, QStringLiteral("7"), QStringLiteral("7")}),
        withLiterals(saleLookupSQL(), {QStringLiteral("'20260101-001'"), QStringLiteral("'GT'"), n,
                                       n, QStringLiteral("7"), QStringLiteral("7")}),
        withLiterals(ticketLookupSQL(),
                     {QStringLiteral("'20260101-001'"), QStringLiteral("'GT'"), n}),
    };
    const bool postgres = kind == QLatin1String("postgresql");
    // On tables this small the server would rather read them whole; asked
    // not to, it still does when no index serves.
    if (postgres)
        QVERIFY(TicketDatabases::exec(QStringLiteral("SET enable_seqscan = off")));
    for (const QString &sql : statements) {
        const QStringList plan = planOf(kind, sql);
        const QString text = plan.join(u'\n');
        QVERIFY2(!plan.isEmpty() && !text.contains(QLatin1String("failed")), qPrintable(sql));
        for (const QString &line : plan) {
            const QString step = line.trimmed();
            const bool wholeTable = postgres
                                        ? step.contains(QLatin1String("Seq Scan on tk_"))
                                        : step.startsWith(QLatin1String("SCAN ")) &&
                                              !step.startsWith(QLatin1String("SCAN types")) &&
                                              !step.startsWith(QLatin1String("SCAN CONSTANT ROW"));
            QVERIFY2(!wholeTable, qPrintable(text + QStringLiteral("\n") + sql));
        }
    }
    if (postgres)
        QVERIFY(TicketDatabases::exec(QStringLiteral("RESET enable_seqscan")));
}

void TestTicketLookup::entries_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("state");

    for (const char *kind : {"sqlite", "postgresql"}) {
        const QString k = QString::fromLatin1(kind);
        QTest::addRow("%s: empty", kind)
            << k << QString() << QString() << QStringLiteral("請輸入票號") << QString();
        QTest::addRow("%s: blanks", kind)
            << k << QStringLiteral("   ") << QString() << QStringLiteral("請輸入票號") << QString();
        QTest::addRow("%s: 100 characters", kind)
            << k << QString(100, u'9') << QString() << QStringLiteral("票號不可超過30個字元")
            << QString();
        QTest::addRow("%s: 31 characters", kind)
            << k << QString(31, u'A') << QString() << QStringLiteral("票號不可超過30個字元")
            << QString();
        QTest::addRow("%s: type too long", kind)
            << k << QStringLiteral("GT00001") << QString(21, u'T')
            << QStringLiteral("票券類型不可超過20個字元") << QString();
        QTest::addRow("%s: apostrophes", kind)
            << k << QStringLiteral("x'; DELETE FROM TK_C; --") << QStringLiteral("'")
            << QStringLiteral("沒有發行批次包含票號 X'; DELETE FROM TK_C; --")
            << QStringLiteral("未發行");
        QTest::addRow("%s: 30 characters", kind)
            << k << QString(30, u'G') << QString()
            << QStringLiteral("沒有發行批次包含票號 ") + QString(30, u'G')
            << QStringLiteral("未發行");
        QTest::addRow("%s: found", kind)
            << k << QStringLiteral("gt00003") << QString()
            << QStringLiteral("1個發行批次包含票號 GT00003") << QStringLiteral("已回收");
    }
}

// What the window says to what is typed: a clear word, never a database error.
void TestTicketLookup::entries()
{
    QFETCH(QString, kind);
    QFETCH(QString, number);
    QFETCH(QString, type);
    QFETCH(QString, message);
    QFETCH(QString, state);

    USE_DATABASE(*m_dbs, kind);
    QString error;
    QVERIFY2(fillLookupData(&error), qPrintable(error));

    frmLookup window;
    window.findChild<QLineEdit *>(QStringLiteral("txtTKType"))->setText(type);
    auto *field = window.findChild<QLineEdit *>(QStringLiteral("txtTKNo"));
    field->setText(number);
    // Enter in the number field looks up.
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(window.findChild<MessageBar *>(QStringLiteral("elaMsg"))->text(), message);
    QCOMPARE(window.findChild<QLineEdit *>(QStringLiteral("txtState"))->text(), state);
    QVERIFY2(m_dbs->platform.errorLog().isEmpty(), qPrintable(m_dbs->platform.errorLog()));
    QVERIFY(m_dbs->platform.boxes.isEmpty());
    QCOMPARE(TicketDatabases::count(QStringLiteral("SELECT count(*) FROM TK_C")), 8);
}

// The command on the screen: its place in the modes and rights, the window
// driven by keys, and "顯示批次" showing the batch on the data page.
void TestTicketLookup::fromScreen()
{
    m_dbs.reset();
    DatabaseFixture fx(QStringLiteral("sqlite"),
                       {QStringLiteral("system"), QStringLiteral("tickets")});
    QFile::copy(QStringLiteral(QV310_CATALOG),
                QFileInfo(fx.platform.exePath).absolutePath() + QStringLiteral("/ZEDOZ.MDB"));
    InitMsgDB();
    app().Calendar = QStringLiteral("YYYY/MM/DD");
    app().DateSep = QStringLiteral("/");
    QVERIFY2(fx.open(), qPrintable(fx.openError()));
    QString error;
    QVERIFY2(fillLookupData(&error), qPrintable(error));
    app().APID = QStringLiteral("MZ");
    app().UserID = QStringLiteral("ADMIN");

    auto screen = std::make_unique<fmQV310>();
    screen->resize(1200, 800);
    screen->show();
    QApplication::setActiveWindow(screen.get());
    QVERIFY(QTest::qWaitForWindowActive(screen.get()));
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers) {
        QWidget *target = QApplication::focusWidget();
        QTest::keyClick(target ? target : screen.get(), k, modifiers);
    };
    auto *command = screen->findChild<QPushButton *>(QStringLiteral("cmdLookup"));
    QCOMPARE(command->text(), QStringLiteral("&F票號查詢"));
    // Below the other commands of the column.
    QVERIFY(command->y() > screen->findChild<QWidget *>(QStringLiteral("cmdCancel"))->y());
    QCOMPARE(screen->screenMode(), ScreenMode::Init);
    QVERIFY(command->isEnabled());

    QVERIFY(fx.exec(QStringLiteral("INSERT INTO xxCODE (CodeType, Code, Dscp, Remark) "
                                   "VALUES ('TKType', 'CG', '折價券', '')")));
    QStringList seen;
    QString picked;
    fx.platform.onDialog = [&](QDialog &dialog) {
        if (auto *picker = qobject_cast<frmCode *>(&dialog)) {
            auto *grid = picker->findChild<FlexGrid *>(QStringLiteral("fgCode"));
            grid->setRow(1);
            QTest::keyClick(grid, Qt::Key_Return);
            return;
        }
        auto *window = qobject_cast<frmLookup *>(&dialog);
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("票號查詢"));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // F8 in the type field picks a type with its name.
        auto *type = window->findChild<QLineEdit *>(QStringLiteral("txtTKType"));
        type->setFocus();
        QTest::keyClick(type, Qt::Key_F8);
        picked = type->text() + u' ' +
                 window->findChild<QLineEdit *>(QStringLiteral("txtTKDscp"))->text();
        type->clear();
        auto *field = window->findChild<QLineEdit *>(QStringLiteral("txtTKNo"));
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("gt00050"));
        QTest::keyClick(field, Qt::Key_Enter);
        QCOMPARE(field->text(), QStringLiteral("GT00050"));
        for (const char *name : {"txtState", "txtCSNO_0", "txtTKType_0", "txtRange_0",
                                 "txtTKValidDate_0", "txtTKBatch_0", "txtCSNO_1", "txtStoreID_1"}) {
            auto *line = window->findChild<QLineEdit *>(QString::fromLatin1(name));
            QVERIFY2(line && line->isReadOnly(), name);
            seen << line->text();
        }
        window->findChild<QPushButton *>(QStringLiteral("cmdShowBatch_1"))->click();
    };
    key(Qt::Key_F, Qt::AltModifier);
    QTRY_COMPARE(fx.platform.dialogs.size(), 2);
    QCOMPARE(picked, QStringLiteral("CG 折價券"));
    QCOMPARE(seen, (QStringList{QStringLiteral("庫存 / 庫存"), QStringLiteral("20260101-001"),
                                QStringLiteral("GT 禮券"), QStringLiteral("GT00001 ~ GT00100"),
                                QStringLiteral("2026/12/31"), QStringLiteral("無"),
                                QStringLiteral("20260106-001"), QStringLiteral("B02")}));

    // The chosen batch alone in the list, shown on the data page.
    QCOMPARE(screen->screenMode(), ScreenMode::Browse);
    QVERIFY(screen->dataPageShowing());
    QCOMPARE(screen->fgList()->rows(), 2);
    QCOMPARE(screen->findChild<QLineEdit *>(QStringLiteral("txtCSNO"))->text(),
             QStringLiteral("20260106-001"));
    QCOMPARE(screen->findChild<QLineEdit *>(QStringLiteral("txtTKCount2"))->text(),
             QStringLiteral("20"));
    QCOMPARE(screen->elaMsg()->text(), QStringLiteral("第1/1筆資料"));

    // Ctrl+F opens it too; Esc closes it and leaves the screen as it was.
    QApplication::setActiveWindow(screen.get());
    QVERIFY(QTest::qWaitForWindowActive(screen.get()));
    fx.platform.onDialog = [](QDialog &dialog) {
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
    };
    key(Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(fx.platform.dialogs.size(), 3);
    QCOMPARE(screen->findChild<QLineEdit *>(QStringLiteral("txtCSNO"))->text(),
             QStringLiteral("20260106-001"));

    // Not while a batch is being edited, nor without the query right.
    screen->cmdAddnew_Click();
    QVERIFY(!command->isEnabled());
    key(Qt::Key_F, Qt::ControlModifier);
    screen->SetInitMode();
    applyRightFlags({QStringLiteral("Y"), QStringLiteral("Y"), QStringLiteral("N"),
                     QStringLiteral("Y"), QStringLiteral("Y"), QStringLiteral("Y")},
                    screen.get());
    QVERIFY(command->isHidden());
    key(Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(fx.platform.dialogs.size(), 3);
    fx.platform.onDialog = nullptr;
    screen.reset();
    app().MainConnection.reset();
}

QTEST_MAIN(TestTicketLookup)
#include "tst_ticketlookup.moc"
