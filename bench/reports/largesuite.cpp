// openLargeSuiteList: a suite filled with generated batches, the program started on it and
// every batch listed, for the report benchmarks.
#include "largesuite.h"

#include "base/appcontext.h"
#include "db/connection.h"
#include "generator.h"
#include "issue/issuescreen.h"
#include "platform/dbconnection.h"
#include "query/querywindow.h"
#include "scriptedplatform.h"
#include "startup/startsequence.h"
#include "suitesetup.h"
#include "testdb.h"

#include <QLineEdit>
#include <QTest>

#include <cstdio>

fmQV310 *openLargeSuiteList(const QString &kind, double scale, ScriptedPlatform &platform,
                            std::unique_ptr<TestDatabase> &pg)
{
    suite::Options options;
    if (kind == QLatin1String("postgresql")) {
        pg = std::make_unique<TestDatabase>(kind, QStringList());
        if (!pg->isValid()) {
            std::fprintf(stderr, "postgresql: %s\n", qPrintable(pg->error()));
            return nullptr;
        }
        const auto c = db::parseConnectionString(pg->connectionString());
        options.postgres =
            QStringLiteral("Server=%1;Port=%2;Uid=%3;Pwd=%4;Database=%5")
                .arg(c.value(QStringLiteral("server")), c.value(QStringLiteral("port")),
                     c.value(QStringLiteral("uid")), c.value(QStringLiteral("pwd")),
                     c.value(QStringLiteral("database")));
    }
    const QString folder = platform.tempPath();
    QString error;
    if (!suite::create(folder, options, &error) ||
        !suite::install(folder, QStringLiteral(QV310_EXE), QStringLiteral(QV310_CATALOG), &error) ||
        !suite::handover(folder, QStringLiteral("ADMIN"), platform.store(), &error)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(kind), qPrintable(error));
        return nullptr;
    }
    const QString mainCs = pg ? pg->connectionString()
                              : QStringLiteral("Driver={SQLite3};Database=") + folder +
                                    QStringLiteral("/DAT/MAIN.DB;");
    {
        ErrInfo err;
        ConnectionPtr conn = db::Connection::open(mainCs, 9, 0, &err);
        generator::Options data;
        data.scale.batches = qMax(1, int(data.scale.batches * scale));
        data.scale.sales = qMax(1, int(data.scale.sales * scale));
        data.scale.tickets = qMax(qint64(1), qint64(double(data.scale.tickets) * scale));
        data.replace = true;
        generator::Result generated;
        if (!conn || !generator::generate(*conn, data, &generated, &error)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(kind), qPrintable(error));
            return nullptr;
        }
    }
    if (!Main()) {
        std::fprintf(stderr, "%s: the program did not start\n", qPrintable(kind));
        return nullptr;
    }
    auto *screen = qobject_cast<fmQV310 *>(app().MainForm);
    if (!screen)
        return nullptr;
    if (!QTest::qWaitForWindowExposed(screen))
        std::fprintf(stderr, "the screen was not shown\n");
    platform.onDialog = [](QDialog &dialog) {
        if (auto *window = qobject_cast<fmQuery *>(&dialog)) {
            window->findChild<QLineEdit *>(QStringLiteral("txtStoreID"))->clear();
            window->cmdOK_Click();
        }
    };
    screen->cmdQuery_Click();
    platform.onDialog = nullptr;
    return screen;
}
