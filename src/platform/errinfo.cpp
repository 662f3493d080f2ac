// ErrInfo, db::errorOf, db::isLockConflict: the failure a routine traps.
#include "errinfo.h"

#include "dialect.h"

#include <QSqlError>

#include <algorithm>

namespace db {

ErrInfo errorOf(const QSqlError &error, bool lockConflict)
{
    bool ok = false;
    int number = error.nativeErrorCode().toInt(&ok);
    if (!ok || number == 0)
        number = static_cast<int>(error.type()) == 0 ? 1 : 1000 + static_cast<int>(error.type());
    QString text = error.text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("資料庫錯誤");
    // The driver's own words stay for whoever reads the error file.
    if (lockConflict)
        text = QStringLiteral("資料庫正被其他工作站使用中, 請稍後再試 (") + text + u')';
    return {number, text, lockConflict};
}

ErrInfo errorOf(const QSqlError &error)
{
    return errorOf(error, isLockConflict(error));
}

bool isLockConflict(const QSqlError &error)
{
    const QList<const Dialect *> dialects = Dialect::all();
    return std::any_of(dialects.cbegin(), dialects.cend(),
                       [&error](const Dialect *d) { return d->isLockConflict(error); });
}

} // namespace db
