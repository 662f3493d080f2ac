// matchCode, matchTicketType, matchStore, codeRefusal: the type and store of a batch matched to
// the code lists the pickers offer, without a window.
#pragma once

#include "platform/errinfo.h"

#include <QList>
#include <QString>

namespace db {
class Connection;
}

// One entry of a code list: the code as the list writes it, and its name.
struct CodeEntry
{
    QString code;
    QString name;
};

struct CodeMatch
{
    enum class Result { Found, Unknown, EmptyList, Unreadable };
    Result result = Result::Unreadable;
    CodeEntry entry; // Found: the code as the list writes it
    ErrInfo error;   // Unreadable: why

    bool found() const { return result == Result::Found; }
};

// The entry a typed code stands for: blanks at both ends do not count, the
// exact code wins, else the one code that differs only in letter case.
CodeMatch matchCode(const QList<CodeEntry> &list, const QString &typed);

// The typed ticket type against the type picker's list, and the typed store
// against the store picker's list, read on the connection.
CodeMatch matchTicketType(db::Connection &connection, const QString &typed);
CodeMatch matchStore(db::Connection &connection, const QString &typed);

// What the screen says when a match failed; kind is the ticket type or the store.
enum class CodeKind { TicketType, Store };
QString codeRefusal(CodeKind kind, CodeMatch::Result result);
