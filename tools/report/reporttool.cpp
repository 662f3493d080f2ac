// reporttool::parseRequest, ToolPlatform, suiteFolder, run: qv310-report's work.
#include "reporttool.h"

#include "base/appcontext.h"
#include "base/catalog.h"
#include "base/errlog.h"
#include "base/settings.h"
#include "db/connection.h"
#include "dialogs/dialogutil.h"
#include "document/reportdocument.h"
#include "flexgrid/flexgrid.h"
#include "grid/gridloading.h"
#include "platform/dbconnection.h"
#include "platform/settingsstore.h"
#include "reports/printwindow.h"
#include "reports/save2xls.h"
#include "reports/ticketreports.h"
#include "startup/mainconnection.h"
#include "startup/rights.h"
#include "suitesetup.h"
#include "tickets/issuesession.h"
#include "tickets/queryconditions.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <iostream>
#include <string>

namespace reporttool {

namespace {

// Read only when the connection string names no password and --password-stdin was not given; it is
// the same variable the PostgreSQL client tools read.
const char passwordVariable[] = "PGPASSWORD";

// Every message of the tool goes to standard error with the program's name in front, one message
// per line.
void say(const QString &text)
{
    std::fprintf(stderr, "qv310-report: %s\n", qPrintable(text));
}

// A day as YYYY/MM/DD or YYYY-MM-DD.
bool readDay(const QString &text, QDate *day)
{
    // The slash form is tried before the dash form. QDate::fromString gives an invalid date both
    // for text that does not fit the format and for an impossible day of the month, so such a day
    // fails both forms.
    for (const QString &format : {QStringLiteral("yyyy/MM/dd"), QStringLiteral("yyyy-MM-dd")}) {
        const QDate d = QDate::fromString(text, format);
        if (d.isValid()) {
            *day = d;
            return true;
        }
    }
    // Neither form matched and *day is left as it was; parseRequest then refuses the argument.
    return false;
}

bool isSuite(const QString &folder)
{
    // A suite is recognised only by its DAT subfolder. The empty check comes first because an
    // empty folder would make the path "/DAT", which tests the root's DAT.
    return !folder.isEmpty() && QFileInfo(folder + QStringLiteral("/DAT")).isDir();
}

// The password to add to a connection string that has none; false when
// standard input was asked for and gave no line.
bool connectionPassword(const Request &request, QString *password)
{
    // A string that already names pwd or password is used as given, with only a warning. *password
    // stays empty, so connect passes the string through unchanged.
    const QMap<QString, QString> pairs = db::parseConnectionString(request.connection);
    if (pairs.contains(QStringLiteral("pwd")) || pairs.contains(QStringLiteral("password"))) {
        say(QStringLiteral("警告: 命令列上的密碼其他使用者可在程序清單中看到, 請改用 PGPASSWORD "
                           "或 --password-stdin"));
        return true;
    }
    // Exactly one line is read. End of input before any line fails the run, while an empty line
    // gives an empty password, which adds nothing to the string.
    if (request.passwordStdin) {
        std::string line;
        if (!std::getline(std::cin, line))
            return false;
        *password = QString::fromStdString(line);
        // A carriage return left by a CR-LF line end is dropped so it does not become part of the
        // password.
        if (password->endsWith(u'\r'))
            password->chop(1);
        return true;
    }
    *password = qEnvironmentVariable(passwordVariable);
    return true;
}

// The main connection as the program opens it, or from the string given.
bool connect(const Request &request, ToolPlatform &platform)
{
    AppContext &c = app();
    // Without --connection, InitGCNT must both succeed and leave c.MainConnection set.
    if (request.connection.isEmpty()) {
        if (InitGCNT() && c.MainConnection)
            return true;
        say(QStringLiteral("無法以交付的連線開啟資料庫"));
        return false;
    }
    QString password;
    if (!connectionPassword(request, &password)) {
        say(QStringLiteral("標準輸入沒有密碼"));
        return false;
    }
    // c.GCNT keeps the full string, password included, which is why the failure message prints it
    // only through db::maskPassword.
    c.GCNT = password.isEmpty() ? request.connection
                                : completeConnectionString(request.connection, password);
    if (!ConnectADO(c.GCNT, c.MainConnection) || !c.MainConnection) {
        // A failing ConnectADO may already have shown a box through ToolPlatform, which printed
        // it. The generic line is added only when nothing was said, so one failure gives one
        // message.
        if (platform.said().isEmpty())
            say(QStringLiteral("連線失敗: ") + db::maskPassword(c.GCNT));
        return false;
    }
    // The dialect is set from the same string once the connection exists, before the session or
    // any report uses it.
    SetDBType(c.MainConnection.get(), c.GCNT);
    return true;
}

// Whether the handed-over user's group may print this program's reports, as
// the screen shows its print buttons only to them. The hand-over is read, not
// taken: it serves the program's next start. Once the program has taken it,
// the user this account last handed over to the same suite stands in.
bool mayPrint(const QString &folder, QString *why)
{
    // When ChkDevRun returns true, every check below is skipped.
    if (ChkDevRun())
        return true;
    SettingsStore &store = platform::current().settings();
    const QString sys = QStringLiteral("SYS");
    const QString id = QStringLiteral("ID");
    // A UserID under SYS/ID means the hand-over is still waiting, so its group and menu connection
    // are read from the same section.
    QString user = store.getSetting(sys, id, QStringLiteral("UserID"));
    std::optional<QString> group;
    QString menuConnection;
    if (!user.isEmpty()) {
        group = store.getSetting(sys, id, QStringLiteral("GrpID"));
        menuConnection = store.getSetting(sys, id, QStringLiteral("DAVERICNTSTR"));
    } else {
        // The last desktop choice's user is taken only when its folder is this suite. The paths
        // are compared canonically, so a relative path or a symbolic link to the same folder still
        // matches. In this branch group stays unset, and ReadRightFlags gets no group.
        const suite::DesktopChoice last = suite::desktopChoice(store);
        if (!last.folder.isEmpty() &&
            QFileInfo(last.folder).canonicalFilePath() == QFileInfo(folder).canonicalFilePath())
            user = last.user;
        menuConnection = suite::menuConnection(folder);
    }
    if (user.isEmpty()) {
        *why =
            QStringLiteral("沒有交付的使用者: 請先執行 qv310-suite handover %1 --user 使用者代號")
                .arg(folder);
        return false;
    }
    ConnectionPtr menu;
    // A connection of its own to the menu program's database, local to this function, is opened
    // only to read the rights.
    if (!ConnectADO(menuConnection, menu)) {
        *why =
            ZEDOZ(QStringLiteral("Connect_DAVERI_Fail")) + u' ' + db::maskPassword(menuConnection);
        return false;
    }
    RightFlags flags;
    // ReadRightFlags may fill *why itself; the generic text is used only when it left it empty.
    if (!ReadRightFlags(*menu, user, group, platform::programCode(), &flags, why)) {
        if (why->isEmpty())
            *why = QStringLiteral("無法讀取使用者 %1 的權限").arg(user);
        return false;
    }
    // RFlag "N" refuses outright. PFlag must be exactly "Y", so an empty or any other value also
    // refuses.
    if (flags.RFlag == QLatin1String("N")) {
        *why = LocalMsg(QStringLiteral("ErrorNoRunRight"));
        return false;
    }
    if (flags.PFlag != QLatin1String("Y")) {
        *why = QStringLiteral("使用者 %1 沒有列印本程式報表的權限").arg(user);
        return false;
    }
    return true;
}

// A connection given with its own login answers for itself; a hand-over is
// the menu program's user, held to that user's rights.
bool allowed(const Request &request, const QString &folder)
{
    QString refusal;
    // A given --connection skips mayPrint entirely, so such a run needs no hand-over at all.
    if (!request.connection.isEmpty() || mayPrint(folder, &refusal))
        return true;
    say(refusal);
    return false;
}

bool writeOutput(const Request &request, frmPrint &window, QString *error)
{
    switch (request.format) {
    case Format::Pdf:
        // A PDF is written by the print window's preview control, which holds the pages built by
        // the report.
        return window.vsp()->writePdf(request.output, error);
    case Format::Csv:
        return window.saveCsv(request.output, error);
    case Format::Xls: {
        // As the preview's button does: the site's sample workbook when the
        // program folder holds one.
        const QString sample = platform::programFolder() + QStringLiteral("/Report.xls");
        // Rows and columns come from the built preview window. The Save functions return only a
        // flag, so their reason is read from app().LastMsg.
        const QList<QStringList> rows = window.exportRows();
        const bool ok = QFile::exists(sample)
                            ? Save2SampleXLS(rows, window.exportColumns(), request.output, sample)
                            : Save2XLS(rows, window.exportColumns(), request.output);
        if (!ok)
            *error = app().LastMsg;
        return ok;
    }
    }
    // This is reached only for a Format value outside the three cases above.
    return false;
}

} // namespace

// The arguments are walked once. The two flags stand alone, and every other name must be in valued
// and takes the next argument. A repeated option overwrites the earlier value. For example,
// "--output a.csv --report stock" sets output, then report, and leaves the format to come from
// ".csv".
bool parseRequest(const QStringList &args, Request *request, QString *error)
{
    bool reportGiven = false;
    bool formatGiven = false;
    const QStringList valued{
        QStringLiteral("--report"), QStringLiteral("--output"),     QStringLiteral("--format"),
        QStringLiteral("--suite"),  QStringLiteral("--connection"), QStringLiteral("--type"),
        QStringLiteral("--store"),  QStringLiteral("--from"),       QStringLiteral("--to")};
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &name = args[i];
        if (name == QLatin1String("--in-stock")) {
            request->inStock = true;
            continue;
        }
        if (name == QLatin1String("--password-stdin")) {
            request->passwordStdin = true;
            continue;
        }
        // Anything that is neither a flag nor a valued option, including a bare word, is refused.
        if (!valued.contains(name)) {
            *error = QStringLiteral("不認識的參數 %1").arg(name);
            return false;
        }
        if (i + 1 >= args.size()) {
            *error = QStringLiteral("%1 後面少了值").arg(name);
            return false;
        }
        // The value is consumed whatever it looks like: "--output --in-stock" makes "--in-stock"
        // the output file.
        const QString value = args[++i];
        if (name == QLatin1String("--report")) {
            if (value == QLatin1String("stock"))
                request->report = Report::Stock;
            else if (value == QLatin1String("outstanding"))
                request->report = Report::Outstanding;
            else {
                *error = QStringLiteral("--report 只能是 stock 或 outstanding: %1").arg(value);
                return false;
            }
            reportGiven = true;
        } else if (name == QLatin1String("--format")) {
            // Format names are matched without regard to case, but --report values must be lower
            // case.
            const QString f = value.toLower();
            if (f == QLatin1String("pdf"))
                request->format = Format::Pdf;
            else if (f == QLatin1String("csv"))
                request->format = Format::Csv;
            else if (f == QLatin1String("xls"))
                request->format = Format::Xls;
            else {
                *error = QStringLiteral("--format 只能是 pdf、csv 或 xls: %1").arg(value);
                return false;
            }
            formatGiven = true;
        } else if (name == QLatin1String("--output")) {
            request->output = value;
        } else if (name == QLatin1String("--suite")) {
            request->suite = value;
        } else if (name == QLatin1String("--connection")) {
            request->connection = value;
        } else if (name == QLatin1String("--type")) {
            // Type and store are trimmed before they reach the query conditions; output, suite and
            // connection are kept as typed.
            request->type = value.trimmed();
        } else if (name == QLatin1String("--store")) {
            request->store = value.trimmed();
        } else {
            // Only --from and --to are left at this point.
            QDate *day = name == QLatin1String("--from") ? &request->from : &request->to;
            if (!readDay(value, day)) {
                *error = QStringLiteral("%1 的日期不正確 (YYYY/MM/DD 或 YYYY-MM-DD): %2")
                             .arg(name, value);
                return false;
            }
        }
    }
    // --report is required even though Request has a default report, while --format may be left
    // out.
    if (!reportGiven) {
        *error = QStringLiteral("請以 --report stock 或 --report outstanding 指定報表");
        return false;
    }
    if (request->output.isEmpty()) {
        *error = QStringLiteral("請以 --output 指定輸出檔");
        return false;
    }
    if (!formatGiven) {
        // The suffix is compared without regard to case: "Out.PDF" gives Pdf, while "out" or
        // "out.txt" is refused.
        const QString suffix = QFileInfo(request->output).suffix().toLower();
        if (suffix == QLatin1String("csv"))
            request->format = Format::Csv;
        else if (suffix == QLatin1String("xls"))
            request->format = Format::Xls;
        else if (suffix == QLatin1String("pdf"))
            request->format = Format::Pdf;
        else {
            *error = QStringLiteral("無法由檔名 %1 判斷格式, 請加 --format").arg(request->output);
            return false;
        }
    }
    // The order is checked only when both days are given; equal days pass.
    if (request->from.isValid() && request->to.isValid() && request->from > request->to) {
        *error = QStringLiteral("--from 晚於 --to");
        return false;
    }
    return true;
}

