// IssueSession: open, connection, oneBatch, listSQL, readTotals, prepareTotalsAside,
// readTotalsAside, rowSQL, counts,
// check, add, update, remove, modeAfter, modeAfterDelete, stockReport, outstandingReport
#include "issuesession.h"

#include "base/appcontext.h"
#include "base/numbers.h"
#include "batchentry.h"
#include "db/connection.h"
#include "db/params.h"
#include "pendingtotals.h"
#include "platform/dbconnection.h"
#include "tickethost.h"
#include "ticketnumbers.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// The host names the head office unless it is empty or "S" (the store's own
// database holds the tickets).
bool namesHeadOffice(const QString &host)
{
    // The comparison is case-sensitive, so a lowercase "s" counts as a head-office name.
    return !host.isEmpty() && host != QLatin1String("S");
}

} // namespace

IssueSession::Opening IssueSession::open()
{
    Opening opening;
    QString value;
    // The default of 5 stays when TKSeqLens is missing; when it is present, seqLensSetting's value
    // replaces it and any refusal text goes to the caller.
    m_seqLens = 5;
    if (getParamValue(QStringLiteral("TKSeqLens"), value)) {
        const SeqLensSetting setting = seqLensSetting(value);
        m_seqLens = setting.seqLens;
        opening.seqLensRefusal = setting.refusal;
    }

    getParamValue(QStringLiteral("TKHost"), opening.host);
    // A failed head-office connection returns here with opened still false, so m_baseSQL,
    // m_fixedLens and the mode keep whatever they held before.
    if (namesHeadOffice(opening.host) && !openTicketHost(opening))
        return opening;
    // A store host ends up empty in Opening, so host is only non-empty when the head office was
    // reached; for example, TKHost "S" gives an empty host.
    if (!namesHeadOffice(opening.host))
        opening.host.clear();

    m_baseSQL = ::baseSQL();
    value.clear();
    // TKFixedLens is read after any switch of MainConnection; a missing parameter gives 0,
    // otherwise the number at the start of its text.
    m_fixedLens =
        getParamValue(QStringLiteral("TKFixedLens"), value) ? int(leadingNumber(value)) : 0;
    m_mode = ScreenMode::Init;
    m_shownRow = 0;
    // On the store path this is the only check that a connection exists at all.
    opening.opened = connection() != nullptr;
    if (!opening.opened)
        opening.error = db::notConnected();
    return opening;
}

// MainConnection is closed and opened on the head office; every statement of
// the program runs there from now on.
bool IssueSession::openTicketHost(Opening &opening)
{
    AppContext &c = app();
    const TicketHostLogin login = readTicketHostLogin();
    // The old connection closes before the new one is tried, so connection() returns null after a
    // failure.
    c.MainConnection.reset();
    // A host rejected by isTicketHostName keeps this error; Connection::open is given the same
    // ErrInfo to fill when it is called and fails.
    opening.error = {3706, QStringLiteral("主機名稱不正確")};
    if (isTicketHostName(opening.host))
        c.MainConnection = db::Connection::open(ticketHostConnectionString(opening.host, login), 9,
                                                0, &opening.error);
    if (c.MainConnection) {
        SetDBType();
        opening.error = {};
        return true;
    }
    // The login stays out of every record, the driver's own words included.
    for (const QString &secret : {login.password, login.user}) {
        // Empty fields are skipped, since replacing an empty string would insert the mask between
        // every character.
        if (!secret.isEmpty())
            opening.error.description.replace(secret, QStringLiteral("****"));
    }
    opening.hostLogText = ticketHostLogText(opening.host, login);
    return false;
}

db::Connection *IssueSession::connection() const
{
    return app().MainConnection.get();
}

IssueSession::ListConditions IssueSession::oneBatch(qint64 rno)
{
    // The leading space lets the text follow a table name directly. hasStock is false so the batch
    // lists even when all its tickets are out; for example, rno 42 gives " Where tk_c.rno = 42".
    return {QStringLiteral(" Where tk_c.rno = ") + QString::number(rno), false};
}

QString IssueSession::listSQL(const ListConditions &conditions) const
{
    const db::Connection *c = connection();
    // Without a connection the statement is empty, and the caller must not run it.
    return c ? batchListSQL(*c, conditions.where, conditions.hasStock) : QString();
}

bool IssueSession::readTotals(const ListConditions &conditions, BatchTotals &totals,
                              ErrInfo &err) const
{
    db::Connection *c = connection();
    if (!c) {
        err = db::notConnected();
        return false;
    }
    return readBatchTotals(*c, conditions.where, conditions.hasStock, totals, &err);
}

std::unique_ptr<PendingTotals> IssueSession::prepareTotalsAside() const
{
    // A null connection is passed on as it is; the PendingTotals then reports not connected from
    // wait().
    return std::make_unique<PendingTotals>(connection());
}

