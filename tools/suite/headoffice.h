// suite::HeadOfficeOptions, setUpHeadOffice, headOfficeGrants: the head-office ticket database
// and the workstations' role.
#pragma once

#include <QString>
#include <QStringList>

namespace suite {

struct HeadOfficeOptions
{
    // "Server=...;Port=...;Uid=...;Database=..." of an existing database,
    // logged in as a role that may create tables and roles.
    QString postgres;
    // The administrator's password when postgres carries none.
    QString postgresPassword;
    // The login of every workstation (TKHostUser).
    QString role = QStringLiteral("YUMM");
    QString rolePassword;
};

// Creates the ticket tables and indexes, the running numbers and the action
// log in the database (the suite's schema; numbers in the "C" collation), and
// the role, or brings an existing one's password and rights to what the
// program needs there and nothing more. Everything in one transaction.
bool setUpHeadOffice(const HeadOfficeOptions &options, QString *error);

// The statements that give the role exactly the program's work in the
// database named: read TK_H, TK_I and the code and store lists, read and write
// TK_C, draw running numbers through getnonext, append to xxAPLOG.
QStringList headOfficeGrants(const QString &role, const QString &database, const QString &schema);

} // namespace suite
