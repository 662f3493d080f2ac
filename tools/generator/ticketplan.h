#pragma once

// TicketPlan, makeTicketPlan, ticketNumber: the generated ticket data as a plan
// of batches and sales runs, drawn from a seed before anything is written.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

namespace generator {

struct Scale
{
    int batches = 20000;
    int sales = 200000;
    qint64 tickets = 2000000;
    int types = 3;
    int stores = 40;
    int returnedPercent = 30;
    quint64 seed = 310;
};

struct TicketTypeCode
{
    QString code;
    QString name;
    int price = 0;
    int validMonths = 12;
};

struct StoreRow
{
    QString id;
    QString name;
    QString zone;
    int listNo = 0;
};

// One sold range of an issue batch: a sales batch and its single tickets.
struct SaleRun
{
    qint64 firstSeq = 0;
    qint64 count = 0;
    int dayOffset = 0; // sale date, days after the issue date
    int store = 0;
    int customer = 0;
};

struct IssueBatch
{
    QString csno;
    int type = 0;
    int store = 0;
    QByteArray prefix;
    qint64 firstSeq = 0;
    qint64 count = 0;
    QDate date;
    QDate validDate;
    int remark = 0;
    qint64 sold = 0;
    int firstSale = 0; // index into TicketPlan::sales
    int saleCount = 0;
};

struct TicketPlan
{
    int seqLens = 5;
    QList<TicketTypeCode> types;
    QList<StoreRow> stores;
    std::vector<IssueBatch> batches; // in CSNO order
    std::vector<SaleRun> sales;      // grouped by batch, ascending numbers
    // Batches per issue day, for the running-number counters.
    QList<QPair<QDate, int>> batchesPerDay;
    qint64 returned = 0;
    qint64 issued = 0;
};

// Draws the plan; fails with a reason when the scale cannot be met (more
// sales batches than tickets, numbers that do not fit the sequence width).
bool makeTicketPlan(const Scale &scale, int seqLens, TicketPlan *plan, QString *error);

// prefix + seq left-padded with zeros to width digits.
QByteArray ticketNumber(const QByteArray &prefix, qint64 seq, int width);

// A small deterministic generator, so one seed gives the same data with any
// standard library.
class Random
{
public:
    explicit Random(quint64 seed) : m_state(seed) {}
    quint64 next();
    // Uniform in [0, n); n > 0.
    qint64 below(qint64 n) { return qint64(next() % quint64(n)); }
    // Uniform in [lo, hi].
    qint64 between(qint64 lo, qint64 hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }

private:
    quint64 m_state;
};

} // namespace generator