platform::MsgAnswer ToolPlatform::messageBox(const QString &text, platform::MsgIcon,
                                             platform::MsgButtons buttons, const QString &)
{
    // Recording the text lets connect and run tell whether a reason was already printed.
    m_said << text;
    say(text);
    // Nobody answers: whatever would confirm something is refused.
    switch (buttons) {
    case platform::MsgButtons::OK:
        return platform::MsgAnswer::OK;
    case platform::MsgButtons::YesNo:
    case platform::MsgButtons::YesNoDefaultNo:
        return platform::MsgAnswer::No;
    default:
        return platform::MsgAnswer::Cancel;
    }
}

int ToolPlatform::execDialog(QDialog &)
{
    // The message window is the one dialog a report's failure may open.
    const QString text = app().LastMsg;
    // The dialog is never shown or read. Only app().LastMsg is printed, and it is skipped when a
    // box already printed the same text.
    if (!text.isEmpty() && !m_said.contains(text)) {
        m_said << text;
        say(text);
    }
    return QDialog::Rejected;
}

QString suiteFolder(const QString &asked)
{
    // The first non-empty source decides. A folder that is named but is not a suite gives an empty
    // result instead of falling through to the next source.
    if (!asked.isEmpty())
        return isSuite(asked) ? QDir(asked).absolutePath() : QString();
    const QString named = qEnvironmentVariable("QV310_SUITE");
    if (!named.isEmpty())
        return isSuite(named) ? QDir(named).absolutePath() : QString();
    // The last desktop choice is read from the settings store at its default root; no platform is
    // installed yet at this point.
    FileSettingsStore store(FileSettingsStore::defaultRootFolder());
    const QString last = suite::desktopChoice(store).folder;
    return isSuite(last) ? QDir(last).absolutePath() : QString();
}

