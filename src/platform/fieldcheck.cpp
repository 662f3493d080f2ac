// setFieldCheck, hasFieldCheck, setCausesValidation, causesValidation: checks run when the focus
// leaves a field.
#include "fieldcheck.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace platform {

namespace {

const char causesValidationProperty[] = "qv310CausesValidation";

bool isInside(const QWidget *w, const QWidget *container)
{
    return w && container && (w == container || container->isAncestorOf(w));
}

// Watches the whole application, because the focus can leave a field for any
// control of its window and the check must run before that control acts.
class FieldCheckWatcher : public QObject
{
public:
    static FieldCheckWatcher &instance()
    {
        static QPointer<FieldCheckWatcher> watcher;
        if (!watcher) {
            watcher = new FieldCheckWatcher(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(watcher);
        }
        return *watcher;
    }

    void set(QWidget *field, FieldCheck check)
    {
        if (!check) {
            m_checks.remove(field);
            return;
        }
        if (!m_checks.contains(field))
            connect(field, &QObject::destroyed, this, [this, field] { m_checks.remove(field); });
        m_checks.insert(field, std::move(check));
    }

    bool has(const QWidget *field) const { return m_checks.contains(field); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        // A check that opens a window of its own gives the focus back to the
        // control when that window closes.
        if (event->type() == QEvent::FocusIn && w == m_pendingTarget)
            m_targetFocused = true;
        if (m_checking)
            return false;
        switch (event->type()) {
        case QEvent::FocusOut:
            return focusOut(w, static_cast<QFocusEvent *>(event)->reason());
        case QEvent::FocusIn:
            return focusIn(w);
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return mousePress(w);
        case QEvent::MouseButtonRelease:
            if (m_blocked && isInside(w, m_blocked)) {
                m_blocked = nullptr;
                return true;
            }
            return false;
        case QEvent::Shortcut:
            return shortcut(w);
        default:
            return false;
        }
    }

private:
    explicit FieldCheckWatcher(QObject *parent) : QObject(parent) {}

    QWidget *checkedFieldOf(QWidget *w) const
    {
        for (; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
            if (m_checks.contains(w))
                return w;
        }
        return nullptr;
    }

    // True when the move from the focused widget to target must wait for the
    // field's check and the check refuses it.
    bool refuses(QWidget *from, QWidget *target)
    {
        QWidget *field = checkedFieldOf(from);
        if (!field || !target || isInside(target, field) || target->window() != field->window() ||
            !causesValidation(target))
            return false;
        const FieldCheck check = m_checks.value(field);
        m_checking = true;
        const bool ok = check();
        m_checking = false;
        return !ok;
    }

    bool focusOut(QWidget *w, Qt::FocusReason reason)
    {
        if (m_restoring)
            return w == m_refusedTarget && !m_targetFocused;
        // Access keys were checked before their control acted.
        if (reason != Qt::MouseFocusReason && reason != Qt::TabFocusReason &&
            reason != Qt::BacktabFocusReason)
            return false;
        QWidget *target = QApplication::focusWidget();
        if (target == w)
            return false;
        m_pendingTarget = target;
        m_targetFocused = false;
        const bool refused = refuses(w, target);
        m_pendingTarget = nullptr;
        if (!refused)
            return false;
        m_refusedTarget = target;
        m_restoring = true;
        w->setFocus(Qt::OtherFocusReason);
        m_restoring = false;
        m_stale = m_targetFocused ? nullptr : target;
        m_refusedTarget = nullptr;
        // The click that moved the focus is still on its way to the control.
        if (reason == Qt::MouseFocusReason)
            m_blocked = target;
        return true;
    }

    // A refused move leaves the field focused; the control it was heading for
    // must not learn that it was about to get the focus.
    bool focusIn(QWidget *w)
    {
        if (m_restoring)
            return true;
        if (!m_stale)
            return false;
        const bool stale = w == m_stale && QApplication::focusWidget() != w;
        m_stale = nullptr;
        return stale;
    }

    bool mousePress(QWidget *w)
    {
        if (m_blocked && isInside(w, m_blocked))
            return true;
        // Presses that did not pass through the focus change (sent straight
        // to a widget) are checked here against the control they would focus.
        QWidget *focus = QApplication::focusWidget();
        if (!focus || isInside(w, focus))
            return false;
        QWidget *target = w;
        while (target && !(target->isEnabled() && (target->focusPolicy() & Qt::ClickFocus)))
            target = target->isWindow() ? nullptr : target->parentWidget();
        if (!target || !refuses(focus, target))
            return false;
        m_blocked = w;
        return true;
    }

    bool shortcut(QWidget *w)
    {
        QWidget *target = w;
        if (auto *label = qobject_cast<QLabel *>(w); label && label->buddy())
            target = label->buddy();
        QWidget *focus = QApplication::focusWidget();
        return focus && refuses(focus, target);
    }

    QHash<const QWidget *, FieldCheck> m_checks;
    QPointer<QWidget> m_blocked;
    QPointer<QWidget> m_refusedTarget;
    QPointer<QWidget> m_stale;
    QPointer<QWidget> m_pendingTarget;
    bool m_targetFocused = false;
    bool m_restoring = false;
    bool m_checking = false;
};

} // namespace

void setFieldCheck(QWidget *field, FieldCheck check)
{
    if (field)
        FieldCheckWatcher::instance().set(field, std::move(check));
}

bool hasFieldCheck(const QWidget *field)
{
    return field && FieldCheckWatcher::instance().has(field);
}

void setCausesValidation(QWidget *control, bool causes)
{
    if (control)
        control->setProperty(causesValidationProperty, causes);
}

bool causesValidation(const QWidget *control)
{
    for (const QWidget *w = control; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        const QVariant value = w->property(causesValidationProperty);
        if (value.isValid())
            return value.toBool();
    }
    return true;
}

} // namespace platform
