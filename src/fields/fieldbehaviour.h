// SelectAllText, EnterToTab, ClearInputFields, SetEditLook, SetReadOnlyLook, CenterForm,
// PlaceFormBottomRight, PauseSeconds, TwipsToPixelsX/Y: behaviours every screen shares.
#pragma once

#include <QColor>
#include <QString>

class QWidget;

// Small behaviours shared by every screen's fields and windows, so that all
// screens of the suite feel the same.

// Background of a field the user may edit, and of one that is locked.
inline const QColor EditColor{255, 255, 192};
inline const QColor ReadOnlyColor{224, 224, 224};

// The first three letters of a control's name tell its kind (letter case counts).
inline const QString TextBoxPrefix = QStringLiteral("txt");
inline const QString ComboBoxPrefix = QStringLiteral("cbo");
inline const QString OptionButtonPrefix = QStringLiteral("opt");
inline const QString CheckBoxPrefix = QStringLiteral("chk");

// Window measures are designed in twips (1/1440 inch); these convert them at
// the resolution of the primary screen.
int TwipsToPixelsX(double twips);
int TwipsToPixelsY(double twips);
double PixelsToTwipsX(int pixels);
double PixelsToTwipsY(int pixels);

// Selects the whole text of a field so that typing replaces it.
void SelectAllText(QWidget *field);

// Enter and Down move the focus on as Tab does, Up moves it back as
// Shift+Tab does; other keys do nothing. The key is not consumed: the caller
// lets the field receive it as usual. Takes a Qt key code.
void EnterToTab(int keyCode);

// Empties every "txt" and "cbo" control of the screen, inside frames and tabs too.
void ClearInputFields(QWidget *screen);

// Edit look by control kind: tab-stop text boxes unlocked and light yellow,
// other text boxes locked and grey, combo boxes enabled and light yellow,
// option buttons enabled.
void SetEditLook(QWidget *screen);

// Read-only look by name prefix: "txt" locked and grey, "cbo" disabled and
// grey, "opt" and "chk" disabled.
void SetReadOnlyLook(QWidget *screen);

// Centres a window on its screen, leaving room for the task bar below.
void CenterForm(QWidget *window);
// Puts a window in the bottom-right corner, above the task bar.
void PlaceFormBottomRight(QWidget *window);

// Blocks the thread for the whole milliseconds of the given seconds; nothing
// is drawn or handled meanwhile.
void PauseSeconds(double seconds);
