// frmCodeUi, frmComboUi (design, places, setupUi): the code pickers' windows, controls and
// places.
#include "pickers_ui.h"

#include "dialogutil.h"
#include "navigationicons.h"
#include "flexgrid/flexgrid.h"

#include <QPushButton>
#include <QStyle>

namespace {

// The design font face shared by both picker windows.
const QString face = QStringLiteral("新細明體");

// The list with its heading row "代碼" and, for the code picker, "說明".
FlexGrid *codeGrid(QWidget *window, int cols)
{
    // A single fixed row holds the headings, so until a load the grid has the heading alone.
    auto *grid = new FlexGrid(window);
    grid->setObjectName(QStringLiteral("fgCode"));
    grid->setHeaderClick(FlexGrid::HeaderClick::None);
    grid->setCols(cols);
    grid->setRows(1);
    grid->setFixedRows(1);
    grid->setTextMatrix(0, 0, QStringLiteral("代碼"));
    if (cols > 1)
        grid->setTextMatrix(0, 1, QStringLiteral("說明"));
    return grid;
}

} // namespace

dialogs::WindowDesign frmCodeUi::design()
{
    // The size matches the grid's entry in places(), so the list fills the window; only this
    // window gets a close box, which leads to the close path in frmCode::ShowPick.
    return {.objectName = QStringLiteral("frmCode"),
            .caption = QStringLiteral("代碼輸入輔助視窗"),
            .face = face,
            .width = 4275,
            .height = 5190,
            .flags = dialogs::fixedFrameWithCloseBox,
            .keyPreview = true};
}

std::span<const dialogs::Placement> frmCodeUi::places()
{
    // The list fills the window.
    static constexpr dialogs::Placement table[] = {
        {"fgCode", 0, 0, 4275, 5190},
    };
    return table;
}

// The object names set on the controls match the names in places().
void frmCodeUi::setupUi(QDialog *window)
{
    fgCode = codeGrid(window, 2);
    dialogs::placeControls(window, places());
}

// No flags are given, unlike the code picker, so this window has no close box and closes through
// its buttons and Escape.
dialogs::WindowDesign frmComboUi::design()
{
    return {.objectName = QStringLiteral("frmCombo"),
            .caption = QStringLiteral("選取項目輔助視窗"),
            .face = face,
            .width = 4425,
            .height = 6000,
            .keyPreview = true};
}

std::span<const dialogs::Placement> frmComboUi::places()
{
    // The list on top, with the paging and cancel buttons below it.
    static constexpr dialogs::Placement table[] = {
        {"fgCode", 0, 0, 4410, 5235},
        {"cmdBottom", 1440, 5340, 1035, 645},
        {"cmdCancel", 3210, 5310, 1155, 660},
    };
    return table;
}

void frmComboUi::setupUi(QDialog *window)
{
    fgCode = codeGrid(window, 1);

    cmdBottom = new QPushButton(window);
    cmdBottom->setObjectName(QStringLiteral("cmdBottom"));
    cmdBottom->setIcon(dialogs::navigationIcon(QStyle::SP_ArrowDown, window));
    cmdBottom->setToolTip(QStringLiteral("下一頁"));
    // Neither button becomes the dialog's default, so Return is left to the grid, where it picks a
    // row.
    cmdBottom->setAutoDefault(false);
    cmdCancel = new QPushButton(QStringLiteral("取消"), window);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // A design font of its own, for the Cancel caption only.
    cmdCancel->setFont(dialogs::designFont(QStringLiteral("細明體"), 14.25));
    cmdCancel->setAutoDefault(false);
    dialogs::placeControls(window, places());
}
