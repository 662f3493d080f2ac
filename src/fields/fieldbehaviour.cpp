// SelectAllText, EnterToTab, ClearInputFields, SetEditLook, SetReadOnlyLook, CenterForm,
// PlaceFormBottomRight, PauseSeconds, TwipsToPixelsX/Y: behaviours every screen shares.
#include "fieldbehaviour.h"

#include "platform/platform.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTextEdit>
#include <QWidget>

#include <cmath>

namespace {

constexpr double twipsPerInch = 1440.0;
// Room kept below a placed window for the task bar; at 96 dpi it converts to 375 * 96 / 1440 = 25
// pixels.
constexpr double taskBarTwips = 375.0;

// Falls back to 96 dpi when there is no primary screen, so the conversions still get a non-zero
// divisor; dpiY does the same for the vertical.
double dpiX()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchX() : 96.0;
}

double dpiY()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

// The line edit inside a combo or spin box belongs to that control, not to the screen.
bool isInnerEditor(const QWidget *w)
{
    const QWidget *parent = w->parentWidget();
    return parent && (qobject_cast<const QComboBox *>(parent) ||
                      qobject_cast<const QAbstractSpinBox *>(parent));
}

// A spin box counts as a text box as a whole, while its own inner line edit and a combo's are
// skipped, so each control is locked and coloured once.
bool isTextBox(const QWidget *w)
{
    if (qobject_cast<const QLineEdit *>(w))
        return !isInnerEditor(w);
    return qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w);
}

// Controls without a locked state are passed over.
void setLocked(QWidget *w, bool locked)
{
    // Line edits, text edits, plain text edits and spin boxes all have readOnly, so looking it up
    // by name lets one call cover them all.
    if (w->metaObject()->indexOfProperty("readOnly") >= 0)
        w->setProperty("readOnly", locked);
}

void setBackColor(QWidget *w, const QColor &color)
{
    // Base is the role text areas are filled with; a combo also takes the Button role so its face
    // gets the same colour.
    QPalette palette = w->palette();
    palette.setColor(QPalette::Base, color);
    if (qobject_cast<QComboBox *>(w))
        palette.setColor(QPalette::Button, color);
    w->setPalette(palette);
}

void clearText(QWidget *w)
{
    if (auto *line = qobject_cast<QLineEdit *>(w)) {
        line->clear();
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        // An editable combo only loses its typed text and keeps its items; a fixed one is set to
        // index -1, which shows no item.
        if (combo->isEditable())
            combo->clearEditText();
        else
            combo->setCurrentIndex(-1);
    } else if (auto *text = qobject_cast<QTextEdit *>(w)) {
        text->clear();
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(w)) {
        plain->clear();
    } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(w)) {
        spin->clear();
    } else {
        // Any other control named like an input, a label for instance, is emptied through a
        // writable text property; one without it is left as it is.
        const int index = w->metaObject()->indexOfProperty("text");
        if (index >= 0 && w->metaObject()->property(index).isWritable())
            w->setProperty("text", QString());
    }
}

QList<QWidget *> controlsOf(QWidget *screen)
{
    // findChildren searches recursively, which is how controls inside frames and tab pages are
    // reached; a null screen gives an empty list, and the callers then do nothing.
    return screen ? screen->findChildren<QWidget *>() : QList<QWidget *>();
}

void moveWindow(QWidget *window, bool centred)
{
    if (!window || window->isMaximized() || window->isMinimized() || window->isFullScreen())
        return;
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The full screen geometry is used, less the task-bar reserve. Example: a 1920x1080 screen, an
    // 800x600 frame and a 25 px reserve give left 1120 and top 455 in the corner, or 560 and 227
    // when centred, as halving also halves the reserve.
    const QRect area = screen->geometry();
    const QSize size = window->frameGeometry().size();
    const int reserve = TwipsToPixelsY(taskBarTwips);
    int left = area.width() - size.width();
    int top = area.height() - size.height() - reserve;
    if (centred) {
        left /= 2;
        top /= 2;
    }
    window->move(area.x() + left, area.y() + top);
}

} // namespace

// Rounds to the nearest pixel: 100 twips at 96 dpi is 6.67, giving 7.
int TwipsToPixelsX(double twips)
{
    return qRound(twips * dpiX() / twipsPerInch);
}

