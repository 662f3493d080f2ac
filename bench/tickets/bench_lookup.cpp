// Measures the ticket number look-up on generated tickets, for SQLite and
// (when QV310_TEST_PG names a server) PostgreSQL, and prints look-ups per
// second over 1,000 numbers drawn at random: half of them sold single
// tickets, half anywhere in a random issue batch (mostly unsold), in a
// shuffled order. Prints only; nothing is asserted.
//
// The data comes from the suite's generator (tools/generator): per 1.0 of
// --scale, 20,000 issue batches, 200,000 sales batches and 2,000,000 sold
// tickets.

#include "base/appcontext.h"
#include "benchcommon.h"
#include "generator.h"
#include "platform/dbconnection.h"
#include "scriptedplatform.h"
#include "testdb.h"
#include "tickets/ticketlookup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

// Holds the results for one database kind. When failed is set, the fields after the failing step
// stay at their defaults and main prints only "failed". states counts look-ups by the state text
// found, and std::map keeps the printed list sorted by that text.
struct Figures
{
    qint64 batches = 0, tickets = 0;
    double generateSeconds = 0;
    int numbers = 0;
    double perSecond = 0, medianMs = 0, slowestMs = 0;
    std::map<QString, int> states;
    bool failed = false;
};

// Gives the first column of the first row, or a null QVariant when the select fails or returns no
// row. Its toLongLong() is then 0, which is what the lastTicket > 0 test in drawNumbers sees.
QVariant scalar(db::Connection &c, const QString &sql)
{
    QSqlQuery q;
    return c.select(sql, q) && q.next() ? q.value(0) : QVariant();
}

// A number of the batch at the given offset from its first number: the
// trailing digits counted on, with their width kept.
QString numberInBatch(const QString &first, qint64 offset)
{
    // Walks back over the trailing digits only, so a prefix that holds digits earlier is kept as
    // it stands. Example: "AB000120" with offset 5 gives start 2, width 6 and seq 125, so the
    // result is "AB000125". The width is a minimum only: "A99" with offset 1 gives "A100".
    qsizetype start = first.size();
    while (start > 0 && first.at(start - 1).isDigit())
        --start;
    const qsizetype width = first.size() - start;
    const qint64 seq = first.mid(start).toLongLong() + offset;
    return first.left(start) + QStringLiteral("%1").arg(seq, int(width), 10, QLatin1Char('0'));
}

// 1,000 numbers: sold tickets picked by record number, and numbers in
// batches picked by record number.
QStringList drawNumbers(db::Connection &c, int count, generator::Random &rng)
{
    QStringList out;
    const qint64 firstTicket = scalar(c, QStringLiteral("SELECT Min(RNo) FROM TK_I")).toLongLong();
    const qint64 lastTicket = scalar(c, QStringLiteral("SELECT Max(RNo) FROM TK_I")).toLongLong();
    const qint64 firstBatch = scalar(c, QStringLiteral("SELECT Min(RNo) FROM TK_C")).toLongLong();
    const qint64 lastBatch = scalar(c, QStringLiteral("SELECT Max(RNo) FROM TK_C")).toLongLong();
    // Even positions draw a sold ticket and odd positions a number inside a batch. When lastTicket
    // is 0, every draw goes to batches. A record number that hits no row adds nothing, so the same
    // position is drawn again.
    while (out.size() < count) {
        QSqlQuery q;
        if (out.size() % 2 == 0 && lastTicket > 0) {
            const qint64 rno = rng.between(firstTicket, lastTicket);
            if (c.select(QStringLiteral("SELECT TKNo FROM TK_I WHERE RNo = ") +
                             QString::number(rno),
                         q) &&
                q.next())
                out << q.value(0).toString();
        } else {
            // The offset is drawn from the batch's TKCount. qMax keeps the bound at 1 or more when
            // the count is zero or negative.
            const qint64 rno = rng.between(firstBatch, lastBatch);
            if (c.select(QStringLiteral("SELECT TKNoB, TKCount FROM TK_C WHERE RNo = ") +
                             QString::number(rno),
                         q) &&
                q.next())
                out << numberInBatch(q.value(0).toString(),
                                     rng.below(qMax(qint64(1), q.value(1).toLongLong())));
        }
    }
    // A Fisher–Yates shuffle. It breaks the alternation of sold tickets and batch numbers that the
    // loop above produced.
    for (int i = int(out.size()) - 1; i > 0; --i)
        out.swapItemsAt(i, int(rng.below(i + 1)));
    return out;
}

