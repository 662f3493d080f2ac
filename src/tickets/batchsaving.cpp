// batchLogMessage, batchLogRemark, tkcColumnWidth, firstTooLongColumn, batchDayPart,
// batchLookupSQL, drawBatchNumber, fieldsOf, addBatch, updateBatch, deleteBatch
#include "batchsaving.h"

#include "base/appcontext.h"
#include "batchentry.h"
#include "db/actionlog.h"
#include "db/params.h"
#include "db/runningnumbers.h"
#include "db/sqlvalues.h"
#include "platform/dbconnection.h"
#include "platform/platform.h"
#include "ticketnumbers.h"

#include <QSqlQuery>

namespace {

// Holds other writers of one ticket type off until the transaction ends
// (the dialect knows how, or that the write transaction does it already).
bool lockType(db::Connection &conn, const QString &tkType, ErrInfo &err)
{
    const QString sql = conn.dialect().typeLock(tkType);
    QSqlQuery q;
    return sql.isEmpty() || conn.select(sql, q, &err);
}

bool batchNumberExists(db::Connection &conn, const QString &csno, bool &exists, ErrInfo &err)
{
    QSqlQuery q;
    if (!conn.select(batchLookupSQL(csno), q, &err))
        return false;
    exists = q.next();
    return true;
}

bool writeLogRow(db::Connection &conn, const QString &action, const QString &csno,
                 const QString &tkType, const QString &tkNoB, const QString &tkNoE, ErrInfo &err)
{
    const QString remark = batchLogRemark(tkNoB, tkNoE);
    return conn.execute(buildAPLogSQL(conn, platform::programCode(), action,
                                      batchLogMessage(csno, tkType), &remark),
                        nullptr, &err);
}

SaveResult result(SaveOutcome outcome)
{
    SaveResult r;
    r.outcome = outcome;
    return r;
}

// A failure, with the routine the caller traps it under once every
// transaction has ended: no error box holds a lock while it waits.
SaveResult failed(const QString &label, const ErrInfo &err)
{
    SaveResult r = result(SaveOutcome::Failed);
    r.label = label;
    r.error = err;
    r.lockConflict = err.lockConflict;
    return r;
}

// The rules judge what is stored, and a ticket number is stored as its
// field keeps it.
void normaliseNumbers(TKCRecord &record)
{
    record.TKNoB = normalTicketNumber(record.TKNoB);
    record.TKNoE = normalTicketNumber(record.TKNoE);
}

// The rules, the overlap under the type's lock; beforeLock writes what has
// to be in the transaction before the lock is taken. Refused or Failed end the
// attempt; Saved here means the check passed and record has its count and
// its codes as their lists write them.
SaveResult checkUnderLock(db::Connection &conn, TKCRecord &record, int seqLens,
                          const QString &label,
                          const std::function<bool(const TKCRecord &, ErrInfo &)> &beforeLock = {})
{
    SaveResult r = result(SaveOutcome::Refused);
    BatchFields fields = fieldsOf(record);
    r.check = checkBatchFields(fields, seqLens);
    if (!r.check.passed())
        return r;
    r.check = checkCodes(conn, fields, r.check);
    if (!r.check.passed())
        return r;
    record.TKType = r.check.TKType;
    record.TKDscp = r.check.TKDscp;
    record.StoreID = r.check.StoreID;
    // An overlap with a stored batch refuses without the lock: that batch
    // stood when it was read. Only a range that seems free is locked and
    // read again, so refusals never queue behind other workstations' adds.
    // Locked by the code as the list writes it, which the overlap compares.
    ErrInfo err;
    for (const bool locked : {false, true}) {
        if (locked && beforeLock && !beforeLock(record, err))
            return failed(label, err);
        if (locked && !lockType(conn, record.TKType, err))
            return failed(label, err);
        qint64 overlaps = 0;
        if (!countOverlaps(conn, fields, overlaps, err)) {
            r = failed(QStringLiteral("DataCheck"), err);
            r.check.rule = -1;
            return r;
        }
        if (overlaps > 0) {
            r.check = overlapRefusal(r.check.count);
            return r;
        }
    }
    record.TKCount = r.check.count;
    r.outcome = SaveOutcome::Saved;
    return r;
}

enum class Attempt { Done, NumberTaken, InsertFailed };

// One try at adding under the drawn number. The transaction is rolled back
// on every way out but the commit.
Attempt tryAdd(db::Connection &conn, TKCRecord &record, int seqLens, const QString &csno,
               const std::function<void(const QString &)> &beforeInsert, SaveResult &out,
               ErrInfo &insertError)
{
    const QString label = QStringLiteral("ExecAddNew");
    ErrInfo err;
    db::Transaction transaction(conn);
    if (!transaction.beginWrite(&err)) {
        out = failed(label, err);
        return Attempt::Done;
    }
    // The number before the type's lock: the less the lock covers, the less
    // other workstations adding the same type wait.
    bool exists = false;
    if (!batchNumberExists(conn, csno, exists, err)) {
        out = failed(label, err);
        return Attempt::Done;
    }
    if (exists)
        return Attempt::NumberTaken;
    // The action-log row goes in before the type's lock is taken, so the
    // lock covers only the check and the row; a refusal rolls both back.
    const auto logRow = [&](const TKCRecord &checked, ErrInfo &logError) {
        return writeLogRow(conn, addLogAction, csno, checked.TKType, checked.TKNoB, checked.TKNoE,
                           logError);
    };
    out = checkUnderLock(conn, record, seqLens, label, logRow);
    if (!out.saved())
        return Attempt::Done;

    record.CSNO = csno;
    if (beforeInsert)
        beforeInsert(csno);
    if (!ADD_TK_C(record, conn, insertError))
        return Attempt::InsertFailed;
    if (!transaction.commit(&err)) {
        record.RNo = 0;
        out = failed(label, err);
    }
    return Attempt::Done;
}

} // namespace

