// SetRight, ReadRightFlags, applyRightFlags: the user's rights.
#pragma once

#include <QString>

#include <optional>

namespace db {
class Connection;
}

class QWidget;

// The rights of one ID_Right row. Granted only by an exact "Y"; the program
// may run unless RFlag is exactly "N".
struct RightFlags
{
    QString RFlag, AFlag, QFlag, UFlag, DFlag, PFlag;
};

// Takes over the user the suite's menu program handed over, checks in the
// menu database that the user's group may run the program, and hides the
// commands of the screen the group may not use. On refusal the reason is in
// pvMsg. A development run grants everything and touches nothing.
bool SetRight(const QString &pvProgID, QString &pvMsg, QWidget *pForm);

// The flags of a group for the program pvProgID in the menu database, after
// checking that the user exists there. Without a group, the user's own group
// in ID_User. On refusal the reason is in pvMsg; a failed statement is
// logged and leaves pvMsg empty.
bool ReadRightFlags(db::Connection &menu, const QString &userID,
                    const std::optional<QString> &groupID, const QString &progID, RightFlags *flags,
                    QString *pvMsg);

// Hides the screen's commands that the flags do not grant.
void applyRightFlags(const RightFlags &flags, QWidget *pForm);
