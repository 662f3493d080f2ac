// createGeneratedSuite: a suite with the program installed and its main database filled by the
// generator, for the benchmarks that show the real window.
#pragma once

#include "testdb.h"

#include <QString>

#include <memory>

class SettingsStore;

struct GeneratedSuite
{
    QString folder;
    QString mainConnectionString;
    std::unique_ptr<TestDatabase> pg; // the PostgreSQL database, kept while measuring
    double generateSeconds = 0;
};

// kind is "sqlite" or "postgresql" (on the server of QV310_TEST_PG); scale 1
// is 20,000 issue batches, 200,000 sales batches and 2,000,000 sold tickets.
// The suite is handed over to ADMIN in store. False after saying why on
// standard error.
bool createGeneratedSuite(const QString &folder, const QString &kind, double scale,
                          SettingsStore &store, GeneratedSuite &suite);
