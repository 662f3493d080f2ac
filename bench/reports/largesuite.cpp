// openLargeSuiteList: a suite filled with generated batches, the program started on it and
// every batch listed, for the report benchmarks.
#include "largesuite.h"

#include "base/appcontext.h"
#include "generatedsuite.h"
#include "issue/issuescreen.h"
#include "query/querywindow.h"
#include "scriptedplatform.h"
#include "startup/startsequence.h"

#include <QLineEdit>
#include <QTest>

#include <cstdio>

fmQV310 *openLargeSuiteList(const QString &kind, double scale, ScriptedPlatform &platform,
                            std::unique_ptr<TestDatabase> &pg)
{
    GeneratedSuite suite;
    if (!createGeneratedSuite(platform.tempPath(), kind, scale, platform.store(), suite))
        return nullptr;
    // Moving the database into the caller's pg keeps the PostgreSQL database alive after suite
    // goes out of scope at return, for as long as the caller measures.
    pg = std::move(suite.pg);
    if (!Main()) {
        std::fprintf(stderr, "%s: the program did not start\n", qPrintable(kind));
        return nullptr;
    }
    auto *screen = qobject_cast<fmQV310 *>(app().MainForm);
    if (!screen)
        return nullptr;
    // A window that is never exposed is only reported; the screen is still returned and used.
    if (!QTest::qWaitForWindowExposed(screen))
        std::fprintf(stderr, "the screen was not shown\n");
    // While the query runs, any fmQuery dialog the platform raises has its store field emptied and
    // is confirmed at once, so the list is filled with the whole suite.
    platform.onDialog = [](QDialog &dialog) {
        if (auto *window = qobject_cast<fmQuery *>(&dialog)) {
            window->findChild<QLineEdit *>(QStringLiteral("txtStoreID"))->clear();
            window->cmdOK_Click();
        }
    };
    screen->cmdQuery_Click();
    // The handler is dropped so that later dialogs, such as those of the report being measured,
    // are not answered this way.
    platform.onDialog = nullptr;
    return screen;
}
