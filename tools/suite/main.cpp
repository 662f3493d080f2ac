// qv310-suite: creates a suite folder, installs the program into it, hands a user over to
// QV310 as the suite's menu program would, and sets up the head-office ticket database.

#include "base/appcontext.h"
#include "headoffice.h"
#include "help/qv310-suite.h"
#include "installlayout.h"
#include "platform/dbconnection.h"
#include "platform/settingsstore.h"
#include "suitesetup.h"
#include "tickets/tickethost.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

// Read for the administrator's password when --postgres carries none and --password-stdin is
// absent.
const char passwordVariable[] = "PGPASSWORD";
// Read when --role-password-stdin is absent. When it is unset, the role password is empty and
// setUpHeadOffice refuses it.
const char rolePasswordVariable[] = "QV310_ROLE_PASSWORD";

int usage()
{
    // The help goes to standard error with code 2, because it answers a command line that could
    // not be used.
    std::fputs(help::text, stderr);
    return 2;
}

QString option(const QStringList &args, const QString &name, const QString &fallback = {})
{
    // Only the first occurrence counts. A name that is absent, or is the last argument, gives
    // fallback. The value is not checked, so "--user --suite" yields "--suite".
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
}

bool lineFromStdin(QString *text)
{
    std::string line;
    // Each call reads the next line, and it fails only at the end of input.
    if (!std::getline(std::cin, line))
        return false;
    *text = QString::fromStdString(line);
    if (text->endsWith(u'\r'))
        text->chop(1);
    return true;
}

// The password for a --postgres string without one; false when standard input
// was asked for and gave no line.
bool postgresPassword(const QString &command, const QStringList &args, const QString &postgres,
                      QString *password)
{
    const QMap<QString, QString> pairs = db::parseConnectionString(postgres);
    // A string that already has a password keeps it, with a warning, and *password is left
    // untouched.
    if (pairs.contains(QStringLiteral("pwd")) || pairs.contains(QStringLiteral("password"))) {
        std::fprintf(stderr,
                     "qv310-suite %s: warning: a password on the command line is visible to "
                     "every user in the process list; use PGPASSWORD or --password-stdin\n",
                     qPrintable(command));
        return true;
    }
    if (args.contains(QStringLiteral("--password-stdin")))
        return lineFromStdin(password);
    *password = qEnvironmentVariable(passwordVariable);
    return true;
}

// headoffice: the database and role, then the lines the stores' ZAROVUZ.INI
// needs, the password scrambled with the key of the suite given (--suite DIR).
int headOffice(const QStringList &args)
{
    suite::HeadOfficeOptions options;
    options.postgres = option(args, QStringLiteral("--postgres"));
    // Without --role, the struct's default role is kept.
    options.role = option(args, QStringLiteral("--role"), options.role);
    if (options.postgres.isEmpty()) {
        std::fputs("qv310-suite headoffice: --postgres is needed\n", stderr);
        return 2;
    }
    if (!postgresPassword(QStringLiteral("headoffice"), args, options.postgres,
                          &options.postgresPassword)) {
        std::fputs("qv310-suite headoffice: no password on standard input\n", stderr);
        return 1;
    }
    // When --postgres has no password and both stdin flags are given, the administrator's password
    // is the first line and the role's password the second, since postgresPassword read first.
    if (args.contains(QStringLiteral("--role-password-stdin"))) {
        if (!lineFromStdin(&options.rolePassword)) {
            std::fputs("qv310-suite headoffice: no role password on standard input\n", stderr);
            return 1;
        }
    } else {
        options.rolePassword = qEnvironmentVariable(rolePasswordVariable);
    }
    QString error;
    if (!suite::setUpHeadOffice(options, &error)) {
        std::fprintf(stderr, "qv310-suite headoffice: %s\n", qPrintable(error));
        return 1;
    }
    const QString folder = option(args, QStringLiteral("--suite"));
    // This is set only after the database work succeeded, so the INI of the given suite is in
    // place before the password setting is produced.
    if (!folder.isEmpty())
        app().IniFile = QDir(folder).filePath(QStringLiteral("DAT/ZAROVUZ.INI"));
    const QMap<QString, QString> pg = db::parseConnectionString(options.postgres);
    // The lines go to standard output, ready to add to the stores' ZAROVUZ.INI. The role password
    // appears only as ticketHostPasswordSetting's value, and the database name comes from
    // --postgres.
    std::printf("[PARAM]\nTKHostUser=%s\nTKHostPassword=%s\nTKHostDatabase=%s\n",
                qPrintable(options.role),
                qPrintable(ticketHostPasswordSetting(options.rolePassword)),
                qPrintable(pg.value(QStringLiteral("database"))));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // The list keeps the program's name, so the command is args[1] and the folder args[2].
    const QStringList args = QCoreApplication::arguments();
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(help::text, stdout);
        return 0;
    }
    // headoffice takes no folder, so it is dispatched before the three-argument check.
    if (args.value(1) == QLatin1String("headoffice"))
        return headOffice(args);
    if (args.size() < 3)
        return usage();
    const QString command = args[1];
    const QString folder = args[2];
    QString error;
    bool ok = false;
    if (command == QLatin1String("create")) {
        suite::Options options;
        options.postgres = option(args, QStringLiteral("--postgres"));
        // Demo data is loaded unless --empty is given, and --replace is passed through to
        // suite::create.
        options.demoData = !args.contains(QStringLiteral("--empty"));
        options.replace = args.contains(QStringLiteral("--replace"));
        // A password is looked for only when --postgres is given.
        if (!options.postgres.isEmpty() &&
            !postgresPassword(command, args, options.postgres, &options.postgresPassword)) {
            std::fputs("qv310-suite create: no password on standard input\n", stderr);
            return 1;
        }
        ok = suite::create(folder, options, &error);
    } else if (command == QLatin1String("install")) {
        const QDir here(QCoreApplication::applicationDirPath());
        // The default paths are relative to this tool's own folder, and both files must exist
        // before suite::install runs.
        const QString exe = option(
            args, QStringLiteral("--exe"),
            QDir::cleanPath(here.absoluteFilePath(QString::fromUtf8(installed::programFromTools))));
        const QString catalog = option(
            args, QStringLiteral("--catalog"),
            QDir::cleanPath(here.absoluteFilePath(QString::fromUtf8(installed::catalogFromTools))));
        for (const QString &file : {exe, catalog}) {
            if (!QFileInfo(file).isFile()) {
                std::fprintf(stderr,
                             "qv310-suite install: no file %s; give --exe PATH and --catalog "
                             "PATH\n",
                             qPrintable(file));
                return 1;
            }
        }
        ok = suite::install(folder, exe, catalog, &error);
        // A new version brings the suite's ticket tables up to date; the
        // program runs on them as they are when that fails.
        QString upgradeError;
        // A failed upgrade only warns: ok stays true and the command exits 0.
        if (ok && !suite::upgrade(folder, &upgradeError))
            std::fprintf(stderr,
                         "qv310-suite install: the ticket tables were not brought up to "
                         "date: %s\n",
                         qPrintable(upgradeError));
    } else if (command == QLatin1String("handover")) {
        FileSettingsStore store(FileSettingsStore::defaultRootFolder());
        // Without --user, the hand-over is for ADMIN; it is written to the settings store at its
        // default root.
        ok = suite::handover(
            folder, option(args, QStringLiteral("--user"), QStringLiteral("ADMIN")), store, &error);
    } else {
        return usage();
    }
    if (!ok)
        std::fprintf(stderr, "qv310-suite %s: %s\n", qPrintable(command), qPrintable(error));
    return ok ? 0 : 1;
}
