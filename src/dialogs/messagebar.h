// MessageBar, DispElaMsg: the message bar of a screen.
#pragma once

#include <QFrame>
#include <QString>

// The one-line message area at the bottom of a screen. Besides its text it can
// be flooded with its highlight colour by a percentage, which DispElaMsg uses
// to flash a message.
class MessageBar : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(int floodPercent READ floodPercent WRITE setFloodPercent)

public:
    explicit MessageBar(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    // A plain assignment: no flash, no beep.
    void setText(const QString &text);
    void clear() { setText(QString()); }

    int floodPercent() const { return m_floodPercent; }
    void setFloodPercent(int percent);

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_text;
    int m_floodPercent = 0;
};

// Shows the text in the bar with a short flash and beeps (two when not given,
// none below one); the text stays after the flash.
void DispElaMsg(MessageBar *elaMsg, const QString &pvMsg, int pvBeepCount = 2);
