// Tests that typed texts reach the database as texts on SQLite, PostgreSQL and PostgreSQL with
// standard_conforming_strings off: a remark saved with F2, the query window's type, and the
// head-office ticket database the screen switches to.
#include "base/appcontext.h"
#include "db/params.h"
#include "platform/dbconnection.h"
#include "flexgrid/flexgrid.h"
#include "query/querywindow.h"
#include "screenfixture.h"
#include "startup/rights.h"
#include "testdb.h"
#include "issue/issuescreen.h"
#include "tickets/tickethost.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QTest>

// Registers ScreenMode with Qt's meta-type system so the type can be stored in a QVariant.
Q_DECLARE_METATYPE(ScreenMode)

namespace {

// Ends the literal early where a backslash escapes the apostrophe, and then
// closes the INSERT of the new batch on its own.
const QString remarkAttack = QStringLiteral("\\', now()); DELETE FROM TK_C; --");
// Like remarkAttack, a backslash stands before the apostrophe and a DELETE and a comment follow,
// but nothing closes a VALUES list; it is typed into the query window's type field.
const QString typeAttack = QStringLiteral("\\'; DELETE FROM TK_C; --");

// ScreenFixture with its third constructor argument fixed to true, plus helpers that drive the
// screen's form through its named QLineEdit children.
struct Fixture : ScreenFixture
{
    // The workstation name is set only when ok() reports that the setup worked; headOffice passes
    // fill as false.
    explicit Fixture(const QString &kind, bool fill = true) : ScreenFixture(kind, fill, true)
    {
        if (ok())
            app().LoginWS = QStringLiteral("WS-TEST");
    }

    // Looks the line edit up by its object name among the form's children; findChild returns null
    // when no child matches.
    QLineEdit *field(const QString &name) const { return form->findChild<QLineEdit *>(name); }

    // Types into the field key by key, as a person would.
    void type(const QString &name, const QString &text)
    {
        QLineEdit *f = field(name);
        f->setFocus();
        f->selectAll();
        // Clearing with a Delete key press, not clear(), sends the change through the field's own
        // key handling.
        QTest::keyClick(f, Qt::Key_Delete);
        // toUcs4 splits the text by code point, so a character beyond the basic plane is sent as
        // one event carrying its whole surrogate pair; with Key_unknown, the text alone decides
        // what is typed.
        for (char32_t cp : text.toUcs4())
            QTest::sendKeyEvent(QTest::Click, f, Qt::Key_unknown, QString::fromUcs4(&cp, 1),
                                Qt::NoModifier);
    }

    // A new batch that passes every check, its remark typed last; F2 from
    // inside the remark field saves it. False when the focus was elsewhere.
    bool addWithRemark(const QString &remark)
    {
        // The screen starts a new batch first, so the texts set below fill a new record.
        form->cmdAddnew_Click();
        // The tests later look the saved batch up as CSNO 20240305-001, whose date part matches
        // the txtTKDate given here.
        const std::pair<const char *, const char *> texts[] = {
            {"txtTKType", "CG"},         {"txtTKDscp", "折價券"},          {"txtStoreID", "A01"},
            {"txtTKDate", "2024/03/05"}, {"txtTKValidDate", "2024/06/04"}, {"txtTKNoB", "00001"},
            {"txtTKNoE", "00010"}};
        // Names are Latin-1, and values are decoded as UTF-8 because some of them hold Chinese
        // text; setText sends no key events.
        for (const auto &[name, value] : texts)
            field(QString::fromLatin1(name))->setText(QString::fromUtf8(value));
        // The remark is typed last so that the focus stays in it for F2.
        type(QStringLiteral("txtRemark"), remark);
        QWidget *focus = QApplication::focusWidget();
        // If anything moved the focus away while typing, F2 would reach another widget, so the
        // caller's QVERIFY fails here instead.
        if (focus != field(QStringLiteral("txtRemark")))
            return false;
        QTest::keyClick(focus, Qt::Key_F2);
        return true;
    }
};

} // namespace

// Each slot with a _data partner runs once for every database kind row; headOffice has no rows and
// runs once.
class TestQuoting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void remarkSavedWithF2_data() { addDatabaseKindRows(true); }
    void remarkSavedWithF2();
    void queryType_data() { addDatabaseKindRows(true); }
    void queryType();
    void headOffice();
};

void TestQuoting::initTestCase()
{
    // The whole run fails, rather than skipping, when no PostgreSQL server is given, because the
    // data rows include PostgreSQL kinds.
    QVERIFY2(!TestDatabase::postgresServer().isEmpty(),
             "QV310_TEST_PG is not set: run the tests through scripts/test");
}

void TestQuoting::remarkSavedWithF2()
{
    QFETCH(QString, kind);
    Fixture fx(kind);
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    fmQV310 &screen = fx.openScreen();
    const int before = fx.count(QStringLiteral("SELECT count(*) FROM TK_C"));
    // Confirms that the fixture filled TK_C, so the count after the save is compared against rows
    // that already exist.
    QVERIFY(before > 0);

    QVERIFY(fx.addWithRemark(remarkAttack));
    QVERIFY2(fx.errors().isEmpty(), qPrintable(fx.errors()));
    // Browse mode after F2 shows that the screen has left its adding state.
    QCOMPARE(screen.screenMode(), ScreenMode::Browse);
    // One more row than before: a DELETE of TK_C run from the remark would leave fewer.
    QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM TK_C")), before + 1);
    // The remark must come back character for character, with its backslash and apostrophe, so it
    // was stored as text.
    QCOMPARE(
        fx.value(QStringLiteral("SELECT Remark FROM TK_C WHERE CSNO = '20240305-001'")).toString(),
        remarkAttack);
    // xxAPLOG must hold a single row, which the next check matches by its action and by the batch
    // and type in its message.
    QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM xxAPLOG")), 1);
    QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM xxAPLOG WHERE ActionID = "
                                     "'新增發行記錄' AND LogMsg = '批號:20240305-001 券別:CG'")),
             1);
}

