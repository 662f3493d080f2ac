// launcher::Installed, defaultSuiteFolder, prepare: what the desktop menu's
// qv310 does before the suite's program starts in its place.
#pragma once

#include <QString>

class SettingsStore;

namespace launcher {

// The program and catalog this package installed; a part that does not
// exist is as good as none.
struct Installed
{
    QString program;
    QString catalog;
};

// $XDG_DATA_HOME/qv310/suite, else ~/.local/share/qv310/suite.
QString defaultSuiteFolder();

// Finds the suite (the folder in QV310_SUITE, else the one of the last
// hand-over, else the default folder when it holds a suite), hands its user
// over again (QV310_USER, else the last hand-over's, else ADMIN) and answers
// the suite's program. Without one to start it tells the person what to do
// through the platform seam, offering to create a demo suite in the default
// folder from the installed program, and answers the empty text.
QString prepare(SettingsStore &store, const Installed &installed);

} // namespace launcher
