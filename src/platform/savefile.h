// platform::saveFailure, commitSaveFile: files written beside their target and
// renamed over it only when whole.
#pragma once

#include <QString>

class QSaveFile;

namespace platform {

// Why writing the file failed, in the system's words ("No space left on
// device"): Qt has none for a write cut short, so the rest of its buffer, or
// a byte more, is written to hear them. The file must not be committed after.
QString saveFailure(QSaveFile &file);

// Renames the finished file over its target. False when a write failed on the
// way or the rename did, with the reason in *error; the target is then as it
// was and the temporary file goes with the QSaveFile.
bool commitSaveFile(QSaveFile &file, QString *error);

} // namespace platform
