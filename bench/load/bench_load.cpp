// main: workstations adding, listing and deleting issue batches at once on a generated large
// suite, as processes of their own, then the table checked against what they did.
//   bench_load [--seconds 120] [--processes 8] [--scale 1] [--kinds sqlite,postgresql]
// PostgreSQL runs on the server QV310_TEST_PG names (scripts/test's form).
// Each worker runs the screen's routines (addBatch, deleteBatch, the list and
// totals statements) in a loop and prints one line per action; the parent
// adds them up and compares TK_C and the action log with them.
#include "base/appcontext.h"
#include "db/connection.h"
#include "generator.h"
#include "scriptedplatform.h"
#include "testdb.h"
#include "tickets/batchsaving.h"
#include "tickets/batchservice.h"
#include "tickets/queryconditions.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>

#include <cstdio>
#include <memory>

namespace {

const QString loadType = QStringLiteral("LD");
// Ranges the workers draw from; few enough that adds meet in them and some
// are refused for overlapping.
constexpr int rangeCount = 600;

QString arg(const QStringList &args, const QString &name, const QString &fallback)
{
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
}

void out(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// One workstation: prints "add RNO CSNO", "refused RULE", "delete RNO",
// "list ROWS", "error TEXT" per action and "done" at the end.
int worker(const QString &connectionString, int id, int seconds)
{
    ScriptedPlatform platform;
    if (!ConnectADO(connectionString, app().MainConnection)) {
        out(QStringLiteral("error cannot connect"));
        return 3;
    }
    SetDBType();
    app().UserID = QStringLiteral("ADMIN");
    app().LoginWS = QStringLiteral("LOAD-%1").arg(id);
    QRandomGenerator random(quint32(1000 + id));
    QList<qint64> mine;
    QueryConditions conditions;
    conditions.TKType = loadType;
    const QString where = buildQueryWhere(conditions);
    const QDeadlineTimer deadline(qint64(seconds) * 1000);
    while (!deadline.hasExpired()) {
        const int roll = int(random.bounded(100));
        const qsizetype boxes = platform.boxes.size();
        if (roll < 45 || (roll >= 80 && mine.isEmpty())) {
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
            const SaveResult result = addBatch(*app().MainConnection, r, 5);
            if (result.saved()) {
                mine << r.RNo;
                out(QStringLiteral("add %1 %2").arg(r.RNo).arg(r.CSNO));
            } else if (result.outcome == SaveOutcome::Refused) {
                out(QStringLiteral("refused %1").arg(result.check.rule));
            } else {
                out(QStringLiteral("error add %1 %2 %3")
                        .arg(int(result.outcome))
                        .arg(app().LastMsg, result.error.description.simplified().left(300)));
            }
        } else if (roll < 80) {
            QSqlQuery q;
            BatchTotals totals;
            ErrInfo err;
            int rows = 0;
            if (app().MainConnection->select(batchListSQL(*app().MainConnection, where, false), q,
                                             &err)) {
                while (q.next())
                    ++rows;
                q = QSqlQuery();
                if (readBatchTotals(*app().MainConnection, where, false, totals, &err))
                    out(QStringLiteral("list %1").arg(rows));
                else
                    out(QStringLiteral("error totals ") + err.description);
            } else {
                out(QStringLiteral("error list ") + err.description);
            }
        } else {
            const qint64 rno = mine.takeAt(random.bounded(int(mine.size())));
            const DeleteResult deleted = deleteBatch(*app().MainConnection, QString::number(rno));
            if (deleted.deleted)
                out(QStringLiteral("delete %1").arg(rno));
            else
                out(QStringLiteral("error delete %1 %2")
                        .arg(rno)
                        .arg(deleted.error.description.simplified().left(300)));
        }
        if (platform.boxes.size() != boxes)
            out(QStringLiteral("error box ") + platform.boxes.last().text.simplified().left(300));
    }
    out(QStringLiteral("done"));
    return 0;
}

struct Tally
{
    qint64 adds = 0, refused = 0, deletes = 0, lists = 0;
    QStringList errors;
    QMap<qint64, QString> live; // RNo -> CSNO: added and not deleted
    QSet<qint64> deleted;
};

qint64 scalar(db::Connection &conn, const QString &sql)
{
    QSqlQuery q;
    return conn.select(sql, q) && q.next() ? q.value(0).toLongLong() : -1;
}

bool runKind(const QString &kind, int seconds, int processes, double scale)
{
    ScriptedPlatform platform;
    TestDatabase database(kind, {QStringLiteral("system"), QStringLiteral("tickets")});
    if (!database.isValid()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(kind), qPrintable(database.error()));
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    {
        ErrInfo err;
        ConnectionPtr conn = db::Connection::open(database.connectionString(), 9, 0, &err);
        generator::Options data;
        data.scale.batches = qMax(1, int(data.scale.batches * scale));
        data.scale.sales = qMax(1, int(data.scale.sales * scale));
        data.scale.tickets = qMax(qint64(1), qint64(double(data.scale.tickets) * scale));
        data.replace = true;
        generator::Result generated;
        QString error;
        if (!conn || !generator::generate(*conn, data, &generated, &error)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(kind), qPrintable(error));
            return false;
        }
        std::printf("%s: generated %lld batches, %lld tickets in %.0f s\n", qPrintable(kind),
                    static_cast<long long>(generated.batches),
                    static_cast<long long>(generated.tickets), timer.elapsed() / 1000.0);
    }
    if (!database.connectMain())
        return false;
    db::Connection &conn = *app().MainConnection;
    // The workstations issue a type of their own, which the code list must know.
    if (scalar(conn, QStringLiteral("SELECT count(*) FROM xxCODE WHERE CodeType = 'TKType' "
                                    "AND Code = 'LD'")) == 0 &&
        !conn.execute(QStringLiteral("INSERT INTO xxCODE (CodeType, Code, Dscp, Remark) "
                                     "VALUES ('TKType', 'LD', '負載券', '')"))) {
        std::fprintf(stderr, "%s: cannot add the load type to the code list\n", qPrintable(kind));
        return false;
    }
    const qint64 batchesBefore = scalar(conn, QStringLiteral("SELECT count(*) FROM TK_C"));

    QList<QProcess *> workers;
    for (int i = 0; i < processes; ++i) {
        auto *p = new QProcess;
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--worker"), database.connectionString(), QString::number(i),
                  QString::number(seconds)});
        workers << p;
    }
    Tally t;
    for (QProcess *p : std::as_const(workers)) {
        p->waitForFinished(qMax(600, seconds * 5) * 1000);
        const QStringList lines =
            QString::fromUtf8(p->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        if (lines.value(lines.size() - 1) != QLatin1String("done") || p->exitCode() != 0)
            t.errors << QStringLiteral("a worker did not finish (exit %1)").arg(p->exitCode());
        for (const QString &line : lines) {
            const QStringList f = line.split(u' ');
            if (f[0] == QLatin1String("add")) {
                ++t.adds;
                t.live.insert(f.value(1).toLongLong(), f.value(2));
            } else if (f[0] == QLatin1String("delete")) {
                ++t.deletes;
                t.live.remove(f.value(1).toLongLong());
                t.deleted.insert(f.value(1).toLongLong());
            } else if (f[0] == QLatin1String("refused")) {
                ++t.refused;
            } else if (f[0] == QLatin1String("list")) {
                ++t.lists;
            } else if (f[0] == QLatin1String("error")) {
                t.errors << line;
            }
        }
    }
    qDeleteAll(workers);

    // The table against the workers' own account of what they did.
    QMap<qint64, QString> stored;
    QSqlQuery q;
    conn.select(QStringLiteral("SELECT RNo, CSNO FROM TK_C WHERE TKType = 'LD'"), q);
    while (q.next())
        stored.insert(q.value(0).toLongLong(), q.value(1).toString());
    q = QSqlQuery();
    const bool tableMatches = stored == t.live;
    const qint64 batchesAfter = scalar(conn, QStringLiteral("SELECT count(*) FROM TK_C"));
    const qint64 addRows = scalar(
        conn, QStringLiteral("SELECT count(*) FROM xxAPLOG WHERE ActionID = '新增發行記錄' AND "
                             "LogMsg LIKE '% 券別:LD'"));
    const qint64 deleteRows = scalar(
        conn, QStringLiteral("SELECT count(*) FROM xxAPLOG WHERE ActionID = '刪除發行記錄' AND "
                             "LogMsg LIKE '% 券別:LD'"));
    const bool logMatches = addRows == t.adds && deleteRows == t.deletes;
    const bool othersKept = batchesAfter - batchesBefore == stored.size();

    std::printf("%s: %d processes, %d s: %lld actions (%.1f a second): %lld adds, %lld refused "
                "by the overlap rule, %lld deletes, %lld lists\n",
                qPrintable(kind), processes, seconds,
                static_cast<long long>(t.adds + t.refused + t.deletes + t.lists),
                double(t.adds + t.refused + t.deletes + t.lists) / seconds,
                static_cast<long long>(t.adds), static_cast<long long>(t.refused),
                static_cast<long long>(t.deletes), static_cast<long long>(t.lists));
    std::printf("%s: errors %lld; TK_C matches the workers' log: %s (%lld batches left); action "
                "log rows match: %s; generated batches untouched: %s\n",
                qPrintable(kind), static_cast<long long>(t.errors.size()),
                tableMatches ? "yes" : "NO", static_cast<long long>(stored.size()),
                logMatches ? "yes" : "NO", othersKept ? "yes" : "NO");
    for (const QString &e : std::as_const(t.errors).mid(0, 20))
        std::printf("  %s\n", qPrintable(e));
    std::fflush(stdout);
    return t.errors.isEmpty() && tableMatches && logMatches && othersKept;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.value(1) == QLatin1String("--worker"))
        return worker(args.value(2), args.value(3).toInt(), args.value(4).toInt());
    const int seconds = arg(args, QStringLiteral("--seconds"), QStringLiteral("120")).toInt();
    const int processes = arg(args, QStringLiteral("--processes"), QStringLiteral("8")).toInt();
    const double scale = arg(args, QStringLiteral("--scale"), QStringLiteral("1")).toDouble();
    const QStringList kinds =
        arg(args, QStringLiteral("--kinds"), QStringLiteral("sqlite,postgresql")).split(u',');
    bool ok = true;
    for (const QString &kind : kinds)
        ok = runKind(kind, qMax(1, seconds), qMax(1, processes), scale) && ok;
    return ok ? 0 : 1;
}
