// getXXNo, getNoNext, getNoMDB, runningNumberText: running numbers.
#include "runningnumbers.h"

#include "actionlog.h"
#include "base/appcontext.h"
#include "base/errlog.h"
#include "platform/platform.h"
#include "sqlvalues.h"

#include <QSqlQuery>
#include <QVariantMap>

namespace {

// Chosen by getXXNo from the settings: NowSQL other than "now()" selects StoredProcedure,
// otherwise DateQuote other than "'" selects Table, otherwise PostgresFunction.
enum class Method { StoredProcedure, Table, PostgresFunction };

// Draws under the row lock; false with err on any failure. inserted tells
// whether the counter row was created by this draw.
bool drawFromTable(db::Connection &conn, const QString &series, const QString &key, qint64 &number,
                   bool &inserted, ErrInfo &err)
{
    // The read and the write share one write transaction, so the lock taken by the select lasts
    // until commit; if beginWrite fails, nothing has been read.
    db::Transaction transaction(conn);
    if (!transaction.beginWrite(&err))
        return false;
    // Series and key pass through QuotText, which trims them, so " A" and "A" draw from the same
    // counter row.
    const QString read = QStringLiteral("Select * From xxNO") + QStringLiteral(" Where NoCode = ") +
                         QuotText(series) + QStringLiteral("   And NoBy = ") + QuotText(key);
    QSqlQuery q;
    // With the dialect's row-lock clause, a second workstation cannot read the same NoNext before
    // this update commits; without it, both would hand out one number.
    if (!conn.select(read + conn.dialect().rowLock(), q, &err))
        return false;
    const QString now = QuotDate(platform::current().now());
    QString write;
    // No row found means this draw creates the counter.
    inserted = !q.next();
    if (!inserted) {
        // NoNext is the number to hand out now, and the row keeps the one after it: NoNext 7 draws
        // 7 and stores 8.
        number = q.value(QStringLiteral("NoNext")).toLongLong();
        write = QStringLiteral("UPDATE xxNO SET NoNext = ") + QString::number(number + 1) +
                QStringLiteral(", UpdDate = ") + now + QStringLiteral(" Where NoCode = ") +
                QuotText(series) + QStringLiteral(" And NoBy = ") + QuotText(key);
    } else {
        // A new counter hands out 1 and stores 2, the same state an update from NoNext 1 would
        // leave.
        number = 1;
        write =
            QStringLiteral("INSERT INTO xxNO (NoCode, NoBy, NoNext, FileDate, UpdDate) VALUES (") +
            QuotText(series) + QStringLiteral(", ") + QuotText(key) + QStringLiteral(", 2, ") +
            now + QStringLiteral(", ") + now + u')';
    }
    // Drops the select's result set before the write runs on the same connection.
    q = QSqlQuery();
    // Commit runs only after the write succeeds; the short-circuit skips it when the write fails.
    return conn.execute(write, nullptr, &err) && transaction.commit(&err);
}

} // namespace

