// QueryConditions, needsTicketType, buildQueryWhere, addCondition, stockCondition,
// checkQuerySQL: the conditions of the batch list as the query screen collects
// them, and the texts built from them.
#pragma once

#include <QString>

struct QueryConditions
{
    QString TKType;
    QString StoreID;
    QString TKDateB; // dates as the user sees them
    QString TKDateE;
    QString TKNoB;
    QString TKNoE;
    bool hasStock = false; // only batches with tickets in stock
};

// A number range means nothing without its ticket type.
bool needsTicketType(const QueryConditions &conditions);

// The condition text: " Where  1 = 1 " followed by one " And tk_c..." per
// filled field. Texts go in as SQL text literals; dates as date literals of
// the current database kind.
QString buildQueryWhere(const QueryConditions &conditions);

// The where text with one more condition joined by And (or opening the
// where text when it is empty).
QString addCondition(const QString &where, const QString &condition);

// The stock filter: fewer single tickets recorded under the batch number than
// the batch holds. It counts by batch number alone, whatever the type or range.
QString stockCondition();

// The query screen's check: does any batch match? One row is enough.
QString checkQuerySQL(const QString &where, bool hasStock);
