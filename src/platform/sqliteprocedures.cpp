// db::sqlite::hasProcedure, callProcedure, inTransaction: the suite's stored procedures on SQLite.
#include "sqliteprocedures.h"

#include "dbconnection.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace db::sqlite {

namespace {

ErrInfo failure(const QSqlQuery &q)
{
    return errorOf(q.lastError());
}

// getNoNext(series, key): hands out the next number of the counter in xxNO.
// The write lock is taken before the counter is read (BEGIN IMMEDIATE), so
// concurrent processes on the same file queue and never get the same number.
bool getNoNext(QSqlDatabase &db, const QVariantList &inputs, QVariantMap &outputs, ErrInfo *err)
{
    // Fewer than two inputs fail before any transaction is begun; inputs past the second are
    // ignored.
    if (inputs.size() < 2) {
        if (err)
            *err = {450, QStringLiteral("getNoNext: 參數不足")};
        return false;
    }
    const QString series = inputs[0].toString();
    const QString key = inputs[1].toString();
    // Inside a caller's transaction no BEGIN, COMMIT or ROLLBACK is issued here, so the caller's
    // commit or rollback decides whether the number is kept.
    const bool ownTransaction = !inTransaction(db);
    QSqlQuery q(db);
    auto fail = [&](const QSqlQuery &failed) {
        if (err)
            *err = failure(failed);
        if (ownTransaction)
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return false;
    };
    if (ownTransaction && !q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return fail(q);

    const QString now =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    q.prepare(QStringLiteral("SELECT NoNext FROM xxNO WHERE NoCode = ? AND NoBy = ?"));
    q.addBindValue(series);
    q.addBindValue(key);
    if (!q.exec())
        return fail(q);
    // With no row yet, 1 is handed out and the new row stores 2 as the next number, matching what
    // the UPDATE path would have left.
    qint64 number = 1;
    QSqlQuery write(db);
    if (q.next()) {
        number = q.value(0).toLongLong();
        // The SELECT's statement is released before the write runs on the same connection.
        q.finish();
        write.prepare(QStringLiteral(
            "UPDATE xxNO SET NoNext = ?, UpdDate = ? WHERE NoCode = ? AND NoBy = ?"));
        write.addBindValue(number + 1);
        write.addBindValue(now);
        write.addBindValue(series);
        write.addBindValue(key);
    } else {
        q.finish();
        write.prepare(QStringLiteral("INSERT INTO xxNO (NoCode, NoBy, NoNext, FileDate, UpdDate) "
                                     "VALUES (?, ?, 2, ?, ?)"));
        write.addBindValue(series);
        write.addBindValue(key);
        write.addBindValue(now);
        write.addBindValue(now);
    }
    if (!write.exec())
        return fail(write);
    if (ownTransaction && !q.exec(QStringLiteral("COMMIT")))
        return fail(q);

    // The key with a dash and three digits up to 999, without the dash and with at least four
    // digits after: key A gives A-007 for 7 and A1000 for 1000.
    const QString text = number <= 999
                             ? key + QStringLiteral("-%1").arg(number, 3, 10, QLatin1Char('0'))
                             : key + QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
    outputs.insert(QStringLiteral("@pNoNext"), number);
    outputs.insert(QStringLiteral("@pNoStr"), text);
    return true;
}

} // namespace

bool hasProcedure(const QString &name)
{
    return name.compare(QLatin1String("getNoNext"), Qt::CaseInsensitive) == 0;
}

bool callProcedure(QSqlDatabase &db, const QString &name, const QVariantList &inputs,
                   QVariantMap &outputs, ErrInfo *err)
{
    // getNoNext is the only procedure, matched without case; any other name fails with the error
    // set.
    if (name.compare(QLatin1String("getNoNext"), Qt::CaseInsensitive) == 0)
        return getNoNext(db, inputs, outputs, err);
    if (err)
        *err = {-2147217900, QStringLiteral("找不到預存程序: ") + name};
    return false;
}

bool inTransaction(const QSqlDatabase &db)
{
    // Only a handle of the SQLite driver is read. Any other driver, or no handle, answers false.
    // sqlite3_get_autocommit gives 0 while an explicit transaction is open.
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *sqlite = *static_cast<sqlite3 *const *>(handle.data());
    return sqlite && sqlite3_get_autocommit(sqlite) == 0;
}

} // namespace db::sqlite
