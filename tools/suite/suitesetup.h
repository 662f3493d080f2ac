// suite::existingDatabases, create, install, upgrade, handover, menuConnection, desktopChoice:
// a suite folder set up, and a user handed over to it.
#pragma once

#include <QString>
#include <QStringList>

class SettingsStore;

// Creating a suite folder (EXE, DAT, LOG) with its databases, and handing a
// user over to a program as the suite's menu program does.
namespace suite {

struct Options
{
    // Empty: an SQLite main database in DAT. Otherwise a PostgreSQL server as
    // "Server=...;Port=...;Uid=...;Database=..." whose database exists.
    QString postgres;
    // The server's password when postgres carries none.
    QString postgresPassword;
    QString appId = QStringLiteral("MZ");
    bool demoData = true;
    // Lets create delete the databases a folder already holds.
    bool replace = false;
    // PwdKey of ZAROVUZ.INI, the key that scrambles the stored password;
    // empty: the suite's default.
    QString passwordKey;
};

// The suite databases the folder holds now (DAT/MAIN.DB, DAT/MENU.DB).
QStringList existingDatabases(const QString &folder);

// Creates the folders, ZAROVUZ.INI, the main and menu databases and the
// menu program's own settings file DAT/SUITE.INI. Refuses, changing nothing,
// when the folder already holds a database, unless options.replace is set.
// The two settings files hold the password key, the scrambled password and
// connection strings: they are made 0600 in a DAT folder of 0700, whatever
// the umask.
bool create(const QString &folder, const Options &options, QString *error);

// Makes DAT 0700 and its settings files 0600, as create makes them, in a
// suite made by an earlier version; a folder without DAT is left alone.
bool protectSecrets(const QString &folder, QString *error);

// Copies the program and its message catalog into EXE, after protecting the
// suite's settings files.
bool install(const QString &folder, const QString &exe, const QString &catalog, QString *error);

// Brings the ticket tables of the suite's main database up to what this
// version's schema wants (indexes, collations); data stays as it is. A
// folder without a suite is left alone.
bool upgrade(const QString &folder, QString *error);

// Leaves the hand-over entries for the user in the settings store: the
// application id, the main connection string and scrambled password, the
// user, the user's group and the menu database's connection string. The
// folder and user are remembered for the desktop menu's qv310, which hands
// over again on each start.
bool handover(const QString &folder, const QString &userId, SettingsStore &store, QString *error);

// The connection string of the suite's menu database, as the hand-over
// passes it on; empty when the folder holds no suite.
QString menuConnection(const QString &folder);

// The suite and user of the last hand-over; empty texts when there was none.
struct DesktopChoice
{
    QString folder;
    QString user;
};
DesktopChoice desktopChoice(const SettingsStore &store);

} // namespace suite
