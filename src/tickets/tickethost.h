// TicketHostLogin, readTicketHostLogin, ticketHostPasswordSetting, isTicketHostName,
// ticketHostConnectionString, ticketHostLogText: the head-office ticket database
// that the issue screen switches to when the parameter "TKHost" names a host.
#pragma once

#include <QString>

// The login comes from the settings file (section PARAM), so that it can
// change without a new program; the defaults are the head office's own.
struct TicketHostLogin
{
    QString user = QStringLiteral("YUMM");
    QString password = QStringLiteral("5827");
    QString port = QStringLiteral("5432");
    QString database = QStringLiteral("MHQ");
};

// TKHostUser, TKHostPassword (scrambled, see ticketHostPasswordSetting),
// TKHostPort and TKHostDatabase of ZAROVUZ.INI; a missing key keeps its default.
TicketHostLogin readTicketHostLogin();

// What TKHostPassword holds for a password: the password scrambled with the
// suite's password key, as hexadecimal digits.
QString ticketHostPasswordSetting(const QString &password);

// True when the text can only be a host name or address, so that it cannot
// add settings of its own to the connection text.
bool isTicketHostName(const QString &host);

// "DRIVER={PostgreSQL Unicode};DATABASE=MHQ;SERVER=<host>;PORT=5432;UID=YUMM;PWD=5827;"
// with the login's values; a value holding a separator is braced.
QString ticketHostConnectionString(const QString &host, const TicketHostLogin &login);

// The same text with the user and the password hidden, for the error log.
QString ticketHostLogText(const QString &host, const TicketHostLogin &login);