QString batchLogMessage(const QString &csno, const QString &tkType)
{
    return QStringLiteral("批號:") + csno + QStringLiteral(" 券別:") + tkType;
}

QString batchLogRemark(const QString &tkNoB, const QString &tkNoE)
{
    return QStringLiteral("起號:") + tkNoB + QStringLiteral(" 迄號:") + tkNoE;
}

int tkcColumnWidth(const QString &column)
{
    // As the suite's TK_C declares them.
    static const QHash<QString, int> widths = {
        {QStringLiteral("CSNO"), 20},    {QStringLiteral("TKType"), 20},
        {QStringLiteral("TKDscp"), 60},  {QStringLiteral("TKNoB"), 30},
        {QStringLiteral("TKNoE"), 30},   {QStringLiteral("StoreID"), 10},
        {QStringLiteral("Remark"), 255},
    };
    return widths.value(column);
}

QString firstTooLongColumn(const TKCRecord &r)
{
    // What reaches the column is the trimmed text (QuotText), counted in
    // characters as the database counts them.
    const std::pair<const char *, const QString *> texts[] = {
        {"CSNO", &r.CSNO},   {"TKType", &r.TKType},   {"TKDscp", &r.TKDscp}, {"TKNoB", &r.TKNoB},
        {"TKNoE", &r.TKNoE}, {"StoreID", &r.StoreID}, {"Remark", &r.Remark},
    };
    for (const auto &[name, text] : texts) {
        const QString column = QString::fromLatin1(name);
        if (text->trimmed().toUcs4().size() > tkcColumnWidth(column))
            return column;
    }
    return {};
}

QString batchDayPart(const QString &storedDate)
{
    const std::optional<QDateTime> day = readDateValue(storedDate.trimmed());
    return day ? day->date().toString(QStringLiteral("yyyyMMdd")) : QString();
}

QString batchLookupSQL(const QString &csno)
{
    return QStringLiteral("Select CSNO From TK_C ") + QStringLiteral(" WHERE CSNO = ") +
           QuotText(csno);
}

bool drawBatchNumber(const QString &dayPart, QString &csno, ErrInfo *failure)
{
    qint64 number = 0;
    QString text;
    if (!getXXNo(QStringLiteral("TK_C"), dayPart, number, text, failure))
        return false;
    csno = issueBatchNumber(dayPart, number);
    return true;
}

BatchFields fieldsOf(const TKCRecord &r)
{
    return {r.TKType, r.TKNoB, r.TKNoE, r.TKDate, r.StoreID, QString::number(r.RNo)};
}

