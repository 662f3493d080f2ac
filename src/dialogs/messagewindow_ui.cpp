// frmSureUi (design, places, setupUi): the message window's design, controls and places.
#include "messagewindow_ui.h"

#include "dialogutil.h"
#include "flexgrid/flexgrid.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {

// A named panel with a styled frame, used for every grouping frame of the window.
QFrame *panel(QWidget *parent, const QString &name)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setFont(dialogs::designFont(QStringLiteral("新細明體"), 14.25, true));
    // autoDefault off keeps focus from moving the default; setupUi makes cmdOK the default, so
    // Enter presses OK.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The height is the client area: 5910 - 510 = 5400 twips.
dialogs::WindowDesign frmSureUi::design()
{
    // The caption is each message's own.
    return {.objectName = QStringLiteral("frmSure"),
            .face = QStringLiteral("新細明體"),
            .width = formWidth,
            .height = fullHeight - nonClientHeight,
            .flags = dialogs::fixedFrameWithCloseBox};
}

std::span<const dialogs::Placement> frmSureUi::places()
{
    // The full-height window; each message arranges the upper panels anew.
    static constexpr double upper = fullHeight - nonClientHeight - barHeight;
    // upper is 5400 - 795 = 4605 twips, giving ela1 4505 and elaMsg 4355; each place is relative
    // to the parent setupUi gives, so fgList lies inside elaList and the buttons inside elaSure.
    static constexpr dialogs::Placement table[] = {
        {"vsElastic2", 0, 0, formWidth, upper},
        {"ela1", 60, 60, 6060, upper - 100},
        {"elaMsg", 75, 75, 5910, upper - 250},
        {"elaList", 75, 2850, 6015, listHeight},
        {"fgList", 75, 90, 5835, 1410},
        {"elaSure", 0, upper, formWidth, barHeight},
        {"cmdOption", 90, 105, optionWidth, 615},
        {"cmdOK", 2190, 90, okWidth, 615},
        {"cmdCancel", 4140, 90, cancelWidth, 615},
    };
    return table;
}

void frmSureUi::setupUi(QDialog *window)
{
    vsElastic2 = panel(window, QStringLiteral("vsElastic2"));
    ela1 = panel(vsElastic2, QStringLiteral("ela1"));
    elaMsg = new QLabel(ela1);
    elaMsg->setObjectName(QStringLiteral("elaMsg"));
    // Plain text, so a message is never read as rich text; it is wrapped and centred in the frame.
    elaMsg->setTextFormat(Qt::PlainText);
    elaMsg->setWordWrap(true);
    elaMsg->setAlignment(Qt::AlignCenter);
    elaList = panel(vsElastic2, QStringLiteral("elaList"));
    fgList = new FlexGrid(elaList);
    fgList->setObjectName(QStringLiteral("fgList"));
    elaSure = panel(window, QStringLiteral("elaSure"));
    cmdOption = button(elaSure, QStringLiteral("cmdOption"), QStringLiteral("選項"));
    cmdOK = button(elaSure, QStringLiteral("cmdOK"), QStringLiteral("確定"));
    cmdCancel = button(elaSure, QStringLiteral("cmdCancel"), QStringLiteral("取消"));
    cmdOK->setDefault(true);
    // Hidden until a SHOWMSG call gives it a caption.
    cmdOption->hide();
    // Placement runs after every control exists, so each name in the table has a widget.
    dialogs::placeControls(window, places());
}
