// dialogs::navigationIcon.
#include "navigationicons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

namespace dialogs {

namespace {

enum class Arrow { Left, Right, Down };

// One arrow, with a bar before it (first) or after it (last) when asked, in
// the button text's colour; a disabled button greys it as any icon.
QPixmap arrowPixmap(int size, Arrow arrow, int bar, const QColor &colour)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const qreal s = size;
    const qreal m = s * 0.22;           // margin
    const qreal b = bar ? s * 0.14 : 0; // bar width
    // The arrow's base and tip across, clear of a bar.
    const qreal left = m + (bar < 0 ? b + s * 0.06 : 0);
    const qreal right = s - m - (bar > 0 ? b + s * 0.06 : 0);
    QPainterPath path;
    switch (arrow) {
    case Arrow::Left:
    case Arrow::Right: {
        const qreal base = arrow == Arrow::Left ? right : left;
        path.moveTo(base, m);
        path.lineTo(arrow == Arrow::Left ? left : right, s / 2);
        path.lineTo(base, s - m);
        break;
    }
    case Arrow::Down:
        path.moveTo(m, m + s * 0.1);
        path.lineTo(s - m, m + s * 0.1);
        path.lineTo(s / 2, s - m - s * 0.1);
        break;
    }
    path.closeSubpath();
    painter.drawPath(path);
    if (bar < 0)
        painter.drawRect(QRectF(m, m, b, s - 2 * m));
    else if (bar > 0)
        painter.drawRect(QRectF(s - m - b, m, b, s - 2 * m));
    return pixmap;
}

} // namespace

QIcon navigationIcon(QStyle::StandardPixmap picture, const QWidget *widget)
{
    Arrow arrow = Arrow::Left;
    int bar = 0; // -1 before the arrow, 1 after it
    switch (picture) {
    case QStyle::SP_ArrowBack:
    case QStyle::SP_ArrowLeft:
    case QStyle::SP_MediaSeekBackward:
        break;
    case QStyle::SP_MediaSkipBackward:
        bar = -1;
        break;
    case QStyle::SP_ArrowForward:
    case QStyle::SP_ArrowRight:
    case QStyle::SP_MediaSeekForward:
        arrow = Arrow::Right;
        break;
    case QStyle::SP_MediaSkipForward:
        arrow = Arrow::Right;
        bar = 1;
        break;
    case QStyle::SP_ArrowDown:
        arrow = Arrow::Down;
        break;
    default:
        return widget->style()->standardIcon(picture, nullptr, widget);
    }
    const QColor colour = widget->palette().color(QPalette::ButtonText);
    QIcon icon;
    for (int size : {16, 24, 32})
        icon.addPixmap(arrowPixmap(size, arrow, bar, colour));
    return icon;
}

} // namespace dialogs
