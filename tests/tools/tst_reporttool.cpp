// TestReportTool: qv310-report on a demo suite through the menu program's hand-over, its
// PDF and workbook, what it says and answers when it cannot write the report, and the
// handed-over user's print right.
#include "platform/settingsstore.h"
#include "suitesetup.h"
#include "xlstools.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// One suite and one hand-over, made in initTestCase, serve every case. Each case runs the built
// report tool as a separate process against them.
class TestReportTool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writes_data();
    void writes();
    void refuses_data();
    void refuses();
    void rights_data();
    void rights();

private:
    // code stays -1 when the tool does not finish in time or does not exit normally; err then
    // holds whatever it wrote to standard error.
    struct Run
    {
        int code = -1;
        QString err;
    };
    Run run(const QStringList &args) const;

    // Holds the suite and the config folder for the whole run and removes both when the test
    // object goes.
    QTemporaryDir m_dir;
    QString m_suite;
};

void TestReportTool::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_suite = m_dir.filePath(QStringLiteral("suite"));
    QString error;
    QVERIFY2(suite::create(m_suite, {}, &error), qPrintable(error));
    // The hand-over lands where the tool's own settings store looks: its
    // XDG_CONFIG_HOME is this folder.
    FileSettingsStore store(m_dir.filePath(QStringLiteral("config/ZAROVUZ/ProgramSettings")));
    // ADMIN is the baseline user. rights() hands other users over and restores ADMIN afterwards.
    QVERIFY2(suite::handover(m_suite, QStringLiteral("ADMIN"), store, &error), qPrintable(error));

    // A group that may run and look but not print.
    {
        // A named connection keeps this one apart from the default connection. The enclosing block
        // destroys the QSqlDatabase and the query before removeDatabase, which Qt expects of a
        // connection being removed.
        QSqlDatabase menu =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("menu"));
        menu.setDatabaseName(m_suite + QStringLiteral("/DAT/MENU.DB"));
        QVERIFY(menu.open());
        QSqlQuery q(menu);
        QVERIFY(q.exec(QStringLiteral("INSERT INTO ID_User (UserID, UserName, GrpID) "
                                      "VALUES ('LOOKER', 'look', 'LOOK')")));
        // Gives group LOOK R and Q as 'Y' and PFlag as 'N', which is the print refusal the rights
        // rows expect for LOOKER.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO ID_Right (GrpID, APID, ProgID, RFlag, AFlag, "
                                      "QFlag, UFlag, DFlag, PFlag) VALUES ('LOOK', 'MZ', "
                                      "'QV310', 'Y', 'N', 'Y', 'N', 'N', 'N')")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("menu"));
}

TestReportTool::Run TestReportTool::run(const QStringList &args) const
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points the tool at this test's config folder, where the hand-over sits, and at this test's
    // suite.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("QV310_SUITE"), m_suite);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(QV310_REPORT_TOOL), args);
    // A timeout returns the default Run: code -1 and an empty err.
    if (!tool.waitForFinished(60000))
        return {};
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            QString::fromUtf8(tool.readAllStandardError())};
}

void TestReportTool::writes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("file");
    // No --format, so the tool picks PDF from the .pdf extension.
    QTest::newRow("outstanding as PDF")
        << QStringList{QStringLiteral("--report"), QStringLiteral("outstanding")}
        << QStringLiteral("out.pdf");
    QTest::newRow("stock as XLS, in stock only")
        << QStringList{QStringLiteral("--report"), QStringLiteral("stock"),
                       QStringLiteral("--in-stock"), QStringLiteral("--from"),
                       QStringLiteral("2000-01-01")}
        << QStringLiteral("stock.xls");
    // The .data extension names no format, so --format xls alone must make it a workbook.
    QTest::newRow("outstanding as XLS by --format")
        << QStringList{QStringLiteral("--report"), QStringLiteral("outstanding"),
                       QStringLiteral("--format"), QStringLiteral("xls")}
        << QStringLiteral("out.data");
}

void TestReportTool::writes()
{
    QFETCH(QStringList, args);
    QFETCH(QString, file);
    const QString path = m_dir.filePath(file);
    // Each row's arguments get --output appended, pointing into m_dir.
    const Run r = run(args + QStringList{QStringLiteral("--output"), path});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QFile out(path);
    QVERIFY(out.open(QIODevice::ReadOnly));
    const QByteArray bytes = out.readAll();
    // A PDF is checked only by its %PDF header.
    if (file.endsWith(QLatin1String(".pdf"))) {
        QVERIFY(bytes.startsWith("%PDF"));
        return;
    }
    // A workbook an independent reader opens, the report's title in its first row.
    const QJsonObject book = xlstools::readWithXlrd(path, false);
    // The cells of sheet REPORT, keyed by position. Element 1 of each cell array is read as its
    // text.
    const QMap<QString, QJsonArray> cells =
        xlstools::cellsByPosition(xlstools::sheet(book, QStringLiteral("REPORT")));
    // On an empty sheet, the message shows the file's first 200 bytes in hex.
    QVERIFY2(!cells.isEmpty(), qPrintable(QString::fromUtf8(bytes.left(200).toHex())));
    QStringList texts;
    for (const QJsonArray &cell : cells)
        texts << cell.at(1).toString();
    // args[1] is the report name, since every row starts with --report <name>.
    const QString title = args[1] == QLatin1String("stock") ? QStringLiteral("票卷庫存統計表")
                                                            : QStringLiteral("票券流通在外統計表");
    QVERIFY2(texts.contains(title), qPrintable(texts.join(u' ')));
}

