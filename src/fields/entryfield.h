// EntryField (attach): how an entry field reacts to focus, keys and double-clicks.
#pragma once

#include <QFlags>
#include <QObject>

#include <functional>

class QLineEdit;

// The entry-field behaviour every screen shares: the whole text is selected
// when the field gets the focus; with EnterMovesOn, Enter and Down move on as
// Tab does and Up back as Shift+Tab (EnterToTab), and the Enter character is
// dropped; a field with a picker opens it on a double-click and, with
// F8Picks, on F8 — only while the field is not locked (read-only); a locked
// field still swallows them, so they do nothing there.
class EntryField : public QObject
{
public:
    using Picker = std::function<void()>;
    enum Option {
        EnterMovesOn = 0x1, // off: Enter and the arrows are the field's own
        F8Picks = 0x2,
    };
    Q_DECLARE_FLAGS(Options, Option)

    // Gives the field the behaviour; it lives as long as the field.
    static EntryField *attach(QLineEdit *field, Picker picker = {},
                              Options options = Options(EnterMovesOn) | F8Picks);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    EntryField(QLineEdit *field, Picker picker, Options options);
    bool pick();

    QLineEdit *m_field;
    Picker m_picker;
    Options m_options;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(EntryField::Options)
