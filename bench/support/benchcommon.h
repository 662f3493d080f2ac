// bench::median, CommandLine, generatorOptions, databaseKinds: what the benchmarks' mains share.
#pragma once

#include "generator.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QStringList>

#include <optional>

class QCoreApplication;

namespace bench {

// The middle of the values (the upper one of an even count); 0 for none.
double median(QList<double> values);

// --help, --scale (1 is 20,000 batches) and, with a default count, --runs; a
// benchmark adds its own options to parser() before process().
class CommandLine
{
public:
    CommandLine(const QString &description, std::optional<int> defaultRuns,
                const QString &runsMeaning = QStringLiteral("Measurements per figure"));

    QCommandLineParser &parser() { return m_parser; }
    void process(const QCoreApplication &application) { m_parser.process(application); }
    double scale() const;
    int runs() const;

private:
    QCommandLineParser m_parser;
    QCommandLineOption m_scale;
    QCommandLineOption m_runs;
    bool m_hasRuns = false;
};

// The generator's data scaled: 1 is 20,000 issue batches, 200,000 sales
// batches and 2,000,000 sold tickets; whatever is there is replaced.
generator::Options generatorOptions(double scale);

// "sqlite", and "postgresql" when QV310_TEST_PG names a server (said on
// standard output when it does not).
QStringList databaseKinds();

} // namespace bench
