// EntryField (attach): how an entry field reacts to focus, keys and double-clicks.
#include "entryfield.h"

#include "fieldbehaviour.h"

#include <QKeyEvent>
#include <QLineEdit>

EntryField *EntryField::attach(QLineEdit *field, Picker picker, Options options)
{
    return field ? new EntryField(field, std::move(picker), options) : nullptr;
}

EntryField::EntryField(QLineEdit *field, Picker picker, Options options)
    : QObject(field), m_field(field), m_picker(std::move(picker)), m_options(options)
{
    field->installEventFilter(this);
}

// True when the field has a picker: the key or click is then the picker's,
// whether or not the locked field lets it open.
bool EntryField::pick()
{
    if (!m_picker)
        return false;
    if (!m_field->isReadOnly())
        m_picker();
    return true;
}

bool EntryField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        SelectAllText(m_field);
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_F8 && (m_options & F8Picks) && pick())
            return true;
        if (!(m_options & EnterMovesOn))
            break;
        EnterToTab(key);
        // The Enter character is dropped, without a beep.
        return key == Qt::Key_Return || key == Qt::Key_Enter;
    }
    case QEvent::MouseButtonDblClick:
        return pick();
    default:
        break;
    }
    return false;
}
