// createGeneratedSuite
#include "generatedsuite.h"

#include "benchcommon.h"
#include "generator.h"
#include "platform/dbconnection.h"
#include "suitesetup.h"
#include "testdb.h"

#include <QElapsedTimer>

#include <cstdio>

bool createGeneratedSuite(const QString &folder, const QString &kind, double scale,
                          SettingsStore &store, GeneratedSuite &out)
{
    // The folder is recorded first, so out names it even when a later step fails.
    out.folder = folder;
    suite::Options options;
    if (kind == QLatin1String("postgresql")) {
        out.pg = std::make_unique<TestDatabase>(kind, QStringList());
        // A PostgreSQL database that cannot be set up stops everything before any suite folder is
        // created.
        if (!out.pg->isValid()) {
            std::fprintf(stderr, "postgresql: %s\n", qPrintable(out.pg->error()));
            return false;
        }
        const auto c = db::parseConnectionString(out.pg->connectionString());
        // The test database's connection string is split into its keys and written again in the
        // Server, Port, Uid, Pwd and Database form that the suite's options take.
        options.postgres =
            QStringLiteral("Server=%1;Port=%2;Uid=%3;Pwd=%4;Database=%5")
                .arg(c.value(QStringLiteral("server")), c.value(QStringLiteral("port")),
                     c.value(QStringLiteral("uid")), c.value(QStringLiteral("pwd")),
                     c.value(QStringLiteral("database")));
    }
    QString error;
    // The three steps run in order and the first failure skips the rest; its message is printed
    // with the kind.
    if (!suite::create(folder, options, &error) ||
        !suite::install(folder, QStringLiteral(QV310_EXE), QStringLiteral(QV310_CATALOG), &error) ||
        !suite::handover(folder, QStringLiteral("ADMIN"), store, &error)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(kind), qPrintable(error));
        return false;
    }
    // SQLite uses the suite's own file, so folder /tmp/s gives
    // "Driver={SQLite3};Database=/tmp/s/DAT/MAIN.DB;".
    out.mainConnectionString = out.pg ? out.pg->connectionString()
                                      : QStringLiteral("Driver={SQLite3};Database=") + folder +
                                            QStringLiteral("/DAT/MAIN.DB;");
    // The timer covers only opening the connection and generating the data, not creating,
    // installing or handing over the suite.
    QElapsedTimer timer;
    timer.start();
    ErrInfo err;
    ConnectionPtr conn = db::Connection::open(out.mainConnectionString, 9, 0, &err);
    const generator::Options data = bench::generatorOptions(scale);
    generator::Result generated;
    // A failed open is described by err, and a failed generation by error.
    if (!conn || !generator::generate(*conn, data, &generated, &error)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(kind),
                     qPrintable(conn ? error : err.description));
        return false;
    }
    // The elapsed milliseconds become seconds, so 84,500 ms reads as 84.5.
    out.generateSeconds = timer.elapsed() / 1000.0;
    return true;
}
