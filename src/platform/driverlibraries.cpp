// driverlibraries::postgres, odbc.
#include "driverlibraries.h"

#include <QLibrary>

namespace driverlibraries {

namespace {

#ifdef Q_OS_WIN
// On Windows the version is -1, so QLibrary looks for the name exactly as given, with no version
// suffix.
const char postgresName[] = "libpq";
const int postgresVersion = -1;
const char odbcName[] = "odbc32";
const int odbcVersion = -1;
#else
// On Unix QLibrary adds the lib prefix and the version to the file name, so pq with 5 asks for
// libpq.so.5 and odbc with 2 for libodbc.so.2.
const char postgresName[] = "pq";
const int postgresVersion = 5;
const char odbcName[] = "odbc";
const int odbcVersion = 2;
#endif

// Kept loaded for the rest of the run, as the driver keeps it.
template <typename F> bool resolve(QLibrary &library, const char *symbol, F &function)
{
    // A symbol that cannot be found leaves the pointer null, and the caller's && chain takes that
    // as failure.
    function = reinterpret_cast<F>(library.resolve(symbol));
    return function != nullptr;
}

} // namespace

const Postgres *postgres()
{
    // A function-local static, so the load and lookup run once, on the first call; every later
    // call returns the same pointer, or null again, without another try.
    static const Postgres *const loaded = [] {
        static QLibrary library(QString::fromLatin1(postgresName), postgresVersion);
        static Postgres calls;
        // The chain stops at the first failure, and null is returned then, so a partly filled
        // Postgres is never handed out.
        const bool ok = library.load() && resolve(library, "PQstatus", calls.status) &&
                        resolve(library, "PQconsumeInput", calls.consumeInput);
        return ok ? &calls : nullptr;
    }();
    return loaded;
}

const Odbc *odbc()
{
    static const Odbc *const loaded = [] {
        static QLibrary library(QString::fromLatin1(odbcName), odbcVersion);
        static Odbc calls;
        const bool ok = library.load() && resolve(library, "SQLGetDiagRec", calls.getDiagRec) &&
                        resolve(library, "SQLGetInfo", calls.getInfo);
        return ok ? &calls : nullptr;
    }();
    return loaded;
}

} // namespace driverlibraries
