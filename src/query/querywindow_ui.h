// fmQueryUi: the query conditions screen's design, controls and places.
#pragma once

#include "dialogs/designeddialog.h"

#include <span>

class MessageBar;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// Holds the query screen's controls. Every pointer stays null until setupUi creates the control
// with the window, or for elaMsg the status bar, as its Qt parent.
struct fmQueryUi
{
    QLineEdit *txtTKType = nullptr;
    QLineEdit *txtTKDscp = nullptr;
    QLineEdit *txtStoreID = nullptr;
    QLineEdit *txtTKDateB = nullptr;
    QLineEdit *txtTKDateE = nullptr;
    QLineEdit *txtTKNoB = nullptr;
    QLineEdit *txtTKNoE = nullptr;
    QLabel *lblTKType = nullptr;
    QLabel *lblStoreID = nullptr;
    QLabel *lblTKDate = nullptr;
    QLabel *lblTKNoB = nullptr;
    QLabel *lblTKNoE = nullptr;
    QLabel *lblTilde = nullptr;
    QCheckBox *chkHasStock = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QFrame *statusBar = nullptr;
    MessageBar *elaMsg = nullptr;

    // design and places need no instance; setupUi builds the controls and then places them from
    // places().
    static dialogs::WindowDesign design();
    static std::span<const dialogs::Placement> places();
    void setupUi(QDialog *window);
};
