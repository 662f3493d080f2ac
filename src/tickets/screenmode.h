// ScreenMode, modeWord, ModeRow, modeRow, modeControls, enabledControls, enabledIn:
// the five modes of the ticket issue screen and what each makes of the screen,
// as one table of data that the screen applies in one place.
#pragma once

#include <QString>
#include <QStringList>

enum class ScreenMode { Init, Browse, AddNew, Update, PrintCfg };

// "INITMODE", "BROWSEMODE", "ADDNEWMODE", "UPDATEMODE", "PRINTCFGMODE": the
// mode's word, also its key in the message catalog.
QString modeWord(ScreenMode mode);

// What entering a mode does to the fields and pages, in the order the screen
// applies it: empty the fields, set their look, set the mode and its label,
// switch the controls, switch editing, show a page, move the focus.
struct ModeRow
{
    enum class Look { ReadOnly, Edit, Unchanged };

    ScreenMode mode;
    bool clearFields = false;    // every "txt" and "cbo" control emptied
    Look look = Look::Unchanged; // SetReadOnlyLook / SetEditLook
    bool clearMessage = false;   // the message bar emptied besides EnableEdit's
    bool edit = false;           // EnableEdit's argument
    int page = -1;               // page of tabPage to show afterwards, -1 none
    QString focus;               // control to focus afterwards, empty none
};

const ModeRow &modeRow(ScreenMode mode);

// The controls the modes switch on and off, by object name. Every other
// control (cmdExit, cmdDetail, cmdPrint1, cmdPrint2,
// CheckQueryAll) is left alone.
const QStringList &modeControls();

// The controls of modeControls() that a mode enables; the others it disables.
QStringList enabledControls(ScreenMode mode);
bool enabledIn(ScreenMode mode, const QString &control);
