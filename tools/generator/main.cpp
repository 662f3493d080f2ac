// qv310-generate: fills a suite's main database (SQLite or PostgreSQL) with
// generated issue batches, sales batches and single tickets.

#include "generator.h"
#include "help/qv310-generate.h"
#include "platform/dbconnection.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

int usage()
{
    std::fputs(help::text, stderr);
    return 2;
}

// Succeeds and leaves *value untouched when the flag is absent, so the Scale default stands; a
// flag with nothing after it, a non-number or a negative number prints a message and fails, e.g.
// "--sales -5" parses but is refused.
bool number(const QStringList &args, const QString &name, qint64 *value)
{
    const qsizetype i = args.indexOf(name);
    if (i < 0)
        return true;
    bool ok = false;
    if (i + 1 < args.size())
        *value = args[i + 1].toLongLong(&ok);
    if (!ok || *value < 0)
        std::fprintf(stderr, "qv310-generate: %s needs a number\n", qPrintable(name));
    return ok && *value >= 0;
}

// Answers the argument after name, or the empty text when name is absent or is the last argument.
QString option(const QStringList &args, const QString &name)
{
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(help::text, stdout);
        return 0;
    }

    const QString sqlite = option(args, QStringLiteral("--sqlite"));
    const QString postgres = option(args, QStringLiteral("--postgres"));
    // Exactly one of --sqlite and --postgres must be given: with neither or both the two tests are
    // equal and usage() ends the run with status 2; an empty value counts as not given.
    if (sqlite.isEmpty() == postgres.isEmpty())
        return usage();

    generator::Options options;
    // The values start at the Scale defaults so flags left out keep them; they are read as qint64
    // so the range checks run before narrowing to int.
    qint64 batches = options.scale.batches, sales = options.scale.sales,
           tickets = options.scale.tickets, types = options.scale.types,
           stores = options.scale.stores, returned = options.scale.returnedPercent,
           seed = qint64(options.scale.seed);
    if (!number(args, QStringLiteral("--batches"), &batches) ||
        !number(args, QStringLiteral("--sales"), &sales) ||
        !number(args, QStringLiteral("--tickets"), &tickets) ||
        !number(args, QStringLiteral("--types"), &types) ||
        !number(args, QStringLiteral("--stores"), &stores) ||
        !number(args, QStringLiteral("--returned"), &returned) ||
        !number(args, QStringLiteral("--seed"), &seed))
        return 2;
    // Past these caps the int conversions below could overflow; 260 stores fill the zone letters A
    // to Z with ten each, and 99 types keep the generated T07..T99 codes at two digits.
    if (batches > 10000000 || sales > 100000000 || types > 99 || stores > 260) {
        std::fputs("qv310-generate: scale too large\n", stderr);
        return 2;
    }
    // The braced values must follow Scale's field order: batches, sales, tickets, types, stores,
    // returnedPercent, seed.
    options.scale = {int(batches), int(sales),    tickets,      int(types),
                     int(stores),  int(returned), quint64(seed)};
    options.replace = args.contains(QStringLiteral("--replace"));

    QString connectionString;
    if (!sqlite.isEmpty()) {
        // The SQLite file must already exist; its absolute path keeps the connection independent
        // of the working directory.
        if (!QFileInfo(sqlite).isFile()) {
            std::fprintf(stderr, "qv310-generate: no database file %s\n", qPrintable(sqlite));
            return 1;
        }
        connectionString = QStringLiteral("Driver={SQLite3};Database=") +
                           QFileInfo(sqlite).absoluteFilePath() + u';';
    } else {
        // The --postgres value is taken as the rest of the connection string, so it must supply
        // the server, database and user itself.
        connectionString = QStringLiteral("Driver={PostgreSQL Unicode};") + postgres + u';';
        if (args.contains(QStringLiteral("--password-stdin"))) {
            std::string line;
            std::getline(std::cin, line);
            // A password piped from a file with CRLF line ends would otherwise keep a trailing
            // carriage return.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // Braces keep a password with semicolons in one value.
            connectionString +=
                QStringLiteral("Pwd={") + QString::fromStdString(line) + QStringLiteral("};");
        }
    }

    ErrInfo err;
    ConnectionPtr connection = db::Connection::open(connectionString, 15, 0, &err);
    if (!connection) {
        std::fprintf(stderr, "qv310-generate: %s: %s\n",
                     qPrintable(db::maskPassword(connectionString)), qPrintable(err.description));
        return 1;
    }
    QString error;
    generator::Result result;
    // Steps go to stderr and are flushed at once, so progress shows while the long transaction
    // runs and stdout holds only the summary line.
    const bool ok =
        generator::generate(*connection, options, &result, &error, [](const QString &step) {
            std::fprintf(stderr, "%s\n", qPrintable(step));
            std::fflush(stderr);
        });
    // Exit status 1 marks a failed run, 2 marks bad arguments and 0 success.
    if (!ok) {
        std::fprintf(stderr, "qv310-generate: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%lld issue batches (%lld tickets issued, sequence length %d), %lld sales "
                "batches, %lld single tickets of which %lld taken back, in %.1f s\n",
                result.batches, result.issued, result.seqLens, result.sales, result.tickets,
                result.returned, result.seconds);
    return 0;
}
