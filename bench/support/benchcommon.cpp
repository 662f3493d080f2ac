// bench::median, CommandLine, generatorOptions, databaseKinds.
#include "benchcommon.h"

#include "testdb.h"

#include <algorithm>
#include <cstdio>

namespace bench {

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    // values is a copy, so sorting leaves the caller's list alone; for 4, 1, 3, 2 the sorted list
    // is 1, 2, 3, 4 and index 4/2 = 2 gives 3, the upper middle.
    return values.at(values.size() / 2);
}

// The runs option is always built, its help text and default showing defaultRuns or 1, but it is
// only added to the parser when defaultRuns has a value.
CommandLine::CommandLine(const QString &description, std::optional<int> defaultRuns,
                         const QString &runsMeaning)
    : m_scale(QStringLiteral("scale"),
              QStringLiteral("Data size; 1 is 20,000 batches (the default)."),
              QStringLiteral("factor"), QStringLiteral("1")),
      m_runs(QStringLiteral("runs"),
             QStringLiteral("%1 (default %2).").arg(runsMeaning).arg(defaultRuns.value_or(1)),
             QStringLiteral("count"), QString::number(defaultRuns.value_or(1))),
      m_hasRuns(defaultRuns.has_value())
{
    m_parser.setApplicationDescription(description);
    m_parser.addHelpOption();
    m_parser.addOption(m_scale);
    if (m_hasRuns)
        m_parser.addOption(m_runs);
}

double CommandLine::scale() const
{
    // Text that is not a number reads as 0, which generatorOptions then raises to one batch, one
    // sale and one ticket.
    return m_parser.value(m_scale).toDouble();
}

int CommandLine::runs() const
{
    // Without a runs option the answer is 1; a count below 1, or text that reads as 0, also
    // becomes 1.
    return m_hasRuns ? qMax(1, m_parser.value(m_runs).toInt()) : 1;
}

generator::Options generatorOptions(double scale)
{
    generator::Options options;
    // Each count is the generator's default times scale, never below 1, so scale 0.5 halves 20,000
    // batches to 10,000 and a tiny scale leaves 1.
    options.scale.batches = qMax(1, int(options.scale.batches * scale));
    options.scale.sales = qMax(1, int(options.scale.sales * scale));
    // Tickets are scaled in 64 bits, since 2,000,000 times a large scale can pass the range of
    // int.
    options.scale.tickets = qMax(qint64(1), qint64(double(options.scale.tickets) * scale));
    options.replace = true;
    return options;
}

QStringList databaseKinds()
{
    QStringList kinds{QStringLiteral("sqlite")};
    // PostgreSQL joins only when QV310_TEST_PG names a server, and the message goes to standard
    // output.
    if (!TestDatabase::postgresServer().isEmpty())
        kinds << QStringLiteral("postgresql");
    else
        std::printf("QV310_TEST_PG is not set: PostgreSQL is left out\n");
    return kinds;
}

} // namespace bench
