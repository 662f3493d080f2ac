// frmSelectUi (design, places, setupUi): the list window's design, controls and places.
#include "listwindow_ui.h"

#include "dialogutil.h"
#include "flexgrid/flexgrid.h"

#include <QCheckBox>
#include <QFrame>
#include <QPushButton>

namespace {

// autoDefault is off, so a focused button does not become the dialog's default and take Enter from
// the grid.
QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setFont(dialogs::designFont(QStringLiteral("細明體"), 12));
    b->setAutoDefault(false);
    return b;
}

} // namespace

dialogs::WindowDesign frmSelectUi::design()
{
    // keyPreview lets the window see keys before its controls; width and height are the designed
    // client size in twips.
    return {.objectName = QStringLiteral("frmSelect"),
            .caption = QStringLiteral("代碼輸入輔助視窗"),
            .face = QStringLiteral("新細明體"),
            .width = 10140,
            .height = 7740,
            .flags = dialogs::fixedFrameWithCloseBox,
            .keyPreview = true};
}

// Each entry names a control by the object name setupUi gives it, with left, top, width and height
// in twips relative to its parent.
std::span<const dialogs::Placement> frmSelectUi::places()
{
    // Every control lies on the panel, which fills the window.
    static constexpr dialogs::Placement table[] = {
        {"vsElastic1", 0, 0, 10140, 7740}, {"fgCode", 150, 210, 9660, 6540},
        {"cmdSave", 165, 6840, 1770, 720}, {"chkSelectAll", 2160, 7110, 1215, 450},
        {"cmdOK", 4215, 6900, 1770, 720},  {"cmdCancel", 6075, 6915, 1770, 720},
    };
    return table;
}

void frmSelectUi::setupUi(QDialog *window)
{
    vsElastic1 = new QFrame(window);
    vsElastic1->setObjectName(QStringLiteral("vsElastic1"));
    // Every control is a child of vsElastic1; since the panel sits at 0,0, panel and window
    // coordinates coincide.
    fgCode = new FlexGrid(vsElastic1);
    fgCode->setObjectName(QStringLiteral("fgCode"));
    cmdSave = button(vsElastic1, QStringLiteral("cmdSave"), QStringLiteral("存檔"));
    chkSelectAll = new QCheckBox(QStringLiteral("全選"), vsElastic1);
    chkSelectAll->setObjectName(QStringLiteral("chkSelectAll"));
    chkSelectAll->setFont(dialogs::designFont(QStringLiteral("細明體"), 12));
    // Not used by this program.
    chkSelectAll->hide();
    cmdOK = button(vsElastic1, QStringLiteral("cmdOK"), QStringLiteral("確定"));
    cmdCancel = button(vsElastic1, QStringLiteral("cmdCancel"), QStringLiteral("取消"));
    // Runs after every control exists, so each name in places() has a widget to move.
    dialogs::placeControls(window, places());
}
