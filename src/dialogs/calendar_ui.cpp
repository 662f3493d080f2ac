// frmFgDateUi (design, places, setupUi): the calendar's design, controls and places.
#include "calendar_ui.h"

#include "dialogutil.h"
#include "flexgrid/flexgrid.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

// NoFocus leaves the focus on the grid while the arrows are clicked, so keys keep reaching the
// calendar.
QToolButton *monthButton(QWidget *parent, const QString &name, Qt::ArrowType arrow,
                         const QString &tip)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setArrowType(arrow);
    b->setAutoRaise(true);
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

// With no face, DesignedDialog leaves the application's font; keyPreview routes Escape to
// Form_KeyDown.
dialogs::WindowDesign frmFgDateUi::design()
{
    // The application's font: the calendar names its own faces.
    return {.objectName = QStringLiteral("frmFgDate"),
            .caption = QStringLiteral("選取日期"),
            .width = 7050,
            .height = 5145,
            .flags = dialogs::fixedFrameWithCloseBox,
            .keyPreview = true};
}

std::span<const dialogs::Placement> frmFgDateUi::places()
{
    // Twips, found by object name; each name must match one set in setupUi, or placeControls
    // asserts and leaves that control unplaced.
    static constexpr dialogs::Placement table[] = {
        {"imgPrev", 60, 0, 600, 570},    {"Label1", 690, 30, 2730, 465},
        {"imgNext", 3420, 0, 600, 570},  {"lblDate", 4050, 210, 2100, 345},
        {"cmdExit", 6150, 60, 885, 525}, {"fgCal", 30, 570, 6975, 4455},
    };
    return table;
}

void frmFgDateUi::setupUi(QDialog *window)
{
    // Without autoFillBackground the palette's blue Window colour would not be painted.
    window->setAutoFillBackground(true);
    QPalette blue = window->palette();
    blue.setColor(QPalette::Window, Qt::blue);
    window->setPalette(blue);

    imgPrev =
        monthButton(window, QStringLiteral("imgPrev"), Qt::LeftArrow, QStringLiteral("上個月"));
    imgNext =
        monthButton(window, QStringLiteral("imgNext"), Qt::RightArrow, QStringLiteral("下個月"));
    Label1 = new QLabel(window);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(dialogs::designFont(QStringLiteral("Tahoma"), 18, true));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setStyleSheet(QStringLiteral("color: yellow; background: blue;"));
    lblDate = new QLabel(window);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    lblDate->setFont(dialogs::designFont(QStringLiteral("Tahoma"), 12));
    lblDate->setAlignment(Qt::AlignCenter);
    lblDate->setStyleSheet(QStringLiteral("color: magenta; background: #e0ffff;"));
    cmdExit = new QPushButton(QStringLiteral("離開"), window);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    // With autoDefault off, Enter does not press cmdExit and close the picker.
    cmdExit->setAutoDefault(false);
    fgCal = new FlexGrid(window);
    fgCal->setObjectName(QStringLiteral("fgCal"));
    // No header clicks, free selection and no scroll bars: DoCalendar sizes the rows to the grid,
    // and a five-week month's sixth row is kept out of view.
    fgCal->setHeaderClick(FlexGrid::HeaderClick::None);
    fgCal->setSelectMode(FlexGrid::SelectMode::Free);
    fgCal->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fgCal->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Runs last, once every control exists under its object name.
    dialogs::placeControls(window, places());
}