void TestReportTool::refuses_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("said");
    const QString out = QStringLiteral("--output");
    const QString report = QStringLiteral("--report");
    const QString stock = QStringLiteral("stock");
    // Usage errors exit with 2; failures met while running exit with 1. said must appear in
    // standard error.
    QTest::newRow("no report") << QStringList{out, QStringLiteral("x.csv")} << 2
                               << QStringLiteral("--report");
    QTest::newRow("no output") << QStringList{report, stock} << 2 << QStringLiteral("--output");
    // --user is not an option the tool accepts; the user comes only from the hand-over.
    QTest::newRow("unknown option")
        << QStringList{report, stock, out, QStringLiteral("x.csv"), QStringLiteral("--user")} << 2
        << QStringLiteral("--user");
    // February 30 is no date, and the message echoes the text given.
    QTest::newRow("bad day") << QStringList{report,
                                            stock,
                                            out,
                                            QStringLiteral("x.csv"),
                                            QStringLiteral("--from"),
                                            QStringLiteral("2026/02/30")}
                             << 2 << QStringLiteral("2026/02/30");
    // .txt maps to no format, so without --format the tool points to that option.
    QTest::newRow("unknown kind of file")
        << QStringList{report, stock, out, QStringLiteral("x.txt")} << 2
        << QStringLiteral("--format");
    QTest::newRow("no suite") << QStringList{report,
                                             stock,
                                             out,
                                             QStringLiteral("x.csv"),
                                             QStringLiteral("--suite"),
                                             QStringLiteral("/nonexistent")}
                              << 1 << QStringLiteral("/nonexistent");
    // Only the tool's own "qv310-report:" prefix is expected, not any particular database message.
    QTest::newRow("a database that is not there")
        << QStringList{report,
                       stock,
                       out,
                       QStringLiteral("x.csv"),
                       QStringLiteral("--connection"),
                       QStringLiteral("Driver={SQLite3};Database=/nonexistent/none.db;")}
        << 1 << QStringLiteral("qv310-report:");
    QTest::newRow("a folder that is not there")
        << QStringList{report, stock, out, QStringLiteral("/nonexistent/x.csv")} << 1
        << QStringLiteral("/nonexistent/x.csv");
}

void TestReportTool::refuses()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, said);
    const Run r = run(args);
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(said), qPrintable(r.err));
}

void TestReportTool::rights_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("programTookIt");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("said");
    // programTookIt clears the hand-over first, so the rights of the last user who was handed over
    // decide.
    QTest::newRow("may print") << QStringLiteral("CLERK") << false << 0 << QString();
    QTest::newRow("hand-over taken by the program, the last user stands in")
        << QStringLiteral("CLERK") << true << 0 << QString();
    QTest::newRow("may look but not print")
        << QStringLiteral("LOOKER") << false << 1 << QStringLiteral("沒有列印");
    QTest::newRow("taken by the program, the last user may not print")
        << QStringLiteral("LOOKER") << true << 1 << QStringLiteral("沒有列印");
    // GUEST and NOBODY must fail with 1. An empty said matches any message.
    QTest::newRow("may not run") << QStringLiteral("GUEST") << false << 1 << QString();
    QTest::newRow("no such user") << QStringLiteral("NOBODY") << false << 1 << QString();
}

void TestReportTool::rights()
{
    QFETCH(QString, user);
    QFETCH(bool, programTookIt);
    QFETCH(int, code);
    QFETCH(QString, said);
    FileSettingsStore store(m_dir.filePath(QStringLiteral("config/ZAROVUZ/ProgramSettings")));
    QString error;
    QVERIFY2(suite::handover(m_suite, user, store, &error), qPrintable(error));
    // Hands ADMIN back however the case ends, including a failed QVERIFY, so later rows start from
    // the baseline.
    const auto restore =
        qScopeGuard([&] { suite::handover(m_suite, QStringLiteral("ADMIN"), store, &error); });
    if (programTookIt) {
        // Clears the three hand-over values the way the program does when it takes them.
        for (const char *key : {"UserID", "GrpID", "DAVERICNTSTR"})
            store.saveSetting(QStringLiteral("SYS"), QStringLiteral("ID"), QString::fromLatin1(key),
                              QString());
    }
    const QString path = m_dir.filePath(QStringLiteral("rights.csv"));
    // Removes a file an earlier row may have written, so that its existence below reflects this
    // run only.
    QFile::remove(path);
    const Run r = run({QStringLiteral("--report"), QStringLiteral("outstanding"),
                       QStringLiteral("--output"), path});
    QVERIFY2(r.code == code, qPrintable(r.err));
    QVERIFY2(r.err.contains(said), qPrintable(r.err));
    // Refused means nothing written, and the hand-over is left for the program.
    QCOMPARE(QFile::exists(path), code == 0);
    if (!programTookIt)
        QCOMPARE(
            store.getSetting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("UserID")),
            user);
}

// The cases only start processes and use SQL, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestReportTool)
#include "tst_reporttool.moc"
