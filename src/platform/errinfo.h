#pragma once

#include <QString>

// The failure a routine traps: a number and a description, written into the
// error record under the routine's label.
struct ErrInfo
{
    int number = 0;
    QString description;
    // The database refused because another connection held a lock; trying
    // again a moment later may succeed.
    bool lockConflict = false;

    bool isSet() const { return number != 0 || !description.isEmpty(); }
};
