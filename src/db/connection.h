// ConnectADO, SetDBType, setDatabaseKind, kindWordOf, ChkDevRun, Encrypt, passwordKey,
// completeConnectionString: connections and database kinds.
#pragma once

#include "platform/dbconnection.h"

#include <QString>

#include <optional>

// Opens a new connection into conn. Failures leave a quiet error record under
// "ConnectADO:" and the connection string with its password masked.
bool ConnectADO(const QString &connectionString, ConnectionPtr &conn, int commandTimeout = 0);

// Derives DatabaseKind, NowSQL, DateQuote, NewRNoSQL and TextQuote from a
// connection (MainConnection when none is given).
void SetDBType(const db::Connection *connection = nullptr, const QString &connectionString = {});

// Sets DatabaseKind and its SQL details from a kind word.
void setDatabaseKind(const QString &kindWord);

// The kind word of a connection: "POSTGRE", "SQLITE3" or the provider's first
// seven letters upper-cased.
QString kindWordOf(const QString &provider, const QString &connectionString);

// A development run grants every right and reads GCNT from the settings file.
bool ChkDevRun();

// Scrambles each character's code by exclusive or with the code of a key
// character, the key repeating; scrambling twice with the same key gives the
// text back. The system's code page here is Unicode, so a code is the
// character's code point; results that would be no character are kept within
// the character's block instead. ASCII text with an ASCII key scrambles to
// the same codes it always did.
QString Encrypt(const QString &text, const QString &key);

// The key that scrambles stored database passwords: settings key "PwdKey" of
// section "PARAM", or the suite's default.
QString passwordKey();
QString defaultPasswordKey();

// The connection string with the password completed as the suite expects.
QString completeConnectionString(const QString &gcnt, const QString &password);
