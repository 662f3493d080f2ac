// TicketDatabases: one test database per kind for a whole test class, emptied between rows.
#pragma once

#include "base/appcontext.h"
#include "scriptedplatform.h"
#include "testdb.h"
#include "ticketfixture.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <map>
#include <memory>

// Creating a PostgreSQL database costs far more than emptying one, so the rows
// of a table share a database per kind and start from empty ticket tables.
class TicketDatabases
{
public:
    ScriptedPlatform platform;

    // Makes MainConnection point at an empty database of the kind.
    bool use(const QString &kind, QString *error)
    {
        auto &slot = m_databases[kind];
        if (!slot)
            slot = std::make_unique<TestDatabase>(
                kind, QStringList{QStringLiteral("system"), QStringLiteral("tickets")});
        if (!slot->isValid()) {
            *error = slot->error();
            return false;
        }
        if (!slot->connectMain()) {
            *error = QStringLiteral("cannot connect");
            return false;
        }
        for (const char *table : {"TK_C", "TK_H", "TK_I", "xxAPLOG", "xxNO", "xxCODE", "store"}) {
            if (!exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table))) {
                *error = QStringLiteral("cannot empty ") + QString::fromLatin1(table);
                return false;
            }
        }
        // Saved batches name these types and stores.
        if (!ticketfixture::insertCodes(ticketfixture::standardTypes, ticketfixture::standardStores,
                                        error))
            return false;
        app().UserID = QStringLiteral("ADMIN");
        app().LoginWS = QStringLiteral("WS-TEST");
        QFile::remove(app().ErrFile);
        platform.boxes.clear();
        platform.answers.clear();
        return true;
    }

    TestDatabase &database(const QString &kind) { return *m_databases.at(kind); }

    static bool exec(const QString &sql) { return app().MainConnection->execute(sql); }

    static QVariant value(const QString &sql)
    {
        QSqlQuery q;
        if (!app().MainConnection->select(sql, q) || !q.next())
            return {};
        return q.value(0);
    }

    static int count(const QString &sql) { return value(sql).toInt(); }

    // Rows as texts, one line per row with the columns joined by "|".
    static QStringList rows(const QString &sql)
    {
        QStringList out;
        QSqlQuery q;
        if (!app().MainConnection->select(sql, q))
            return {QStringLiteral("query failed: ") + sql};
        while (q.next()) {
            QStringList columns;
            for (int i = 0; i < q.record().count(); ++i)
                columns << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            out << columns.join(u'|');
        }
        return out;
    }

    // Adds a batch row directly, as another program or an earlier run would.
    static qint64 insertBatch(const QString &csno, const QString &type, const QString &first,
                              const QString &last)
    {
        QSqlQuery q;
        exec(QStringLiteral("INSERT INTO TK_C (CSNO, TKType, TKDscp, TKNoB, TKNoE, TKDate, "
                            "TKValidDate, TKCount, StoreID, Remark, FileDate) VALUES ('%1', "
                            "'%2', '票券', '%3', '%4', '2024-03-01', '2025-02-28', 1, 'A01', "
                            "'', '2024-03-01 09:00:00')")
                 .arg(csno, type, first, last));
        return value(QStringLiteral("SELECT RNo FROM TK_C WHERE CSNO = '%1'").arg(csno))
            .toLongLong();
    }

private:
    std::map<QString, std::unique_ptr<TestDatabase>> m_databases;
};

#define USE_DATABASE(dbs, kind)                                                                    \
    do {                                                                                           \
        QString useError;                                                                          \
        QVERIFY2((dbs).use(kind, &useError), qPrintable(useError));                                \
    } while (false)