std::unique_ptr<PendingTotals> IssueSession::readTotalsAside(const ListConditions &conditions) const
{
    std::unique_ptr<PendingTotals> pending = prepareTotalsAside();
    // start() takes its conditions only once, so this PendingTotals cannot be restarted with
    // others.
    pending->start(conditions.where, conditions.hasStock);
    return pending;
}

QString IssueSession::rowSQL(qint64 rno) const
{
    return rowRefreshSQL(m_baseSQL, rno);
}

IssueSession::Counts IssueSession::counts(const QString &csno, const QString &type,
                                          const QString &first, const QString &last) const
{
    Counts out;
    db::Connection *c = connection();
    if (!c) {
        out.error = db::notConnected();
        return out;
    }
    qint64 count = 0;
    // The two counts are read in order into one variable: if the first read fails both stay empty,
    // and if the second fails sold is kept.
    if (!readCount(*c, saleCountSQL(csno, first, last, type), count, &out.error))
        return out;
    out.sold = count;
    if (!readCount(*c, useCountSQL(csno, first, last, type), count, &out.error))
        return out;
    out.returned = count;
    return out;
}

bool IssueSession::usageDetail(const QString &csno, const QString &type, const QString &first,
                               const QString &last, QSqlQuery &q, ErrInfo &err) const
{
    db::Connection *c = connection();
    if (!c) {
        err = db::notConnected();
        return false;
    }
    if (!c->select(usageDetailSQL(csno, first, last, type), q, &err))
        return false;
    // No row without an error still counts as success, with q not on a valid record.
    if (!q.next() && q.lastError().isValid()) {
        err = db::errorOf(q.lastError());
        return false;
    }
    return true;
}

BatchCheckResult IssueSession::check(const BatchFields &fields) const
{
    db::Connection *c = connection();
    if (!c) {
        BatchCheckResult failed;
        // Rule -1 marks a missing connection rather than any of DataCheck's rules.
        failed.rule = -1;
        failed.error = db::notConnected();
        return failed;
    }
    return checkBatch(*c, fields, m_seqLens);
}

SaveResult IssueSession::add(TKCRecord &record) const
{
    db::Connection *c = connection();
    if (!c) {
        SaveResult failed;
        // The label names the step the failure is reported under, the same as when addBatch itself
        // fails.
        failed.label = QStringLiteral("ExecAddNew");
        failed.error = db::notConnected();
        return failed;
    }
    return addBatch(*c, record, m_seqLens);
}

SaveResult IssueSession::update(TKCRecord &record) const
{
    db::Connection *c = connection();
    if (!c) {
        SaveResult failed;
        failed.label = QStringLiteral("UPD_TK_C");
        failed.error = db::notConnected();
        return failed;
    }
    return updateBatch(*c, record, m_seqLens);
}

DeleteResult IssueSession::remove(const QString &rnoText) const
{
    db::Connection *c = connection();
    if (!c) {
        DeleteResult failed;
        failed.label = QStringLiteral("ExecDelete");
        failed.error = db::notConnected();
        return failed;
    }
    return deleteBatch(*c, rnoText);
}

ScreenMode IssueSession::modeAfter(const SaveResult &result) const
{
    // Only AddNew and Update move on to Browse; a save reported in any other mode, or a failed
    // save, leaves the mode as it was.
    if (result.saved() && (m_mode == ScreenMode::AddNew || m_mode == ScreenMode::Update))
        return ScreenMode::Browse;
    return m_mode;
}

ScreenMode IssueSession::modeAfterDelete(const DeleteResult &result, int rowsLeft) const
{
    if (!result.deleted)
        return m_mode;
    // For example, deleting the only row in the list gives rowsLeft 0 and so Init, while a failed
    // delete keeps the current mode.
    return rowsLeft > 0 ? ScreenMode::Browse : ScreenMode::Init;
}

stockreport::StockRunResult
IssueSession::stockReport(const QList<stockreport::StockBatch> &batches,
                          const std::function<void(const stockreport::StockLine &)> &onLine,
                          const std::function<bool(int, int)> &progress) const
{
    db::Connection *c = connection();
    if (!c) {
        stockreport::StockRunResult failed;
        failed.error = db::notConnected();
        return failed;
    }
    return stockreport::runStockReport(*c, batches, m_seqLens, onLine, progress);
}

outstandingreport::OutstandingRunResult IssueSession::outstandingReport(const QDate &today) const
{
    db::Connection *c = connection();
    if (!c) {
        outstandingreport::OutstandingRunResult failed;
        failed.error = db::notConnected();
        return failed;
    }
    // This uses the stored m_conditions, not an argument, so setConditions must already hold the
    // list's conditions.
    return outstandingreport::runOutstandingReport(*c, m_conditions.where, m_conditions.hasStock,
                                                   today);
}
