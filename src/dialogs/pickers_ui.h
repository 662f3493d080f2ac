// frmCodeUi, frmComboUi: the code pickers' windows, controls and places.
#pragma once

#include "designeddialog.h"

#include <span>

class FlexGrid;
class QPushButton;

// The code picker's list, created by setupUi as a child of the window given; null until then.
struct frmCodeUi
{
    FlexGrid *fgCode = nullptr;

    static dialogs::WindowDesign design();
    static std::span<const dialogs::Placement> places();
    void setupUi(QDialog *window);
};

// The list picker's controls, created by setupUi as children of the window given; null until then.
struct frmComboUi
{
    FlexGrid *fgCode = nullptr;
    QPushButton *cmdBottom = nullptr;
    QPushButton *cmdCancel = nullptr;

    static dialogs::WindowDesign design();
    static std::span<const dialogs::Placement> places();
    void setupUi(QDialog *window);
};
