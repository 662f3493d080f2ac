// ErrInfo, db::errorOf, db::isLockConflict: the failure a routine traps.
#include "errinfo.h"

#include <QSqlError>

#include <sqlite3.h>

namespace db {

ErrInfo errorOf(const QSqlError &error)
{
    bool ok = false;
    int number = error.nativeErrorCode().toInt(&ok);
    if (!ok || number == 0)
        number = static_cast<int>(error.type()) == 0 ? 1 : 1000 + static_cast<int>(error.type());
    QString text = error.text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("資料庫錯誤");
    const bool lock = isLockConflict(error);
    // The driver's own words stay for whoever reads the error file.
    if (lock)
        text = QStringLiteral("資料庫正被其他工作站使用中, 請稍後再試 (") + text + u')';
    return {number, text, lock};
}

bool isLockConflict(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    bool numeric = false;
    const int sqliteCode = code.toInt(&numeric) & 0xFF;
    if (numeric && (sqliteCode == SQLITE_BUSY || sqliteCode == SQLITE_LOCKED))
        return error.databaseText().contains(QLatin1String("locked"), Qt::CaseInsensitive);
    return code == QLatin1String("40P01") || code == QLatin1String("55P03");
}

} // namespace db
