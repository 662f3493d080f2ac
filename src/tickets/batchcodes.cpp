// matchCode, matchTicketType, matchStore, codeRefusal
#include "batchcodes.h"

#include "batchentry.h"
#include "platform/dbconnection.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

CodeMatch readList(db::Connection &connection, const QString &sql, bool named,
                   QList<CodeEntry> &list)
{
    // CodeMatch starts as Unreadable, so each early return below reports the list as unreadable
    // with its error filled in.
    CodeMatch m;
    QSqlQuery q;
    if (!connection.select(sql, q, &m.error))
        return m;
    while (q.next()) {
        // The code comes from the first column and, for a named list only, the name from the
        // second; both are trimmed, so matchCode compares trimmed text.
        list.append(
            {q.value(0).toString().trimmed(), named ? q.value(1).toString().trimmed() : QString()});
    }
    if (q.lastError().isValid()) {
        m.error = db::errorOf(q.lastError());
        return m;
    }
    // Found here means only that the list was read; matchCode decides about an empty list.
    m.result = CodeMatch::Result::Found;
    return m;
}

CodeMatch matchList(db::Connection &connection, const QString &sql, bool named,
                    const QString &typed)
{
    QList<CodeEntry> list;
    const CodeMatch read = readList(connection, sql, named, list);
    if (!read.found())
        return read;
    return matchCode(list, typed);
}

} // namespace

CodeMatch matchCode(const QList<CodeEntry> &list, const QString &typed)
{
    CodeMatch m;
    if (list.isEmpty()) {
        m.result = CodeMatch::Result::EmptyList;
        return m;
    }
    const QString wanted = typed.trimmed();
    m.result = CodeMatch::Result::Unknown;
    // Counts the codes equal to the typed text when letter case is ignored; the first of them is
    // remembered.
    int alike = 0;
    for (const CodeEntry &entry : list) {
        if (entry.code == wanted) {
            m.result = CodeMatch::Result::Found;
            m.entry = entry;
            return m;
        }
        // With the list {"ab"}, typed "AB" finds "ab"; with {"ab","Ab"}, typed "AB" finds two,
        // stays Unknown and the entry is cleared.
        if (entry.code.compare(wanted, Qt::CaseInsensitive) == 0 && ++alike == 1)
            m.entry = entry;
    }
    // Two codes that differ only in case leave the typed one undecided.
    if (alike == 1)
        m.result = CodeMatch::Result::Found;
    else
        m.entry = {};
    return m;
}

CodeMatch matchTicketType(db::Connection &connection, const QString &typed)
{
    return matchList(connection, ticketTypePickSQL(), true, typed);
}

CodeMatch matchStore(db::Connection &connection, const QString &typed)
{
    return matchList(connection, storePickSQL(), false, typed);
}

QString codeRefusal(CodeKind kind, CodeMatch::Result result)
{
    const bool type = kind == CodeKind::TicketType;
    switch (result) {
    case CodeMatch::Result::Found:
        // Found has no message; callers ask for one only after a failed match.
        return {};
    case CodeMatch::Result::Unknown:
        return type ? QStringLiteral("票券類型不存在,請按[F8]選取")
                    : QStringLiteral("分店別不存在,請按[F8]選取");
    case CodeMatch::Result::EmptyList:
        return type ? QStringLiteral("代碼表沒有票券類型,無法發行票券")
                    : QStringLiteral("分店資料沒有分店,無法發行票券");
    case CodeMatch::Result::Unreadable:
        return type ? QStringLiteral("無法讀取票券類型代碼表") : QStringLiteral("無法讀取分店資料");
    }
    return {};
}
