// main: workstations doing the issue screen's work at once on a generated large suite, as
// processes of their own, then the tables checked against what they did.
//   bench_load [--seconds 120] [--processes 8] [--scale 1]
//              [--kinds sqlite,postgresql,pgbouncer[:PROCESSES]...]
// PostgreSQL runs on the server QV310_TEST_PG names (scripts/test's form); the
// kind pgbouncer creates its database there and has the workers connect
// through the pooler QV310_TEST_PG_POOLER names. A kind may carry its own
// number of processes ("postgresql:40,pgbouncer:200"); when both PostgreSQL
// kinds run, the pooler's throughput is compared with the direct one's.
// Each worker runs the screen's routines (the list with totals, addBatch,
// updateBatch, deleteBatch, the look-up, the usage detail, the stock report of
// a few batches) in a loop and prints one line per action; the parent adds
// them up and compares TK_C and the action log with them.
#include "base/appcontext.h"
#include "benchcommon.h"
#include "db/connection.h"
#include "generator.h"
#include "scriptedplatform.h"
#include "testdb.h"
#include "tickets/batchentry.h"
#include "tickets/batchsaving.h"
#include "tickets/batchservice.h"
#include "tickets/queryconditions.h"
#include "tickets/stockreportrun.h"
#include "tickets/ticketlookup.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Every batch the workers add carries this type, so the parent can tell those batches apart from
// generated ones in TK_C and in the action log.
const QString loadType = QStringLiteral("LD");
// Ranges the workers draw from; few enough that adds meet in them and some
// are refused for overlapping.
constexpr int rangeCount = 600;

// Returns the argument after the first occurrence of `name`, or `fallback` when `name` is absent
// or is the last argument. For example, "--seconds 30" gives "30", while a trailing "--seconds"
// gives the fallback.
QString arg(const QStringList &args, const QString &name, const QString &fallback)
{
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
}

