// readFirstBatch: what the start benchmark's yardstick windows do with the
// suite's database before they show.
#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// Opens the SQLite database file and reads its first issue batch's number;
// 0 when done, else the exit code that says which step failed.
inline int readFirstBatch(const char *file, QString *csno)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QString::fromLocal8Bit(file));
    if (!db.open())
        return 3;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT CSNO FROM TK_C ORDER BY CSNO LIMIT 1")) || !q.next())
        return 4;
    *csno = q.value(0).toString();
    return 0;
}
