// frmFgDateUi: the calendar's design, controls and places.
#pragma once

#include "designeddialog.h"

#include <span>

class FlexGrid;
class QLabel;
class QPushButton;
class QToolButton;

// The pointers stay null until setupUi; the window, as their parent, owns the widgets.
struct frmFgDateUi
{
    QToolButton *imgPrev = nullptr;
    QLabel *Label1 = nullptr;
    QToolButton *imgNext = nullptr;
    QLabel *lblDate = nullptr;
    QPushButton *cmdExit = nullptr;
    FlexGrid *fgCal = nullptr;

    static dialogs::WindowDesign design();
    static std::span<const dialogs::Placement> places();
    void setupUi(QDialog *window);
};
