// InitGlobal, GetWorkstationName, ExistFile, ExistDir: the program settings.
#pragma once

#include <QString>

// Fixes the paths of the settings file and the two log files, trims the logs,
// and reads the PARAM settings that this program uses. With no folder the
// files are found beside the program folder: ..\DAT for settings, ..\LOG for
// the logs.
void InitGlobal(const QString &settingsName = QStringLiteral("ZAROVUZ.INI"),
                const QString &folder = {});

// The paths of the settings file and the two log files as InitGlobal sets
// them, without reading or trimming anything.
void SetFilePaths(const QString &settingsName = QStringLiteral("ZAROVUZ.INI"),
                  const QString &folder = {});

QString GetWorkstationName();
bool ExistFile(const QString &path);
bool ExistDir(const QString &path);
