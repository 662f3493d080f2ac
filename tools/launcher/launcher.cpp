// launcher::defaultSuiteFolder, prepare: what the desktop menu's qv310 does
// before the suite's program starts in its place.
#include "launcher.h"

#include "platform/platform.h"
#include "platform/settingsstore.h"
#include "suitesetup.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace launcher {

namespace {

const QString defaultUser = QStringLiteral("ADMIN");

// A suite qv310-suite set up: only those can be handed over from here.
bool isSuite(const QString &folder)
{
    return !folder.isEmpty() && QFileInfo(folder + QStringLiteral("/DAT/SUITE.INI")).isFile();
}

bool exists(const QString &file)
{
    return !file.isEmpty() && QFileInfo(file).isFile();
}

// The commands that make a suite, for a person to copy.
QString firstRunText(const QString &tried, const QString &folder, bool offerDemo)
{
    QString text = tried.isEmpty() ? QStringLiteral("尚未設定票券發行作業的套件資料夾。")
                                   : QStringLiteral("「%1」不是由 qv310-suite 設定的套件資料夾 "
                                                    "(找不到 DAT/SUITE.INI)。")
                                         .arg(tried);
    text += QStringLiteral("\n\n以示範資料建立套件, 並以使用者 ADMIN 開啟:\n"
                           "  qv310-suite create %1\n"
                           "  qv310-suite install %1\n"
                           "  qv310-suite handover %1 --user ADMIN\n\n"
                           "使用現有的套件:\n"
                           "  qv310-suite handover 套件資料夾 --user 使用者代號\n\n"
                           "之後選單中的 QV310 都開啟最後交付的套件與使用者 "
                           "(環境變數 QV310_SUITE 與 QV310_USER 可另行指定)。")
                .arg(folder);
    if (offerDemo)
        text += QStringLiteral("\n\n要現在建立示範套件並開啟嗎?");
    return text;
}

// Creates the demo suite in the folder from the installed program, as the
// first-run text's commands would; false after saying why.
bool createDemo(const QString &folder, const QString &user, const Installed &installed,
                SettingsStore &store)
{
    QString error;
    if (suite::create(folder, {}, &error) &&
        suite::install(folder, installed.program, installed.catalog, &error) &&
        suite::handover(folder, user, store, &error))
        return true;
    platform::messageBox(QStringLiteral("無法建立示範套件 %1:\n%2").arg(folder, error),
                         platform::MsgIcon::Critical);
    return false;
}

} // namespace

QString defaultSuiteFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/qv310/suite");
}

QString prepare(SettingsStore &store, const Installed &installed)
{
    const suite::DesktopChoice last = suite::desktopChoice(store);
    QString user = qEnvironmentVariable("QV310_USER");
    if (user.isEmpty())
        user = last.user.isEmpty() ? defaultUser : last.user;

    // A folder named in the environment is meant, so another one never
    // stands in for it; a remembered one may have been removed since.
    const QString named = qEnvironmentVariable("QV310_SUITE");
    const QString fallback = defaultSuiteFolder();
    QString folder;
    QString tried;
    if (!named.isEmpty()) {
        if (isSuite(named))
            folder = named;
        else
            tried = named;
    } else if (isSuite(last.folder)) {
        folder = last.folder;
    } else if (isSuite(fallback)) {
        folder = fallback;
    } else {
        tried = last.folder;
    }

    if (folder.isEmpty()) {
        const bool offerDemo = named.isEmpty() && exists(installed.program) &&
                               exists(installed.catalog) &&
                               suite::existingDatabases(fallback).isEmpty();
        const platform::MsgAnswer answer = platform::messageBox(
            firstRunText(tried, fallback, offerDemo), platform::MsgIcon::Information,
            offerDemo ? platform::MsgButtons::YesNo : platform::MsgButtons::OK);
        if (!offerDemo || answer != platform::MsgAnswer::Yes ||
            !createDemo(fallback, user, installed, store))
            return {};
        return fallback + QStringLiteral("/EXE/QV310");
    }

    const QString program = folder + QStringLiteral("/EXE/QV310");
    if (!QFileInfo(program).isExecutable()) {
        platform::messageBox(QStringLiteral("套件資料夾 %1 中還沒有程式 (EXE/QV310)。"
                                            "請以下列命令安裝:\n  qv310-suite install %1")
                                 .arg(folder),
                             platform::MsgIcon::Exclamation);
        return {};
    }
    QString error;
    if (!suite::handover(folder, user, store, &error)) {
        platform::messageBox(
            QStringLiteral("無法將使用者 %1 交付給套件 %2:\n%3").arg(user, folder, error),
            platform::MsgIcon::Critical);
        return {};
    }
    return program;
}

} // namespace launcher