// Each line is flushed at once, so whatever a worker has printed reaches the parent's pipe even if
// the worker ends early.
void out(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// One workstation: prints "add RNO CSNO MS", "refused RULE", "rewrite RNO",
// "delete RNO CSNO", "list ROWS", "lookup", "usage", "stock LINES",
// "error TEXT" per action and "done" at the end.
int worker(const QString &connectionString, int id, int seconds)
{
    // The scripted platform lives for the whole worker. Its `boxes` list collects the message
    // boxes the routines raise, and it is checked after each action.
    ScriptedPlatform platform;
    // Exit code 3 with no "done" line makes the parent count this worker as unfinished.
    if (!ConnectADO(connectionString, app().MainConnection)) {
        out(QStringLiteral("error cannot connect"));
        return 3;
    }
    SetDBType();
    db::Connection &conn = *app().MainConnection;
    app().UserID = QStringLiteral("ADMIN");
    app().LoginWS = QStringLiteral("LOAD-%1").arg(id);
    // Seeding with 1000 + id gives each worker its own sequence of actions, and the same id
    // repeats the same sequence.
    QRandomGenerator random(quint32(1000 + id));
    // `mine` holds the batches this worker added and has not deleted. Rewrites and deletes pick
    // only from it, so a worker never changes another worker's batches or the generated ones.
    QList<TKCRecord> mine;
    QueryConditions conditions;
    conditions.TKType = loadType;
    // The condition is built once and filters on the load type alone, so every list and total
    // covers only the load's batches.
    const QString where = buildQueryWhere(conditions);
    // A few generated batches for the stock report and the look-up.
    QList<stockreport::StockBatch> reportBatches;
    {
        QSqlQuery q;
        if (conn.select(QStringLiteral("SELECT CSNO, TKType, TKNoB, TKNoE, TKCount FROM TK_C "
                                       "WHERE TKType <> 'LD' ORDER BY RNo LIMIT 200"),
                        q)) {
            while (q.next()) {
                stockreport::StockBatch b;
                b.csno = q.value(0).toString();
                b.tkType = q.value(1).toString();
                b.tkNoB = q.value(2).toString();
                b.tkNoE = q.value(3).toString();
                b.tkCount = q.value(4).toString();
                reportBatches << b;
            }
        }
    }
    // The deadline counts from here, after connecting and reading the report batches.
    const QDeadlineTimer deadline(qint64(seconds) * 1000);
    while (!deadline.hasExpired()) {
        // The roll picks the action: 0–29 add, 30–49 list, 50–59 rewrite, 60–74 delete, 75–89
        // look-up, 90–94 usage, 95–99 stock report. Rolls of 50–74 also add when `mine` is empty,
        // because rewrite and delete index into it.
        const int roll = int(random.bounded(100));
        // The number of message boxes before the action is compared with the number after it.
        const qsizetype boxes = platform.boxes.size();
        ErrInfo err;
        if (roll < 30 || (roll >= 50 && roll < 75 && mine.isEmpty())) {
            // `k` picks one of rangeCount ranges of ten numbers: k = 0 gives LD000001 to LD000010,
            // and k = 599 gives LD005991 to LD006000. When two workers draw the same `k`, the
            // later add overlaps the earlier one and can be refused.
            const int k = int(random.bounded(rangeCount));
            TKCRecord r;
            r.TKType = loadType;
            r.TKDscp = QStringLiteral("負載測試");
            r.TKNoB = QStringLiteral("LD%1").arg(k * 10 + 1, 6, 10, QLatin1Char('0'));
            r.TKNoE = QStringLiteral("LD%1").arg(k * 10 + 10, 6, 10, QLatin1Char('0'));
            r.TKDate =
                QStringLiteral("2026/01/%1").arg(1 + random.bounded(28), 2, 10, QLatin1Char('0'));
            r.TKValidDate = QStringLiteral("2026/12/31");
            r.StoreID = QStringLiteral("A01");
            r.Remark = app().LoginWS;
            QElapsedTimer took;
            took.start();
            // The RNo and CSNO printed on success are read back from `r` after this call.
            const SaveResult result = addBatch(conn, r, 5);
            // The add's wall time goes into the parent's 50th and 99th percentiles.
            const double ms = double(took.nsecsElapsed()) / 1e6;
            if (result.saved()) {
                mine << r;
                out(QStringLiteral("add %1 %2 %3").arg(r.RNo).arg(r.CSNO).arg(ms, 0, 'f', 2));
            } else if (result.outcome == SaveOutcome::Refused) {
                out(QStringLiteral("refused %1").arg(result.check.rule));
            } else {
                // Each error text is passed through `simplified()`, which removes its newlines;
                // this keeps the report on one line for the parent, which splits output at
                // newlines.
                out(QStringLiteral("error add %1 %2 %3")
                        .arg(int(result.outcome))
                        .arg(app().LastMsg, result.error.description.simplified().left(300)));
            }
        } else if (roll < 50) {
            QSqlQuery q;
            BatchTotals totals;
            int rows = 0;
            // The list's rows are counted, then `q` is reset to release the first statement before
            // the totals run on the same connection.
            if (conn.select(batchListSQL(conn, where, false), q, &err)) {
                while (q.next())
                    ++rows;
                q = QSqlQuery();
                if (readBatchTotals(conn, where, false, totals, &err))
                    out(QStringLiteral("list %1").arg(rows));
                else
                    out(QStringLiteral("error totals ") + err.description.simplified());
            } else {
                out(QStringLiteral("error list ") + err.description.simplified());
            }
        } else if (roll < 60) {
            // Only the remark is changed, with a random suffix; a rewrite is reported only when
            // the save succeeds.
            TKCRecord &r = mine[random.bounded(int(mine.size()))];
            r.Remark = QStringLiteral("%1 改 %2").arg(app().LoginWS).arg(random.bounded(1000));
            const SaveResult result = updateBatch(conn, r, 5);
            if (result.saved())
                out(QStringLiteral("rewrite %1").arg(r.RNo));
            else
                out(QStringLiteral("error rewrite %1 %2 %3")
                        .arg(r.RNo)
                        .arg(int(result.outcome))
                        .arg(result.error.description.simplified().left(300)));
        } else if (roll < 75) {
            // The batch leaves `mine` before the delete is tried, so a failed delete is never
            // retried. The parent keeps it as live, which matches the row that stays in the table.
            const TKCRecord r = mine.takeAt(random.bounded(int(mine.size())));
            const DeleteResult deleted = deleteBatch(conn, QString::number(r.RNo));
            if (deleted.deleted)
                out(QStringLiteral("delete %1 %2").arg(r.RNo).arg(r.CSNO));
            else
                out(QStringLiteral("error delete %1 %2")
                        .arg(r.RNo)
                        .arg(deleted.error.description.simplified().left(300)));
        } else if (roll < 90) {
            // Half the time a number of the load's own ranges, else one of a
            // generated batch.
            QString number = QStringLiteral("LD%1").arg(random.bounded(rangeCount * 10) + 1, 6, 10,
                                                        QLatin1Char('0'));
            // Odd rolls take a generated batch's first number instead. The load number ranges over
            // 1 to rangeCount × 10, the same span the add ranges cover.
            if (roll % 2 && !reportBatches.isEmpty())
                number = reportBatches[random.bounded(int(reportBatches.size()))].tkNoB;
            TicketLookup found;
            // Only whether the look-up succeeds is recorded; what it found is not checked.
            if (lookupTicket(conn, number, QString(), QDate(2026, 6, 1), found, &err))
                out(QStringLiteral("lookup"));
            else
                out(QStringLiteral("error lookup ") + err.description.simplified());
        } else if (roll < 95 || reportBatches.isEmpty()) {
            // With no generated batches, an empty batch is used, so this branch also takes every
            // roll of 95–99.
            const stockreport::StockBatch b =
                reportBatches.isEmpty() ? stockreport::StockBatch{}
                                        : reportBatches[random.bounded(int(reportBatches.size()))];
            QSqlQuery q;
            if (conn.select(usageDetailSQL(b.csno, b.tkNoB, b.tkNoE, b.tkType), q, &err)) {
                // The rows are read to the end so the fetch cost counts; their values are not
                // used.
                while (q.next()) {
                }
                out(QStringLiteral("usage"));
            } else {
                out(QStringLiteral("error usage ") + err.description.simplified());
            }
        } else {
            QList<stockreport::StockBatch> some;
            // Three consecutive batches are taken from a random start, wrapping with the modulo;
            // with a single generated batch, that batch is used three times.
            const int first = int(random.bounded(int(reportBatches.size())));
            for (int i = 0; i < 3; ++i)
                some << reportBatches[(first + i) % reportBatches.size()];
            int lines = 0;
            const stockreport::StockRunResult report = stockreport::runStockReport(
                conn, some, 5, [&lines](const stockreport::StockLine &) { ++lines; });
            if (report.ok)
                out(QStringLiteral("stock %1").arg(lines));
            else
                out(QStringLiteral("error stock ") + report.error.description.simplified());
        }
        // Any message box raised during the action is reported as an error, with the text of the
        // last box.
        if (platform.boxes.size() != boxes)
            out(QStringLiteral("error box ") + platform.boxes.last().text.simplified().left(300));
    }
    // "done" must be the last line; the parent treats a missing "done" as an unfinished worker.
    out(QStringLiteral("done"));
    return 0;
}

// Sums all workers' lines. `live` is the set of batches added and not deleted, which is checked
// against the table at the end.
struct Tally
{
    qint64 actions = 0, adds = 0, refused = 0, rewrites = 0, deletes = 0, lists = 0, lookups = 0,
           usages = 0, reports = 0;
    QStringList errors;
    QMap<qint64, QString> live; // RNo -> CSNO: added and not deleted
    QStringList addedNumbers, deletedNumbers;
    QList<double> addMs;
};

// Returns the first column of the first row as an integer, or −1 when the select fails or returns
// no row.
qint64 scalar(db::Connection &conn, const QString &sql)
{
    QSqlQuery q;
    return conn.select(sql, q) && q.next() ? q.value(0).toLongLong() : -1;
}

// Takes the nearest rank from a sorted copy, at index p × (n − 1) rounded. For 200 values and p =
// 0.99, 197.01 + 0.5 truncates to 197. An empty list gives 0.
double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[qMin(values.size() - 1, qsizetype(p * double(values.size() - 1) + 0.5))];
}

