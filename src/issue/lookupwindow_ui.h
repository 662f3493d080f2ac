// frmLookupUi: the ticket number look-up window's controls, built apart from what they do.
#pragma once

#include "dialogs/designeddialog.h"

class MessageBar;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

struct frmLookupUi
{
    QLineEdit *txtTKNo = nullptr;
    QLineEdit *txtTKType = nullptr;
    QLineEdit *txtTKDscp = nullptr;
    QLineEdit *txtState = nullptr;
    QPushButton *cmdFind = nullptr;
    QPushButton *cmdClose = nullptr;
    QScrollArea *scroll = nullptr;
    // The batches found, one group each, above a closing stretch.
    QWidget *answer = nullptr;
    QVBoxLayout *answerBox = nullptr;
    MessageBar *elaMsg = nullptr;

    static dialogs::WindowDesign design();
    void setupUi(QDialog *window);

    // The answer's pieces, made as the batches come.
    static QPushButton *button(QWidget *parent, const QString &name, const QString &text);
    static QLineEdit *readOnlyLine(QWidget *parent, const QString &name, const QString &text);
};
