// dialogs::placeTwips, sizeTwips, designFont, fieldCaption, installKeyPreview: helpers the dialogs share.
#pragma once

#include <QStringList>

#include <functional>

class QFont;
class QKeyEvent;
class QLabel;
class QString;
class QWidget;

// Helpers the dialogs share: designed measures, designed fonts, and the
// form-level key preview.
namespace dialogs {

// Places a control by its designed place and size in twips.
void placeTwips(QWidget *w, double left, double top, double width, double height);
// Sets the client size of a window from its designed size in twips.
void sizeTwips(QWidget *w, double width, double height);

// The designed face first, then its look-alike and the faces these machines
// have (platform::fontFamilies).
QFont designFont(const QString &face, double points, bool bold = false);

// A field's caption; the field is its buddy, so a screen reader names the
// field by it and Alt+letter reaches it. Underlined captions mark fields that
// open a picker.
QLabel *fieldCaption(QWidget *parent, const QString &name, const QString &text, QWidget *buddy,
                     bool underlined = false);

// The program's font families: the Ming face first, so Traditional-Chinese
// glyph shapes are drawn, with the sans face for what it lacks.
QStringList programFamilies();
// Sets them as the application font once at start-up, so every window and
// message box without a font of its own uses them.
void setProgramFont();

// The form sees every key before its controls; a handler that answers true
// keeps the key from the control.
void installKeyPreview(QWidget *form, std::function<bool(QKeyEvent *)> handler);

} // namespace dialogs