int run(const Request &request)
{
    const QString folder = suiteFolder(request.suite);
    if (folder.isEmpty()) {
        // The message names the folder that was tried: --suite when given, else QV310_SUITE. With
        // neither set, it suggests a hand-over.
        say(request.suite.isEmpty() && qEnvironmentVariableIsEmpty("QV310_SUITE")
                ? QStringLiteral("找不到套件資料夾: 請以 --suite 指定, 或先執行 qv310-suite "
                                 "handover")
                : QStringLiteral("%1 不是套件資料夾 (沒有 DAT)")
                      .arg(request.suite.isEmpty() ? qEnvironmentVariable("QV310_SUITE")
                                                   : request.suite));
        return 1;
    }
    // The output's folder as the caller meant it, before the program's folder
    // becomes the current one.
    Request asked = request;
    asked.output = QFileInfo(request.output).absoluteFilePath();

    // The program path points into the suite's EXE folder, so programFolder resolves there.
    // install makes tool the current platform until nullptr is installed at the end.
    ToolPlatform tool(folder + QStringLiteral("/EXE/QV310"));
    platform::install(&tool);
    dialogs::setProgramFont();
    InitGlobal(QStringLiteral("ZAROVUZ.INI"));
    // The message database is loaded only when ZEDOZ.MDB exists in the program folder.
    if (QFile::exists(platform::programFolder() + QStringLiteral("/ZEDOZ.MDB")))
        InitMsgDB();

    // The exit code stays 1 unless the output file is written.
    int code = 1;
    // The && means allowed runs only after connect has succeeded.
    if (connect(asked, tool) && allowed(asked, folder)) {
        IssueSession session;
        const IssueSession::Opening opening = session.open();
        if (!opening.opened) {
            say(QStringLiteral("無法開啟票券資料庫: ") + opening.error.description);
        } else {
            QueryConditions conditions;
            conditions.TKType = asked.type;
            conditions.StoreID = asked.store;
            // Days are passed on in the slash form whatever form was typed; an unset day leaves
            // that bound empty.
            if (asked.from.isValid())
                conditions.TKDateB = asked.from.toString(QStringLiteral("yyyy/MM/dd"));
            if (asked.to.isValid())
                conditions.TKDateE = asked.to.toString(QStringLiteral("yyyy/MM/dd"));
            conditions.hasStock = asked.inStock;
            // The same where clause and stock flag are handed to the session, so the stock batch
            // list below is built from these conditions.
            const IssueSession::ListConditions list{buildQueryWhere(conditions),
                                                    conditions.hasStock};
            session.setConditions(list);

            frmPrint window;
            bool built = false;
            ErrInfo error;
            if (asked.report == Report::Stock) {
                // The list loaded as the screen loads it, so the cells read
                // the same.
                FlexGrid grid;
                // No batch at all is an empty report; a failed list has said why.
                if (LoadFG(&grid, session.listSQL(list)) || tool.said().isEmpty()) {
                    // Building also goes ahead when LoadFG failed without showing any box; the
                    // report is then built from whatever the grid holds.
                    const stockreport::StockRunResult result = ticketreports::buildStockReport(
                        window, session, ticketreports::listBatches(grid));
                    built = result.ok;
                    error = result.error;
                }
            } else {
                const outstandingreport::OutstandingRunResult result =
                    ticketreports::buildOutstandingReport(window, session,
                                                          platform::current().now().date());
                built = result.ok;
                error = result.error;
            }
            QString writeError;
            if (!built) {
                // When there is no description, the fallback line is printed only if no box
                // already explained the failure.
                if (!error.description.isEmpty())
                    say(QStringLiteral("無法產生報表: ") + error.description);
                else if (tool.said().isEmpty())
                    say(QStringLiteral("無法產生報表"));
            } else if (!writeOutput(asked, window, &writeError)) {
                // The absolute output path is named, so the message shows where the write was
                // tried.
                say(exportFailedText(asked.output, writeError));
            } else {
                code = 0;
            }
        }
    }
    // An exit code recorded through endProcess replaces success; a run that already failed keeps
    // 1.
    if (code == 0 && tool.requestedExit() != 0)
        code = tool.requestedExit();
    // The application context is released while tool is still the installed platform, and the
    // platform is uninstalled only after that.
    releaseAppContext();
    platform::install(nullptr);
    return code;
}

} // namespace reporttool
