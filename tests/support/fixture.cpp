// DatabaseFixture: the scripted start on a fresh test database.
#include "fixture.h"

#include "base/appcontext.h"

#include <QSqlQuery>

DatabaseFixture::DatabaseFixture(const QString &kind, const QStringList &schemas)
    : database(kind, schemas)
{
}

bool DatabaseFixture::open()
{
    // The connection is tried only when the database was made, so a failed set-up never touches
    // MainConnection.
    return database.isValid() && database.connectMain();
}

QString DatabaseFixture::openError() const
{
    if (!database.isValid())
        return database.error();
    // With a valid database, the reason the connection failed is taken from the platform's error
    // log.
    return QStringLiteral("cannot open MainConnection: ") + platform.errorLog();
}

bool DatabaseFixture::exec(const QString &sql)
{
    // Before open() succeeds there is no MainConnection, so this and the two readers below give
    // false, -1 or null and run nothing.
    return app().MainConnection && app().MainConnection->execute(sql);
}

int DatabaseFixture::count(const QString &sql)
{
    QSqlQuery q;
    if (!app().MainConnection || !app().MainConnection->select(sql, q) || !q.next())
        return -1;
    return q.value(0).toInt();
}

QVariant DatabaseFixture::value(const QString &sql)
{
    QSqlQuery q;
    if (!app().MainConnection || !app().MainConnection->select(sql, q) || !q.next())
        return {};
    return q.value(0);
}