int TwipsToPixelsY(double twips)
{
    return qRound(twips * dpiY() / twipsPerInch);
}

double PixelsToTwipsX(int pixels)
{
    return pixels * twipsPerInch / dpiX();
}

double PixelsToTwipsY(int pixels)
{
    return pixels * twipsPerInch / dpiY();
}

void SelectAllText(QWidget *field)
{
    if (!field)
        return;
    if (auto *line = qobject_cast<QLineEdit *>(field)) {
        // Selecting from 0 to the length leaves the cursor at the end, so typing replaces the
        // whole text.
        line->setSelection(0, static_cast<int>(line->text().size()));
    } else if (auto *combo = qobject_cast<QComboBox *>(field)) {
        // A non-editable combo has no line edit, and nothing is selected.
        if (combo->lineEdit())
            SelectAllText(combo->lineEdit());
    } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(field)) {
        spin->selectAll();
    } else if (auto *text = qobject_cast<QTextEdit *>(field)) {
        text->selectAll();
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(field)) {
        plain->selectAll();
    }
}

void EnterToTab(int keyCode)
{
    bool forward = true;
    switch (keyCode) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        break;
    case Qt::Key_Up:
        forward = false;
        break;
    default:
        return;
    }
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return;
    // The same key stroke the user would type, so every widget treats it as Tab.
    const int key = forward ? Qt::Key_Tab : Qt::Key_Backtab;
    const Qt::KeyboardModifiers modifiers = forward ? Qt::NoModifier : Qt::ShiftModifier;
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(focus, &press);
    // The release goes to the widget that has the focus after the press, since the press has
    // usually moved it.
    if (QWidget *now = QApplication::focusWidget()) {
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QCoreApplication::sendEvent(now, &release);
    }
}

void ClearInputFields(QWidget *screen)
{
    const QList<QWidget *> controls = controlsOf(screen);
    for (QWidget *w : controls) {
        const QString name = w->objectName();
        // startsWith is case-sensitive here, so a control named "TxtName" is not cleared.
        if (name.startsWith(TextBoxPrefix) || name.startsWith(ComboBoxPrefix))
            clearText(w);
    }
}

void SetEditLook(QWidget *screen)
{
    const QList<QWidget *> controls = controlsOf(screen);
    for (QWidget *w : controls) {
        if (isTextBox(w)) {
            // A control reached by Tab, for example with Qt::StrongFocus, is unlocked and yellow;
            // one with only ClickFocus or NoFocus is locked and grey.
            const bool tabStop = (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
            setLocked(w, !tabStop);
            setBackColor(w, tabStop ? EditColor : ReadOnlyColor);
        } else if (qobject_cast<QComboBox *>(w)) {
            w->setEnabled(true);
            setBackColor(w, EditColor);
        } else if (qobject_cast<QRadioButton *>(w)) {
            w->setEnabled(true);
        }
    }
}

void SetReadOnlyLook(QWidget *screen)
{
    const QList<QWidget *> controls = controlsOf(screen);
    for (QWidget *w : controls) {
        // Comparing the first three characters with a three-letter prefix is the same test as
        // startsWith; shorter names never match.
        const QString prefix = w->objectName().left(3);
        if (prefix == TextBoxPrefix) {
            setLocked(w, true);
            setBackColor(w, ReadOnlyColor);
        } else if (prefix == ComboBoxPrefix) {
            w->setEnabled(false);
            setBackColor(w, ReadOnlyColor);
        } else if (prefix == OptionButtonPrefix || prefix == CheckBoxPrefix) {
            w->setEnabled(false);
        }
    }
}

void CenterForm(QWidget *window)
{
    moveWindow(window, true);
}

void PlaceFormBottomRight(QWidget *window)
{
    moveWindow(window, false);
}

void PauseSeconds(double seconds)
{
    // The small epsilon keeps 0.3 s from becoming 299 ms through binary rounding.
    const double ms = std::floor(seconds * 1000.0 + 1e-7);
    // Example: 1.5 s sleeps 1500 ms and 0.0015 s sleeps 1 ms; zero or negative seconds sleep 0 ms.
    platform::current().sleepMs(ms > 0 ? static_cast<int>(ms) : 0);
}