SaveResult addBatch(db::Connection &conn, TKCRecord &record, int seqLens,
                    const std::function<void(const QString &csno)> &beforeInsert)
{
    record.RNo = 0;
    normaliseNumbers(record);
    const QString dayPart = batchDayPart(record.TKDate);
    if (dayPart.isEmpty()) {
        // The issue date is checked where it is typed; an empty one is rule 6.
        SaveResult r = result(SaveOutcome::Refused);
        r.check = checkBatchFields(fieldsOf(record), seqLens);
        if (r.check.passed())
            return failed(QStringLiteral("ExecAddNew"),
                          {13, QStringLiteral("發行日期不是有效的日期: ") + record.TKDate});
        return r;
    }
    SaveResult r = result(SaveOutcome::TooLong);
    // The number goes in last; the day part and the running part fit.
    r.column = firstTooLongColumn(record);
    if (!r.column.isEmpty())
        return r;

    // The number is drawn before the write transaction opens: the draw
    // commits on its own (and its failure row in the action log must stay),
    // and holding the day's counter through the check would queue every add
    // of the day behind it. A number that is then not used leaves a gap.
    for (;;) {
        QString csno;
        ErrInfo drawFailure;
        if (!drawBatchNumber(dayPart, csno, &drawFailure)) {
            r = result(SaveOutcome::NoNumber);
            r.lockConflict = drawFailure.lockConflict;
            return r;
        }
        Attempt attempt = Attempt::Done;
        ErrInfo insertError;
        // Another workstation's lock makes the whole attempt start again;
        // nothing else is tried twice.
        conn.retryOnLock([&](ErrInfo &e) {
            insertError = {};
            attempt = tryAdd(conn, record, seqLens, csno, beforeInsert, r, insertError);
            e = attempt == Attempt::InsertFailed ? insertError : r.error;
            return !e.lockConflict;
        });
        if (attempt == Attempt::Done) {
            if (!r.saved())
                record.CSNO.clear();
            return r;
        }
        if (attempt == Attempt::NumberTaken)
            continue;
        // The insert failed; when another workstation stored the number in
        // the meantime, the next number is drawn.
        bool exists = false;
        ErrInfo err;
        if (batchNumberExists(conn, csno, exists, err) && exists)
            continue;
        record.CSNO.clear();
        record.RNo = 0;
        return failed(QStringLiteral("ADD_TK_C"), insertError);
    }
}

SaveResult updateBatch(db::Connection &conn, TKCRecord &record, int seqLens)
{
    normaliseNumbers(record);
    SaveResult r = result(SaveOutcome::TooLong);
    r.column = firstTooLongColumn(record);
    if (!r.column.isEmpty())
        return r;

    const auto attempt = [&] {
        const QString label = QStringLiteral("ExecUpdate");
        ErrInfo err;
        db::Transaction transaction(conn);
        if (!transaction.beginWrite(&err)) {
            r = failed(label, err);
            return;
        }
        r = checkUnderLock(conn, record, seqLens, label);
        if (!r.saved())
            return;
        int changed = 0;
        if (!UPD_TK_C(record, conn, err, &changed))
            r = failed(QStringLiteral("UPD_TK_C"), err);
        else if (changed == 0)
            r = result(SaveOutcome::Gone);
        else if (!transaction.commit(&err))
            r = failed(label, err);
    };
    conn.retryOnLock([&](ErrInfo &e) {
        attempt();
        e = r.error;
        return !e.lockConflict;
    });
    return r;
}

DeleteResult deleteBatch(db::Connection &conn, const QString &rnoText)
{
    DeleteResult out;
    const QString rno = rnoText.trimmed();
    if (rno.isEmpty())
        return out;
    // The record number goes into the statement as it is, so it must be one.
    for (QChar ch : rno) {
        if (ch < u'0' || ch > u'9')
            return out;
    }
    const auto note = [&out](const QString &label, const ErrInfo &err) {
        out.label = label;
        out.error = err;
        return false;
    };
    const auto attempt = [&] {
        const QString label = QStringLiteral("ExecDelete");
        ErrInfo err;
        db::Transaction transaction(conn);
        if (!transaction.beginWrite(&err))
            return note(label, err);
        const QString sql =
            QStringLiteral("Select * from tk_c ") + QStringLiteral(" Where rno = ") + rno;
        QSqlQuery q;
        if (!conn.select(sql + conn.dialect().rowLock(), q, &err))
            return note(label, err);
        if (!q.next())
            return false;
        TKCRecord &kept = out.kept;
        kept.RNo = recordNumberOf(rno);
        kept.CSNO = q.value(QStringLiteral("CSNO")).toString();
        kept.TKNoB = q.value(QStringLiteral("TKNoB")).toString();
        kept.TKNoE = q.value(QStringLiteral("TKNoE")).toString();
        kept.TKType = q.value(QStringLiteral("TKType")).toString();
        q = QSqlQuery();
        if (!DelByRNo(conn, QStringLiteral("TK_C"), kept.RNo, err))
            return err.isSet() ? note(QStringLiteral("DelByRNo"), err) : false;
        if (!writeLogRow(conn, deleteLogAction, kept.CSNO, kept.TKType, kept.TKNoB, kept.TKNoE,
                         err) ||
            !transaction.commit(&err))
            return note(label, err);
        return true;
    };
    conn.retryOnLock([&](ErrInfo &e) {
        out = {};
        out.deleted = attempt();
        e = out.error;
        return !e.lockConflict;
    });
    return out;
}
