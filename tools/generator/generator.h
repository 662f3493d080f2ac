#pragma once

// generate: fills a suite's main database with a generated ticket plan.

#include "ticketplan.h"

#include <QString>

#include <functional>

namespace db {
class Connection;
}

namespace generator {

struct Options
{
    Scale scale;
    // Empty the ticket tables and the batch-number counters first; without it
    // a database that already holds tickets is refused.
    bool replace = false;
};

struct Result
{
    qint64 batches = 0;
    qint64 sales = 0;
    qint64 tickets = 0;
    qint64 returned = 0;
    qint64 issued = 0;
    int seqLens = 0;
    double seconds = 0;
};

using Progress = std::function<void(const QString &)>;

// Writes types, stores, TK_C, TK_H, TK_I and the "TK_C" counters of xxNO in
// one transaction (SQLite or PostgreSQL), then brings the ticket tables'
// indexes and statistics up to date.
bool generate(db::Connection &connection, const Options &options, Result *result, QString *error,
              const Progress &progress = {});

} // namespace generator
