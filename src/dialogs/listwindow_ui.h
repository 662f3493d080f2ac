// frmSelectUi: the list window's design, controls and places.
#pragma once

#include "designeddialog.h"

#include <span>

class FlexGrid;
class QCheckBox;
class QFrame;
class QPushButton;

// Holds the list window's controls, all null until setupUi creates them under the window; design
// and places give the window's measures and the controls' places in twips.
struct frmSelectUi
{
    QFrame *vsElastic1 = nullptr;
    FlexGrid *fgCode = nullptr;
    QPushButton *cmdSave = nullptr;
    QCheckBox *chkSelectAll = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    static dialogs::WindowDesign design();
    static std::span<const dialogs::Placement> places();
    void setupUi(QDialog *window);
};
