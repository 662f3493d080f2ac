// platform::fontFamilies, designFont, programFamilies, installFontSubstitutes
#include "fonts.h"

namespace platform {

namespace {

const QString sansFace = QStringLiteral("Noto Sans CJK TC");

// The Windows faces of the suite and the Debian faces that look like them
// (fonts-arphic-uming, fonts-arphic-ukai).
QString localFace(const QString &face)
{
    static const QString ming = QStringLiteral("AR PL UMing TW");
    static const QString kai = QStringLiteral("AR PL UKai TW");
    if (face == QStringLiteral("新細明體") || face == QStringLiteral("細明體") ||
        face.compare(QLatin1String("PMingLiU"), Qt::CaseInsensitive) == 0 ||
        face.compare(QLatin1String("MingLiU"), Qt::CaseInsensitive) == 0)
        return ming;
    if (face == QStringLiteral("標楷體") ||
        face.compare(QLatin1String("DFKai-SB"), Qt::CaseInsensitive) == 0)
        return kai;
    // Latin faces of the designs (Tahoma, Arial): a sans face with every digit.
    return QStringLiteral("DejaVu Sans");
}

} // namespace

QStringList fontFamilies(const QString &face)
{
    QStringList families{face};
    const QString local = localFace(face);
    if (local != face)
        families << local;
    if (face != sansFace)
        families << sansFace;
    return families;
}

QFont designFont(const QString &face, double points, bool bold)
{
    QFont font;
    font.setFamilies(fontFamilies(face));
    font.setPointSizeF(points);
    font.setBold(bold);
    // Hinting runs the Ming face's glyph programs for every character shown
    // the first time; unhinted, the text looks the same at these sizes and
    // the first window stands sooner.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QStringList programFamilies()
{
    return {localFace(QStringLiteral("新細明體")), sansFace};
}

void installFontSubstitutes()
{
    for (const char *face : {"新細明體", "細明體", "標楷體"}) {
        const QString name = QString::fromUtf8(face);
        QFont::insertSubstitutions(name, fontFamilies(name).mid(1));
    }
}

} // namespace platform
