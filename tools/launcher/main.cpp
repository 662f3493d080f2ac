// qv310: the command of the desktop menu entry; hands the user over to the
// suite and starts the suite's program in its place.
#include "help/qv310.h"
#include "installlayout.h"
#include "launcher.h"
#include "platform/desktopplatform.h"
#include "platform/fonts.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(help::text, stdout);
            return 0;
        }
    }
    // The program gets the arguments as given, before Qt takes its own, and
    // the desktop's start-up notice, which Qt takes out of the environment:
    // the program's window is the one that ends it.
    std::vector<char *> arguments(argv, argv + argc);
    arguments.push_back(nullptr);
    const char *notices[] = {"DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN"};
    QList<QByteArray> noticeValues;
    for (const char *name : notices)
        noticeValues.append(qgetenv(name));

    QApplication application(argc, argv);
    platform::installFontSubstitutes();
    QFont font = QApplication::font();
    font.setFamilies(platform::programFamilies());
    QApplication::setFont(font);
    DesktopPlatform desktop;
    platform::install(&desktop);

    const QDir here(QCoreApplication::applicationDirPath());
    const launcher::Installed installed{
        QDir::cleanPath(here.absoluteFilePath(QString::fromUtf8(installed::programFromTools))),
        QDir::cleanPath(here.absoluteFilePath(QString::fromUtf8(installed::catalogFromTools)))};
    const QString program = launcher::prepare(desktop.settings(), installed);
    if (program.isEmpty())
        return 1;

    // The program takes this process over, so the desktop sees one program
    // from the menu entry to its exit status.
    for (qsizetype i = 0; i < noticeValues.size(); ++i) {
        if (!noticeValues[i].isEmpty())
            qputenv(notices[i], noticeValues[i]);
    }
    const QByteArray path = QFile::encodeName(program);
    arguments[0] = const_cast<char *>(path.constData());
    ::execv(path.constData(), arguments.data());
    const int failure = errno;
    platform::messageBox(QStringLiteral("無法啟動 %1:\n%2")
                             .arg(program, QString::fromLocal8Bit(std::strerror(failure))),
                         platform::MsgIcon::Critical);
    platform::install(nullptr);
    return 1;
}
