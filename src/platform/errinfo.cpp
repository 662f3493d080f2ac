// ErrInfo, db::errorOf: the failure a routine traps.
#include "errinfo.h"

#include <QSqlError>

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
    return {number, text};
}

} // namespace db