Figures measure(const QString &kind, double scale, int count)
{
    Figures f;
    TestDatabase database(kind, {QStringLiteral("system"), QStringLiteral("tickets")});
    ErrInfo err;
    ConnectionPtr c = database.isValid()
                          ? db::Connection::open(database.connectionString(), 9, 0, &err)
                          : nullptr;
    if (!c) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(kind),
                     qPrintable(database.isValid() ? err.description : database.error()));
        f.failed = true;
        return f;
    }

    const generator::Options options = bench::generatorOptions(scale);
    generator::Result generated;
    QString error;
    if (!generator::generate(*c, options, &generated, &error)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(kind), qPrintable(error));
        f.failed = true;
        return f;
    }
    f.batches = generated.batches;
    f.tickets = generated.tickets;
    f.generateSeconds = generated.seconds;

    generator::Random rng(310);
    const QStringList numbers = drawNumbers(*c, count, rng);
    const QDate today = QDate::currentDate();
    TicketLookup found;
    TicketLookupStatements statements(*c);
    // A few rounds first, so the statements and the pages they read are warm.
    for (int i = 0; i < qMin(50, int(numbers.size())); ++i)
        statements.lookup(numbers.at(i), QString(), today, found);

    QList<double> each;
    QElapsedTimer all;
    QElapsedTimer one;
    all.start();
    // Each look-up is timed on its own for the median and the slowest. The whole loop, including
    // the state counting, is timed by all for the rate.
    for (const QString &number : numbers) {
        one.start();
        // One failed look-up ends the measurement for this kind. Figures gathered so far are
        // dropped and only "failed" is printed.
        if (!statements.lookup(number, QString(), today, found, &err)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(kind), qPrintable(err.description));
            f.failed = true;
            return f;
        }
        each << double(one.nsecsElapsed()) / 1e6;
        ++f.states[found.stateText()];
    }
    const double seconds = double(all.nsecsElapsed()) / 1e9;
    f.numbers = int(numbers.size());
    // Example: 1,000 numbers in 0.4 s give 2,500 look-ups per second.
    f.perSecond = seconds > 0 ? f.numbers / seconds : 0;
    std::sort(each.begin(), each.end());
    // With an even count this takes the upper middle value. For 1,000 sorted times, index 500 is
    // the 501st fastest.
    f.medianMs = each.isEmpty() ? 0 : each.at(each.size() / 2);
    f.slowestMs = each.isEmpty() ? 0 : each.last();
    return f;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    bench::CommandLine commandLine(QStringLiteral("Ticket number look-up benchmark"), std::nullopt);
    QCommandLineOption countOption(QStringLiteral("numbers"),
                                   QStringLiteral("Numbers looked up (default 1000)."),
                                   QStringLiteral("count"), QStringLiteral("1000"));
    commandLine.parser().addOption(countOption);
    commandLine.process(application);
    const double scale = commandLine.scale();
    // A zero, negative or non-numeric --numbers value becomes 1.
    const int count = qMax(1, commandLine.parser().value(countOption).toInt());

    // The platform lives across every kind's measurement, so each kind runs under the same one.
    ScriptedPlatform platform;
    const QStringList kinds = bench::databaseKinds();

    for (const QString &kind : std::as_const(kinds)) {
        const Figures f = measure(kind, scale, count);
        if (f.failed) {
            std::printf("%s: failed\n", qPrintable(kind));
            continue;
        }
        std::printf("== %s: %lld batches, %lld sold tickets (%.0f s to generate)\n",
                    qPrintable(kind), static_cast<long long>(f.batches),
                    static_cast<long long>(f.tickets), f.generateSeconds);
        std::printf("%d look-ups: %.0f per second; median %.2f ms, slowest %.2f ms\n", f.numbers,
                    f.perSecond, f.medianMs, f.slowestMs);
        QStringList states;
        for (const auto &[state, n] : f.states)
            states << QStringLiteral("%1 %2").arg(state).arg(n);
        std::printf("states: %s\n", qPrintable(states.join(QStringLiteral(", "))));
        std::fflush(stdout);
    }
    return 0;
}