// Key "A" with 7 gives "A-007"; with 1234 gives "A1234". From 1000 up the width of 4 pads nothing,
// so 10000 gives "A10000".
QString runningNumberText(const QString &key, qint64 number)
{
    if (number <= 999)
        return key + QStringLiteral("-%1").arg(number, 3, 10, QLatin1Char('0'));
    return key + QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

bool getNoNext(const QString &series, const QString &key, QString &numberText, qint64 *number,
               ErrInfo *failure)
{
    db::Connection *conn = app().MainConnection.get();
    // Starts as notConnected so that, with no main connection, the log and failure name that
    // reason.
    ErrInfo err = db::notConnected();
    QVariantMap outputs;
    if (!conn || !conn->callProcedure(QStringLiteral("getNoNext"), {series, key}, outputs, &err)) {
        WriteErrLogQuiet(QStringLiteral("getNoNext"), err);
        if (failure)
            *failure = err;
        return false;
    }
    // The text comes from the procedure as it is; runningNumberText is not applied here.
    numberText = outputs.value(QStringLiteral("@pNoStr")).toString();
    if (number)
        *number = outputs.value(QStringLiteral("@pNoNext")).toLongLong();
    return true;
}

bool getNoMDB(const QString &series, const QString &key, qint64 &number, QString *numberText,
              ErrInfo *failure)
{
    db::Connection *conn = app().MainConnection.get();
    if (!conn) {
        // Without a connection it returns before any draw, so number is left as the caller passed
        // it.
        WriteErrLogQuiet(QStringLiteral("getNoMDB"), db::notConnected());
        if (failure)
            *failure = db::notConnected();
        return false;
    }
    ErrInfo err;
    bool inserted = false;
    // The whole draw again while another workstation holds the lock.
    auto draw = [&](ErrInfo &e) { return drawFromTable(*conn, series, key, number, inserted, e); };
    bool ok = conn->retryOnLock(draw, &err);
    // Two workstations may both find no counter row; the one whose insert
    // lost to the other's draws again from the row that now exists.
    if (!ok && inserted && !err.lockConflict)
        ok = conn->retryOnLock(draw, &err);
    if (!ok) {
        WriteErrLogQuiet(QStringLiteral("getNoMDB"), err);
        if (failure)
            *failure = err;
        return false;
    }
    // The table method builds its text locally from key and number.
    if (numberText)
        *numberText = runningNumberText(key, number);
    return true;
}

bool getXXNo(const QString &series, const QString &key, qint64 &number, QString &numberText,
             ErrInfo *failure)
{
    AppContext &c = app();
    ErrInfo methodFailure;
    Method method = Method::PostgresFunction;
    // With NowSQL "now()" and DateQuote "'" the PostgreSQL function is used; any other NowSQL
    // means the stored procedure, whatever DateQuote is.
    if (c.NowSQL != QLatin1String("now()"))
        method = Method::StoredProcedure;
    else if (c.DateQuote != QLatin1String("'"))
        method = Method::Table;

    bool drawn = false;
    // Only the stored-procedure method changes this prefix; the table and function methods keep
    // it.
    QString prefix = QStringLiteral("編號程序錯誤-");
    QString action;
    switch (method) {
    case Method::StoredProcedure:
        prefix = QStringLiteral("SQL編號程序錯誤-");
        action = QStringLiteral("getNoNext");
        drawn = getNoNext(series, key, numberText, &number, &methodFailure);
        break;
    case Method::Table:
        action = QStringLiteral("getNoMDB");
        drawn = getNoMDB(series, key, number, &numberText, &methodFailure);
        break;
    case Method::PostgresFunction: {
        action = QStringLiteral("getNo_PGSQL");
        // The function is read as a one-row select with the columns pnonext and pnonextstr.
        const QString sql = QStringLiteral("Select * From getnonext( ") + QuotText(series) +
                            QStringLiteral(", ") + QuotText(key) + QStringLiteral(" )");
        QSqlQuery q;
        ErrInfo err = db::notConnected();
        // A failed connection or query returns at once under its own log name, skipping LastMsg
        // and the action log below; failure gets err, not methodFailure.
        if (!c.MainConnection || !c.MainConnection->select(sql, q, &err)) {
            WriteErrLogQuiet(QStringLiteral("basADODB_getXXNo"), err);
            if (failure)
                *failure = err;
            return false;
        }
        // No row leaves drawn false with methodFailure empty, which is the "empty when the method
        // ran and gave none" case.
        if (q.next()) {
            number = q.value(QStringLiteral("pnonext")).toLongLong();
            numberText = q.value(QStringLiteral("pnonextstr")).toString();
            drawn = true;
        }
        break;
    }
    }
    if (drawn)
        return true;
    if (failure)
        *failure = methodFailure;
    // LastMsg names the prefix, series and key, and goes to the action log under the method's
    // name.
    c.LastMsg = prefix + QStringLiteral("NoCode:") + series + QStringLiteral("/NoBy:") + key;
    WriteAPLog(platform::programCode(), action, c.LastMsg);
    return false;
}