// The same connection string on another server ("Server=..;Port=..").
QString onServer(const QString &connectionString, const QString &server)
{
    // Server and port come from the target; user, password (quoted again) and database come from
    // the original. Any other keys of the original are dropped.
    const auto target = db::parseConnectionString(server);
    const auto parts = db::parseConnectionString(connectionString);
    return QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Uid=%3;Pwd=%4;"
                          "Database=%5;")
        .arg(target.value(QStringLiteral("server")), target.value(QStringLiteral("port")),
             parts.value(QStringLiteral("uid")),
             db::quoteConnectionValue(QString(), parts.value(QStringLiteral("pwd"))),
             parts.value(QStringLiteral("database")));
}

// Actions a second, or a negative number when the run failed.
double runKind(const QString &kind, int seconds, int processes, double scale)
{
    ScriptedPlatform platform;
    // For pgbouncer, the database is still created and filled directly on PostgreSQL; only the
    // workers' connections go through the pooler.
    const bool pooled = kind == QLatin1String("pgbouncer");
    const QString pooler = qEnvironmentVariable("QV310_TEST_PG_POOLER");
    if (pooled && pooler.isEmpty()) {
        std::fprintf(stderr, "pgbouncer: QV310_TEST_PG_POOLER names no pooler (bench/load/run "
                             "--chain starts one)\n");
        return -1;
    }
    TestDatabase database(pooled ? QStringLiteral("postgresql") : kind,
                          {QStringLiteral("system"), QStringLiteral("tickets")});
    if (!database.isValid()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(kind), qPrintable(database.error()));
        return -1;
    }
    // The timer measures only the data generation, which is printed in seconds.
    QElapsedTimer timer;
    timer.start();
    {
        ErrInfo err;
        // This connection lives only inside the block, so it is released before connectMain and
        // before the workers start.
        ConnectionPtr conn = db::Connection::open(database.connectionString(), 9, 0, &err);
        const generator::Options data = bench::generatorOptions(scale);
        generator::Result generated;
        QString error;
        if (!conn || !generator::generate(*conn, data, &generated, &error)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(kind), qPrintable(error));
            return -1;
        }
        std::printf("%s: generated %lld batches, %lld tickets in %.0f s\n", qPrintable(kind),
                    static_cast<long long>(generated.batches),
                    static_cast<long long>(generated.tickets), timer.elapsed() / 1000.0);
    }
    if (!database.connectMain())
        return -1;
    db::Connection &conn = *app().MainConnection;
    // The workstations issue a type of their own, which the code list must know.
    if (scalar(conn, QStringLiteral("SELECT count(*) FROM xxCODE WHERE CodeType = 'TKType' "
                                    "AND Code = 'LD'")) == 0 &&
        !conn.execute(QStringLiteral("INSERT INTO xxCODE (CodeType, Code, Dscp, Remark) "
                                     "VALUES ('TKType', 'LD', '負載券', '')"))) {
        std::fprintf(stderr, "%s: cannot add the load type to the code list\n", qPrintable(kind));
        return -1;
    }
    // Counted after generation and before any worker runs; `othersKept` compares the table's
    // growth with the load batches left.
    const qint64 batchesBefore = scalar(conn, QStringLiteral("SELECT count(*) FROM TK_C"));
    const QString workerConnection =
        pooled ? onServer(database.connectionString(), pooler) : database.connectionString();

    QList<QProcess *> workers;
    // All workers start together. Each one re-runs this executable with --worker, the connection
    // string, its index as id, and the length of the run.
    for (int i = 0; i < processes; ++i) {
        auto *p = new QProcess;
        // Forwarded stderr appears on the parent's terminal, while stdout is captured and parsed.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--worker"), workerConnection, QString::number(i),
                  QString::number(seconds)});
        workers << p;
    }
    Tally t;
    for (QProcess *p : std::as_const(workers)) {
        // Each worker gets at least 600 s, or five times the run length if that is longer (300 s
        // gives 1500 s). A worker still running after that lacks "done" and is counted as
        // unfinished.
        p->waitForFinished(qMax(600, seconds * 5) * 1000);
        const QStringList lines =
            QString::fromUtf8(p->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        // `value` gives an empty string when there are no lines, so a worker that printed nothing
        // also counts as unfinished.
        if (lines.value(lines.size() - 1) != QLatin1String("done") || p->exitCode() != 0)
            t.errors << QStringLiteral("a worker did not finish (exit %1)").arg(p->exitCode());
        // The first word of each line picks its counter. `actions` counts every line except "done"
        // and "error", so refused adds are included.
        for (const QString &line : lines) {
            const QStringList f = line.split(u' ');
            const QString &what = f[0];
            if (what != QLatin1String("done") && what != QLatin1String("error"))
                ++t.actions;
            if (what == QLatin1String("add")) {
                ++t.adds;
                // A worker deletes only batches it added itself, so each delete line comes after
                // its own add line in the same output.
                t.live.insert(f.value(1).toLongLong(), f.value(2));
                t.addedNumbers << f.value(2);
                t.addMs << f.value(3).toDouble();
            } else if (what == QLatin1String("delete")) {
                ++t.deletes;
                t.live.remove(f.value(1).toLongLong());
                t.deletedNumbers << f.value(2);
            } else if (what == QLatin1String("refused")) {
                ++t.refused;
            } else if (what == QLatin1String("rewrite")) {
                ++t.rewrites;
            } else if (what == QLatin1String("list")) {
                ++t.lists;
            } else if (what == QLatin1String("lookup")) {
                ++t.lookups;
            } else if (what == QLatin1String("usage")) {
                ++t.usages;
            } else if (what == QLatin1String("stock")) {
                ++t.reports;
            } else if (what == QLatin1String("error")) {
                t.errors << line;
            }
        }
    }
    // The QProcess objects are freed only after every worker's output has been read.
    qDeleteAll(workers);

    // The table against the workers' own account of what they did.
    QMap<qint64, QString> stored;
    QSqlQuery q;
    // `stored` holds every load batch in TK_C. The table matches only if its RNo-to-CSNO pairs
    // equal `live` exactly.
    conn.select(QStringLiteral("SELECT RNo, CSNO FROM TK_C WHERE TKType = 'LD'"), q);
    while (q.next())
        stored.insert(q.value(0).toLongLong(), q.value(1).toString());
    // The query is reset so its statement is released before the next selects run.
    q = QSqlQuery();
    const bool tableMatches = stored == t.live;
    const qint64 batchesAfter = scalar(conn, QStringLiteral("SELECT count(*) FROM TK_C"));
    // This counts pairs of load batches whose ranges intersect; `a.RNo < b.RNo` counts each pair
    // once. The comparison is done only for numbers of equal length, where string order follows
    // numeric order.
    const qint64 overlaps = scalar(
        conn, QStringLiteral("SELECT count(*) FROM TK_C a JOIN TK_C b ON a.TKType = b.TKType "
                             "AND a.RNo < b.RNo AND length(a.TKNoB) = length(b.TKNoB) AND "
                             "a.TKNoB <= b.TKNoE AND b.TKNoB <= a.TKNoE WHERE a.TKType = 'LD'"));
    // Counts batch numbers held by more than one row anywhere in TK_C.
    const qint64 twice = scalar(conn, QStringLiteral("SELECT count(*) FROM (SELECT CSNO FROM TK_C "
                                                     "GROUP BY CSNO HAVING count(*) > 1) d"));
    // Every action-log row of the load, each the one its action wrote.
    const auto logged = [&conn](const QString &action) {
        QStringList messages;
        QSqlQuery rows;
        conn.select(QStringLiteral("SELECT LogMsg FROM xxAPLOG WHERE ActionID = ? AND LogMsg "
                                   "LIKE '% 券別:LD'"),
                    {action}, rows);
        while (rows.next())
            messages << rows.value(0).toString();
        messages.sort();
        return messages;
    };
    // Builds one expected message per reported CSNO. Duplicates are kept, so each add and each
    // delete must have exactly one log row.
    const auto expected = [](QStringList numbers) {
        QStringList messages;
        for (const QString &csno : std::as_const(numbers))
            messages << batchLogMessage(csno, loadType);
        messages.sort();
        return messages;
    };
    const bool logMatches = logged(addLogAction) == expected(t.addedNumbers) &&
                            logged(deleteLogAction) == expected(t.deletedNumbers);
    // The table's growth must equal the load batches left, which means the count of other batches
    // is unchanged.
    const bool othersKept = batchesAfter - batchesBefore == stored.size();

    // The rate divides by the requested seconds, not by the measured time.
    const double perSecond = double(t.actions) / seconds;
    std::printf("%s: %d processes, %d s: %lld actions (%.1f a second): %lld adds, %lld refused "
                "by the overlap rule, %lld rewrites, %lld deletes, %lld lists with totals, %lld "
                "look-ups, %lld usage details, %lld stock reports\n",
                qPrintable(kind), processes, seconds, static_cast<long long>(t.actions), perSecond,
                static_cast<long long>(t.adds), static_cast<long long>(t.refused),
                static_cast<long long>(t.rewrites), static_cast<long long>(t.deletes),
                static_cast<long long>(t.lists), static_cast<long long>(t.lookups),
                static_cast<long long>(t.usages), static_cast<long long>(t.reports));
    std::printf("%s: add took %.1f ms (50th percentile), %.1f ms (99th)\n", qPrintable(kind),
                percentile(t.addMs, 0.50), percentile(t.addMs, 0.99));
    std::printf("%s: errors %lld; TK_C matches the workers' log: %s (%lld batches left); "
                "overlapping LD batches: %lld; batch numbers twice: %lld; action log rows "
                "match: %s; generated batches untouched: %s\n",
                qPrintable(kind), static_cast<long long>(t.errors.size()),
                tableMatches ? "yes" : "NO", static_cast<long long>(stored.size()),
                static_cast<long long>(overlaps), static_cast<long long>(twice),
                logMatches ? "yes" : "NO", othersKept ? "yes" : "NO");
    // At most 20 errors are listed; their full count is printed above.
    for (const QString &e : std::as_const(t.errors).mid(0, 20))
        std::printf("  %s\n", qPrintable(e));
    std::fflush(stdout);
    // Any error, mismatch, overlap or repeated batch number makes the rate −1, which main treats
    // as a failed kind.
    const bool ok = t.errors.isEmpty() && tableMatches && logMatches && othersKept &&
                    overlaps == 0 && twice == 0;
    return ok ? perSecond : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // In worker mode, arguments 2 to 4 are the connection string, the id and the seconds.
    if (args.value(1) == QLatin1String("--worker"))
        return worker(args.value(2), args.value(3).toInt(), args.value(4).toInt());
    const int seconds = arg(args, QStringLiteral("--seconds"), QStringLiteral("120")).toInt();
    const int processes = arg(args, QStringLiteral("--processes"), QStringLiteral("8")).toInt();
    const double scale = arg(args, QStringLiteral("--scale"), QStringLiteral("1")).toDouble();
    // The default runs sqlite and postgresql; pgbouncer runs only when it is listed.
    const QStringList kinds =
        arg(args, QStringLiteral("--kinds"), QStringLiteral("sqlite,postgresql")).split(u',');
    bool ok = true;
    QMap<QString, double> rates;
    for (const QString &entry : kinds) {
        const QString kind = entry.section(u':', 0, 0);
        // "pgbouncer:200" runs 200 processes; an entry with no colon uses --processes. qMax keeps
        // at least one second and one process, so "kind:" with no number runs one.
        const int n = entry.contains(u':') ? entry.section(u':', 1).toInt() : processes;
        const double rate = runKind(kind, qMax(1, seconds), qMax(1, n), scale);
        ok = rate >= 0 && ok;
        // A kind listed twice keeps only its last rate.
        rates.insert(kind, rate);
    }
    // The comparison runs only when both kinds succeeded; a failed kind has −1 and a kind that was
    // not run has 0.
    if (rates.value(QStringLiteral("postgresql")) > 0 &&
        rates.value(QStringLiteral("pgbouncer")) > 0) {
        // The ratio is direct over pooled: 300 against 250 actions a second gives 1.20 and passes,
        // while 400 against 250 gives 1.60 and fails.
        const double ratio =
            rates.value(QStringLiteral("postgresql")) / rates.value(QStringLiteral("pgbouncer"));
        const bool within = ratio <= 1.5;
        std::printf("direct %.1f actions a second, through the pooler %.1f: the direct run is "
                    "%.2fx the pooled one (at most 1.5x wanted): %s\n",
                    rates.value(QStringLiteral("postgresql")),
                    rates.value(QStringLiteral("pgbouncer")), ratio, within ? "yes" : "NO");
        ok = within && ok;
    }
    // Exits with 1 if any kind failed or the pooled run fell more than 1.5x behind the direct one.
    return ok ? 0 : 1;
}
