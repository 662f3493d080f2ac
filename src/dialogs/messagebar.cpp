// MessageBar, DispElaMsg: the message bar of a screen.
#include "messagebar.h"

#include "base/errlog.h"
#include "fields/fieldbehaviour.h"
#include "platform/platform.h"

#include <QMouseEvent>
#include <QPainter>

MessageBar::MessageBar(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
}

void MessageBar::setText(const QString &text)
{
    // An unchanged text skips the accessible-name update and the repaint.
    if (m_text == text)
        return;
    m_text = text;
    setAccessibleName(text);
    update();
}

void MessageBar::setFloodPercent(int percent)
{
    // Out-of-range values are clamped: 150 becomes 100, -5 becomes 0.
    percent = qBound(0, percent, 100);
    if (m_floodPercent == percent)
        return;
    m_floodPercent = percent;
    update();
}

QSize MessageBar::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(m_text) + 2 * frameWidth() + 8,
            fm.height() + 2 * frameWidth() + 6};
}

void MessageBar::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = contentsRect();
    if (m_floodPercent > 0) {
        QRect flood = area;
        // Integer arithmetic: a 250-pixel area at 40% floods 100 pixels.
        flood.setWidth(area.width() * m_floodPercent / 100);
        painter.fillRect(flood, palette().color(QPalette::Highlight));
    }
    painter.setPen(
        palette().color(m_floodPercent >= 100 ? QPalette::HighlightedText : QPalette::WindowText));
    painter.drawText(area.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

void MessageBar::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // clicked fires only for a left-button release inside the bar, so releasing outside it emits
    // nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void DispElaMsg(MessageBar *elaMsg, const QString &pvMsg, int pvBeepCount)
{
    // Without a bar the message is only logged, under code 91.
    if (!elaMsg) {
        WriteErrLog(QStringLiteral("DispElaMsg"), {91, QStringLiteral("沒有訊息列: ") + pvMsg});
        return;
    }
    elaMsg->setText(pvMsg);
    elaMsg->setFloodPercent(100);
    // The immediate repaint and event pass make the flash visible before the pause blocks.
    elaMsg->repaint();
    platform::current().processEvents();
    for (int i = 0; i < pvBeepCount; ++i)
        platform::current().beep();
    PauseSeconds(0.2);
    elaMsg->setFloodPercent(0);
}
