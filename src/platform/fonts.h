// platform::fontFamilies, platform::designFont: the faces the suite's screens and
// reports name, mapped to the faces of the machine the program runs on.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace platform {

// The family list to ask for a designed face: the face itself (where it is
// installed), the local face drawn like it, and the Traditional-Chinese face
// that every machine here has. Qt's own fallback would draw Japanese glyph
// shapes.
QStringList fontFamilies(const QString &face);

// A font of the designed face and size.
QFont designFont(const QString &face, double points, bool bold = false);

} // namespace platform
