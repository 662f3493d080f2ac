// fontFamilies, designFont
#include "fonts.h"

namespace platform {

namespace {

const QString fallbackFace = QStringLiteral("Noto Sans CJK TC");

// The Windows faces of the suite and the Debian faces that look like them
// (fonts-arphic-uming, fonts-arphic-ukai).
QString localFace(const QString &face)
{
#ifdef Q_OS_WIN
    Q_UNUSED(face);
    return {};
#else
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
#endif
}

} // namespace

QStringList fontFamilies(const QString &face)
{
    QStringList families{face};
    const QString local = localFace(face);
    if (!local.isEmpty() && local != face)
        families << local;
    if (face != fallbackFace)
        families << fallbackFace;
    return families;
}

QFont designFont(const QString &face, double points, bool bold)
{
    QFont font;
    font.setFamilies(fontFamilies(face));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace platform