void TestQuoting::queryType()
{
    QFETCH(QString, kind);
    Fixture fx(kind);
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    fmQV310 &screen = fx.openScreen();
    // Looking is all the user may do.
    applyRightFlags({QStringLiteral("Y"), QStringLiteral("N"), QStringLiteral("Y"),
                     QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N")},
                    &screen);
    const int before = fx.count(QStringLiteral("SELECT count(*) FROM TK_C"));
    QVERIFY(before > 0);
    // The rows listed before the query; a query that finds nothing must leave the list as it was.
    const int listed = screen.fgList()->rows();

    QString where = QStringLiteral("not run");
    // The handler acts only on the query window: it sets the type to typeAttack, clears the store
    // so only the type condition counts, presses OK, reads the condition, then cancels.
    fx.platform.onDialog = [&where](QDialog &dialog) {
        auto *query = qobject_cast<fmQuery *>(&dialog);
        if (!query)
            return;
        query->findChild<QLineEdit *>(QStringLiteral("txtTKType"))->setText(typeAttack);
        query->findChild<QLineEdit *>(QStringLiteral("txtStoreID"))->clear();
        query->cmdOK_Click();
        where = query->conditionText();
        query->cmdCancel_Click();
    };
    screen.cmdQuery_Click();
    // Cleared so that no later dialog reaches a lambda that holds a reference to the local where.
    fx.platform.onDialog = nullptr;

    QVERIFY2(fx.errors().isEmpty(), qPrintable(fx.errors()));
    // where starts as "not run", so an empty value also proves that the handler ran as far as
    // conditionText.
    QVERIFY2(where.isEmpty(), qPrintable(where));
    // Exactly one message box, carrying the no-data text, because the typed type matched no batch.
    QCOMPARE(fx.platform.boxes.size(), 1);
    QCOMPARE(fx.platform.boxes[0].text, QStringLiteral("找不到資料"));
    QCOMPARE(screen.fgList()->rows(), listed);
    // An unchanged count shows that no DELETE ran.
    QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM TK_C")), before);
}

void TestQuoting::headOffice()
{
    // The head office's database on a server with the setting off; the
    // store's own main database is SQLite.
    TestDatabase office(PostgresEscapesKind, {QStringLiteral("system"), QStringLiteral("tickets")});
    QVERIFY2(office.isValid(), qPrintable(office.error()));
    QVERIFY(office.execute(QStringLiteral(
        "INSERT INTO TK_C (CSNO, TKType, TKDscp, TKNoB, TKNoE, TKDate, TKCount, StoreID, Remark) "
        "VALUES ('20260301-001', 'HQ', '總部券', 'HQ001', 'HQ100', '2026-03-01', 100, 'MHQ', "
        "'總部')")));
    // The batch saved there names a type of the head office's code list.
    QVERIFY(office.execute(QStringLiteral("INSERT INTO xxCODE (CodeType, Code, Dscp, Remark) "
                                          "VALUES ('TKType', 'CG', '折價券', '')")));
    // The office database holds one TK_C row, so the later count of 2 is that row plus the new
    // batch; fill is false for the store's own SQLite database.
    Fixture fx(QStringLiteral("sqlite"), false);
    QVERIFY2(fx.ok(), qPrintable(fx.error));
    // Plain quoting while the main connection is SQLite; the last check shows the change after the
    // screen switches.
    QCOMPARE(app().TextQuote, db::TextQuoting::Plain);

    const auto server = db::parseConnectionString(TestDatabase::postgresServer());
    // TKHost goes to the parameter table, while user, password, port and database go to the INI's
    // PARAM section; the database name comes from the office's connection string.
    QVERIFY(SetParamValue(QStringLiteral("TKHost"), server.value(QStringLiteral("server"))));
    QFile ini(app().IniFile);
    // WriteOnly truncates the file, so the INI holds only the four keys written below.
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[PARAM]\r\nTKHostUser=%1\r\nTKHostPassword=%2\r\nTKHostPort=%3\r\n"
                             "TKHostDatabase=%4\r\n")
                  .arg(server.value(QStringLiteral("uid")),
                       ticketHostPasswordSetting(server.value(QStringLiteral("pwd"))),
                       server.value(QStringLiteral("port")),
                       db::parseConnectionString(office.connectionString())
                           .value(QStringLiteral("database")))
                  .toUtf8());
    ini.close();

    fmQV310 &screen = fx.openScreen();
    QVERIFY(!fx.platform.ended);
    // After opening, the screen's main connection is the office's PostgreSQL one.
    QCOMPARE(app().MainConnection->driverName(), QStringLiteral("QPSQL"));

    QVERIFY(fx.addWithRemark(remarkAttack));
    QVERIFY2(fx.errors().isEmpty(), qPrintable(fx.errors()));
    QCOMPARE(screen.screenMode(), ScreenMode::Browse);
    QCOMPARE(fx.count(QStringLiteral("SELECT count(*) FROM TK_C")), 2);
    QCOMPARE(
        fx.value(QStringLiteral("SELECT Remark FROM TK_C WHERE CSNO = '20240305-001'")).toString(),
        remarkAttack);
    // After the switch, quoting follows the server: the escape form, which this server needs with
    // standard_conforming_strings off.
    QCOMPARE(app().TextQuote, db::TextQuoting::PostgresEscape);
}

QTEST_MAIN(TestQuoting)
#include "tst_quoting.moc"
