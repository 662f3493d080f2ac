// dialogs::placeTwips, sizeTwips, designFont, programFamilies, setProgramFont, installKeyPreview:
// helpers the dialogs share.
#include "dialogutil.h"

#include "fields/fieldbehaviour.h"
#include "platform/fonts.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QWidget>

namespace dialogs {

namespace {

class KeyPreview : public QObject
{
public:
    KeyPreview(QWidget *form, std::function<bool(QKeyEvent *)> handler)
        : QObject(form), m_form(form), m_handler(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            auto *added = static_cast<QChildEvent *>(event)->child();
            if (added->isWidgetType())
                watch(added);
        }
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        // A window of its own (a report, the look-up) keeps its keys, even
        // when the form owns it.
        if (static_cast<QWidget *>(watched)->window() != m_form->window())
            return false;
        // Only the first widget a key reaches asks the form, not the parents
        // it propagates to afterwards.
        QWidget *first = QApplication::focusWidget();
        if (first && (first == m_form || m_form->isAncestorOf(first)) && watched != first)
            return false;
        // A box the handler showed may have taken the focus, and until the
        // form's window is active again no widget has it: the same key must
        // not ask the form again on its way up through the parents.
        auto *key = static_cast<QKeyEvent *>(event);
        auto *w = static_cast<QWidget *>(watched);
        if (m_handledEvent == key && m_handledStamp == key->timestamp() &&
            m_handledKey == key->key() && m_handledAt && w != m_handledAt &&
            w->isAncestorOf(m_handledAt))
            return false;
        m_handledEvent = key;
        m_handledStamp = key->timestamp();
        m_handledKey = key->key();
        m_handledAt = w;
        return m_handler(key);
    }

public:
    void watch(QObject *o)
    {
        o->installEventFilter(this);
        const QList<QWidget *> children = o->findChildren<QWidget *>();
        for (QWidget *child : children)
            child->installEventFilter(this);
    }

private:
    QWidget *m_form;
    std::function<bool(QKeyEvent *)> m_handler;
    // The key event the form saw last, and where.
    const QKeyEvent *m_handledEvent = nullptr;
    quint64 m_handledStamp = 0;
    int m_handledKey = 0;
    QPointer<QWidget> m_handledAt;
};

} // namespace

void placeTwips(QWidget *w, double left, double top, double width, double height)
{
    w->setGeometry(TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width),
                   TwipsToPixelsY(height));
}

void sizeTwips(QWidget *w, double width, double height)
{
    w->setFixedSize(TwipsToPixelsX(width), TwipsToPixelsY(height));
}

QFont designFont(const QString &face, double points, bool bold)
{
    return platform::designFont(face, points, bold);
}

QStringList programFamilies()
{
    return platform::programFamilies();
}

void setProgramFont()
{
    platform::installFontSubstitutes();
    QFont font = QApplication::font();
    font.setFamilies(programFamilies());
    // As the designed fonts (platform::designFont).
    font.setHintingPreference(QFont::PreferNoHinting);
    QApplication::setFont(font);
}

void installKeyPreview(QWidget *form, std::function<bool(QKeyEvent *)> handler)
{
    auto *preview = new KeyPreview(form, std::move(handler));
    preview->watch(form);
}

QLabel *fieldCaption(QWidget *parent, const QString &name, const QString &text, QWidget *buddy,
                     bool underlined)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setBuddy(buddy);
    if (underlined) {
        QFont f = label->font();
        f.setUnderline(true);
        label->setFont(f);
    }
    return label;
}

} // namespace dialogs
