// qv310-suite: creates a suite folder and hands a user over to QV310 as the
// suite's menu program would.

#include "platform/settingsstore.h"
#include "suitesetup.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

int usage()
{
    std::fputs("usage:\n"
               "  qv310-suite create DIR [--postgres "
               "\"Server=..;Port=..;Uid=..;Pwd=..;Database=..\"] [--empty]\n"
               "  qv310-suite install DIR --exe PATH --catalog PATH\n"
               "  qv310-suite handover DIR [--user USERID]\n",
               stderr);
    return 2;
}

QString option(const QStringList &args, const QString &name, const QString &fallback = {})
{
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3)
        return usage();
    const QString command = args[1];
    const QString folder = args[2];
    QString error;
    bool ok = false;
    if (command == QLatin1String("create")) {
        suite::Options options;
        options.postgres = option(args, QStringLiteral("--postgres"));
        options.demoData = !args.contains(QStringLiteral("--empty"));
        ok = suite::create(folder, options, &error);
    } else if (command == QLatin1String("install")) {
        ok = suite::install(folder, option(args, QStringLiteral("--exe")),
                            option(args, QStringLiteral("--catalog")), &error);
    } else if (command == QLatin1String("handover")) {
        FileSettingsStore store(FileSettingsStore::defaultRootFolder());
        ok = suite::handover(
            folder, option(args, QStringLiteral("--user"), QStringLiteral("ADMIN")), store, &error);
    } else {
        return usage();
    }
    if (!ok)
        std::fprintf(stderr, "qv310-suite %s: %s\n", qPrintable(command), qPrintable(error));
    return ok ? 0 : 1;
}
