// modeWord, modeRow, modeControls, enabledControls, enabledIn
#include "screenmode.h"

#include <array>

namespace {

// The number of ScreenMode values; each per-mode array below has one slot per mode.
constexpr int ModeCount = 5;

// Relies on the enumerators counting from zero in declaration order, Init 0 to PrintCfg 4, so
// reordering ScreenMode reorders every table column here.
int index(ScreenMode mode)
{
    return static_cast<int>(mode);
}

// One switched control and whether each mode enables it.
struct ControlRule
{
    const char *name;
    // INITMODE, BROWSEMODE, ADDNEWMODE, UPDATEMODE, PRINTCFGMODE
    std::array<bool, ModeCount> on;
};

// The button table of the screen. The list grid follows editing: enabled
// whenever the fields are not being edited.
constexpr ControlRule controlTable[] = {
    {"cmdAddnew", {true, true, false, false, false}},
    {"cmdQuery", {true, true, false, false, false}},
    {"cmdUpdate", {false, true, false, false, false}},
    {"cmdDelete", {false, true, false, false, false}},
    {"cmdPrint", {false, true, false, false, false}},
    {"cmdBrowse", {false, true, false, false, false}},
    {"cmdFirst", {false, true, false, false, false}},
    {"cmdPrevious", {false, true, false, false, false}},
    {"cmdNext", {false, true, false, false, false}},
    {"cmdLast", {false, true, false, false, false}},
    {"cmdExec", {false, false, true, true, true}},
    {"cmdCancel", {false, false, true, true, true}},
    {"cmdLookup", {true, true, false, false, false}},
    {"fgList", {true, true, false, false, true}},
};

// Rows must stay in ScreenMode order, because modeRow picks a row by the mode's index and never
// checks its mode field.
const std::array<ModeRow, ModeCount> &modeTable()
{
    using Look = ModeRow::Look;
    // For example, Browse keeps the fields, shows page 1 and focuses fgList, while AddNew empties
    // them, turns editing on and moves neither page nor focus.
    static const std::array<ModeRow, ModeCount> rows{{
        {ScreenMode::Init, true, Look::ReadOnly, true, false, -1, QStringLiteral("cmdAddnew")},
        {ScreenMode::Browse, false, Look::ReadOnly, false, false, 1, QStringLiteral("fgList")},
        {ScreenMode::AddNew, true, Look::Edit, false, true, -1, {}},
        {ScreenMode::Update, false, Look::Edit, false, true, -1, {}},
        {ScreenMode::PrintCfg, false, Look::Unchanged, true, false, -1, QStringLiteral("cmdExec")},
    }};
    return rows;
}

} // namespace

QString modeWord(ScreenMode mode)
{
    static const char *const words[ModeCount] = {"INITMODE", "BROWSEMODE", "ADDNEWMODE",
                                                 "UPDATEMODE", "PRINTCFGMODE"};
    // The words follow the enumerator order, as the index requires.
    return QString::fromLatin1(words[index(mode)]);
}

const ModeRow &modeRow(ScreenMode mode)
{
    return modeTable()[static_cast<size_t>(index(mode))];
}

const QStringList &modeControls()
{
    // Built once, on the first call, in controlTable's order.
    static const QStringList names = [] {
        QStringList out;
        for (const ControlRule &rule : controlTable)
            out << QString::fromLatin1(rule.name);
        return out;
    }();
    return names;
}

QStringList enabledControls(ScreenMode mode)
{
    QStringList out;
    for (const ControlRule &rule : controlTable) {
        // For Update (index 3), only cmdExec and cmdCancel are true, so those two are returned.
        if (rule.on[static_cast<size_t>(index(mode))])
            out << QString::fromLatin1(rule.name);
    }
    return out;
}

bool enabledIn(ScreenMode mode, const QString &control)
{
    for (const ControlRule &rule : controlTable) {
        // Exact, case-sensitive match by name; a name missing from controlTable, such as cmdExit,
        // gives false for every mode, the same answer as a disabled control.
        if (control == QLatin1String(rule.name))
            return rule.on[static_cast<size_t>(index(mode))];
    }
    return false;
}
