// platform::fontFamilies, designFont, programFamilies, installFontSubstitutes:
// the faces the suite's screens and reports name, mapped to the faces of the
// machine the program runs on.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace platform {

// The family list to ask for a designed face: the face itself (where it is
// installed), the local face drawn like it, and the Traditional-Chinese face
// that every machine here has. Qt tries its substitutes only after every
// listed family, and its own fallback would draw Japanese glyph shapes.
QStringList fontFamilies(const QString &face);

// A font of the designed face and size.
QFont designFont(const QString &face, double points, bool bold = false);

// The program's own families: the Ming face first, so Traditional-Chinese
// glyph shapes are drawn, with the sans face for what it lacks.
QStringList programFamilies();

// Makes the suite's face names stand for their local look-alikes wherever a
// font names them without a list of its own.
void installFontSubstitutes();

} // namespace platform
