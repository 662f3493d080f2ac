// dialogs::navigationIcon: the arrows of the paging and moving buttons.
#pragma once

#include <QIcon>
#include <QStyle>

namespace dialogs {

// The arrow a style's standard picture shows (back, forward, first, last,
// down), drawn here: asking the style looks the picture up in the desktop's
// icon themes, file by file, which costs a start on Linux more than the rest
// of a window's buttons. Other pictures come from the style.
QIcon navigationIcon(QStyle::StandardPixmap picture, const QWidget *widget);

} // namespace dialogs
