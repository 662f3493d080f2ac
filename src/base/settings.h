// InitGlobal, GetWorkstationName, ExistFile, ExistDir: the program settings.
#pragma once

#include <QString>

// The longest DBTimeout, a day. The server's connections are probed after a
// third of it, and the system takes no probe time above 32767 seconds: a
// longer setting would make every PostgreSQL connection fail.
constexpr int MaxDBTimeoutSeconds = 86400;

// Fixes the paths of the settings file and the two log files, trims the logs,
// and reads the PARAM settings that this program uses. With no folder the
// files are found beside the program folder: ..\DAT for settings, ..\LOG for
// the logs. A DBTimeout above MaxDBTimeoutSeconds is bounded to it, with a
// warning box that says so.
void InitGlobal(const QString &settingsName = QStringLiteral("ZAROVUZ.INI"),
                const QString &folder = {});

// The paths of the settings file and the two log files as InitGlobal sets
// them, without reading or trimming anything.
void SetFilePaths(const QString &settingsName = QStringLiteral("ZAROVUZ.INI"),
                  const QString &folder = {});

QString GetWorkstationName();
bool ExistFile(const QString &path);
bool ExistDir(const QString &path);
