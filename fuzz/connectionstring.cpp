// LLVMFuzzerTestOneInput: parseConnectionString, maskPassword, resolveConnectionString,
// quoteConnectionValue and completeConnectionString on any text.
#include "db/connection.h"
#include "platform/dbconnection.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input =
        QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    // The input as a whole connection string.
    (void)db::parseConnectionString(input);
    (void)db::resolveConnectionString(input);
    (void)db::providerOf(input);
    (void)db::maskPassword(input);

    // Up to the first newline the text is a string without a password; the
    // rest is a password. Added as the suite adds it, it must read back as
    // it was and never show once masked.
    const qsizetype cut = input.indexOf(u'\n');
    if (cut < 0)
        return 0;
    const QString base = input.left(cut);
    const QString password = input.mid(cut + 1);
    if (base.contains(QLatin1String("Password="), Qt::CaseInsensitive) ||
        base.contains(QLatin1String("pwd"), Qt::CaseInsensitive) ||
        base.contains(u'{') || base.contains(u'"') || base.contains(u'\'') ||
        base.contains(QChar(0)) || password.contains(QChar(0)))
        return 0;
    const QString completed = completeConnectionString(base, password);
    const QMap<QString, QString> pairs = db::parseConnectionString(completed);
    const bool jet = base.indexOf(QLatin1String(".Jet."), 0, Qt::CaseInsensitive) >= 1;
    const QString key = jet ? QStringLiteral("jet oledb:database password") : QStringLiteral("password");
    if (pairs.value(key) != password)
        std::abort();
    // Unless the rest of the string holds the same text anyway.
    const QString rest = base + (jet ? QStringLiteral(";Jet OLEDB:Database Password=;")
                                     : QStringLiteral(";Password=;"));
    if (password.size() >= 8 && !rest.contains(password, Qt::CaseInsensitive) &&
        db::maskPassword(completed).contains(password))
        std::abort();
    return 0;
}
