// driverlibraries::postgres, odbc: the client libraries under Qt's database
// drivers, reached only once a connection of theirs is open.
#pragma once

#include <libpq-fe.h>
#include <sql.h>

namespace driverlibraries {

// The few libpq calls the PostgreSQL dialect makes on the driver's handle.
struct Postgres
{
    ConnStatusType (*status)(const PGconn *) = nullptr;
    int (*consumeInput)(PGconn *) = nullptr;
};

// The ODBC calls the dialects make on the driver's handles.
struct Odbc
{
    SQLRETURN(SQL_API *getDiagRec)
    (SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLCHAR *, SQLINTEGER *, SQLCHAR *, SQLSMALLINT,
     SQLSMALLINT *) = nullptr;
    SQLRETURN(SQL_API *getInfo)
    (SQLHDBC, SQLUSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT *) = nullptr;
};

// Null when the library or one of its calls cannot be found. Qt's driver has
// loaded the library by the time a connection of its kind is open, so this
// only takes another reference to it; the program itself does not link
// them, and a start on SQLite loads neither (nor what they pull in:
// Kerberos, LDAP, TLS).
const Postgres *postgres();
const Odbc *odbc();

} // namespace driverlibraries
