// frmSureUi: the message window's design, controls and places.
#pragma once

#include "designeddialog.h"

#include <span>

class FlexGrid;
class QFrame;
class QLabel;
class QPushButton;

struct frmSureUi
{
    // Designed measures in twips that the window's arrangement works from.
    static constexpr double formWidth = 6195;
    static constexpr double nonClientHeight = 510; // title bar and borders of the designed window
    static constexpr double barHeight = 795;
    static constexpr double listHeight = 1590;
    static constexpr double optionWidth = 960, okWidth = 1440, cancelWidth = 1380;
    static constexpr int shortHeight = 4200, fullHeight = 5910;

    QFrame *vsElastic2 = nullptr;
    QFrame *ela1 = nullptr;
    QLabel *elaMsg = nullptr;
    QFrame *elaList = nullptr;
    FlexGrid *fgList = nullptr;
    QFrame *elaSure = nullptr;
    QPushButton *cmdOption = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    static dialogs::WindowDesign design();
    static std::span<const dialogs::Placement> places();
    void setupUi(QDialog *window);
};
