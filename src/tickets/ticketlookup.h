// TicketState, stateWord, LookupSale, LookupTicket, LookupBatch, TicketLookup, lookupInputError,
// batchLookupSQL, saleLookupSQL, ticketLookupSQL, TicketLookupStatements, lookupTicket: which
// issue batch holds one ticket number, where it was sold and whether it was taken back, without
// a window.
#pragma once

#include "platform/errinfo.h"

#include <QDate>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <optional>

namespace db {
class Connection;
}

// Widths of the number and type columns of the ticket tables: a longer entry
// cannot be in them.
constexpr int TicketNumberWidth = 30;
constexpr int TicketTypeWidth = 20;

enum class TicketState { NotIssued, InStock, Sold, TakenBack };

// "未發行", "庫存", "已售出", "已回收".
QString stateWord(TicketState state);
inline const QString expiredWord = QStringLiteral("已過期");

// The sales batch (TK_H) whose range holds the number.
struct LookupSale
{
    QString TKBatch;
    QVariant TKDateS;
    QString StoreID;
    QString TKCust;
    QString TKNoB;
    QString TKNoE;
};

// The single-ticket record (TK_I) of the number in its batch.
struct LookupTicket
{
    QString StoreID;
    QVariant TKDateS;
    QString UStoreID;
    QVariant TKDateU;
    QString DelMark;
    QString TKRemark;
    QString TKBatch;

    bool takenBack() const { return !UStoreID.isEmpty(); }
};

// One issue batch holding the number, with what became of the ticket in it.
struct LookupBatch
{
    qint64 RNo = 0;
    QString CSNO, TKType, TKDscp, StoreID, TKNoB, TKNoE;
    QVariant TKDate, TKValidDate;
    std::optional<LookupSale> sale;
    std::optional<LookupTicket> ticket;
    TicketState state = TicketState::InStock;
    bool expired = false;

    // The state word, followed by "已過期" when the validity date has passed.
    QString stateText() const;
};

struct TicketLookup
{
    QString number;             // trimmed and upper-cased
    QString type;               // empty: every type
    QList<LookupBatch> batches; // by batch number; empty when no batch holds it

    QString stateText() const;
};

// What is wrong with the entries, for the user; empty when they can be looked up.
QString lookupInputError(const QString &number, const QString &type);

// The statements, with "?" for the values lookupTicket binds. Issue batches
// of one type never share a number (the overlap check refuses it), so per
// type only the batch with the last first number up to the number can hold
// it; sales batches of one issue batch are read the same way.
QString batchLookupSQL(bool typeGiven);
QString saleLookupSQL();
QString ticketLookupSQL();

// The look-up's statements on one connection, prepared once and run again
// for every number where the connection binds values (on PostgreSQL each run
// is one statement with its values written in; a round trip a statement
// either way). The connection must outlive the object.
class TicketLookupStatements
{
public:
    explicit TicketLookupStatements(db::Connection &connection) : m_connection(connection) {}

    // Looks the number up: one statement for the issue batches, two for each
    // batch found, and one for the code list when a type is given. A batch
    // holds the number when its type matches the code the type stands for
    // (blanks and letter case aside, as the code list writes it), its numbers have the number's
    // length and its range holds the number as a text. today decides what has expired. False with
    // err when a statement fails.
    bool lookup(const QString &number, const QString &type, const QDate &today,
                TicketLookup &result, ErrInfo *err = nullptr);

private:
    enum Statement { BatchesOfAllTypes, BatchesOfOneType, Sale, Ticket, StatementCount };
    bool run(Statement statement, const QVariantList &values, ErrInfo *err);

    db::Connection &m_connection;
    QSqlQuery m_queries[StatementCount];
    bool m_prepared[StatementCount] = {};
};

// One look-up with statements of its own.
bool lookupTicket(db::Connection &connection, const QString &number, const QString &type,
                  const QDate &today, TicketLookup &result, ErrInfo *err = nullptr);
