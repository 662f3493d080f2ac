// readTicketHostLogin, ticketHostPasswordSetting, isTicketHostName,
// ticketHostConnectionString, ticketHostLogText
#include "tickethost.h"

#include "base/appcontext.h"
#include "db/connection.h"
#include "platform/inifile.h"

#include <QRegularExpression>

namespace {

const QString section = QStringLiteral("PARAM");

// A connection-string value that holds a separator, a brace or outer blanks
// goes between braces.
QString connectionValue(const QString &value)
{
    // Matches ';', '{', '}' or '=' anywhere, or a blank at either end.
    static const QRegularExpression special(QStringLiteral("[;{}=]|^\\s|\\s$"));
    if (!value.contains(special))
        return value;
    QString inner = value;
    // An inner closing brace is doubled so it cannot end the braced value, e.g. "a;b}" becomes
    // "{a;b}}}".
    inner.replace(u'}', QStringLiteral("}}"));
    return u'{' + inner + u'}';
}

QString build(const QString &host, const QString &database, const QString &port,
              const QString &user, const QString &password)
{
    // The host is written as given; only the other values pass through connectionValue.
    return QStringLiteral("DRIVER={PostgreSQL Unicode};DATABASE=") + database +
           QStringLiteral(";SERVER=") + host + QStringLiteral(";PORT=") + port +
           QStringLiteral(";UID=") + user + QStringLiteral(";PWD=") + password + u';';
}

} // namespace

TicketHostLogin readTicketHostLogin()
{
    TicketHostLogin login;
    const QString ini = app().IniFile;
    // A missing or empty key leaves TicketHostLogin's default in place.
    const auto read = [&](const char *key, QString &value) {
        const QString text = IniGetString(ini, section, QString::fromLatin1(key));
        if (!text.isEmpty())
            value = text;
    };
    read("TKHostUser", login.user);
    read("TKHostPort", login.port);
    read("TKHostDatabase", login.database);
    // Undoes ticketHostPasswordSetting's encoding: the hexadecimal digits are decoded to UTF-8
    // text and passed to Encrypt with the same key.
    const QString scrambled = IniGetString(ini, section, QStringLiteral("TKHostPassword"));
    if (!scrambled.isEmpty())
        login.password =
            Encrypt(QString::fromUtf8(QByteArray::fromHex(scrambled.toLatin1())), passwordKey());
    return login;
}

QString ticketHostPasswordSetting(const QString &password)
{
    return QString::fromLatin1(Encrypt(password, passwordKey()).toUtf8().toHex());
}

bool isTicketHostName(const QString &host)
{
    // At least one character, each a letter, digit, '.', '_', ':', '-', '[' or ']'; empty text
    // fails.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9._:\\-\\[\\]]+$"));
    return name.match(host).hasMatch();
}

QString ticketHostConnectionString(const QString &host, const TicketHostLogin &login)
{
    return build(host, connectionValue(login.database), connectionValue(login.port),
                 connectionValue(login.user), connectionValue(login.password));
}

QString ticketHostLogText(const QString &host, const TicketHostLogin &login)
{
    // Built the same way as the connection string, with the user and password each replaced by
    // four asterisks.
    return build(host, connectionValue(login.database), connectionValue(login.port),
                 QStringLiteral("****"), QStringLiteral("****"));
}
