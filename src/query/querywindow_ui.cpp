// fmQueryUi (design, places, setupUi): the query conditions screen's design, controls and
// places.
#include "querywindow_ui.h"

#include "dialogs/dialogutil.h"
#include "dialogs/messagebar.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The design face, given to the window design and to every text field at size 12.
const QString face = QStringLiteral("新細明體");
// Form size in the same units as the placement table; the status bar's place below is computed
// from it.
constexpr double formWidth = 6510, formHeight = 5685;
// The status bar runs the full form width along the bottom: with these numbers its top is 5685 -
// 480 = 5205.
constexpr double statusHeight = 480;

QLineEdit *field(QWidget *parent, const QString &name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setFont(dialogs::designFont(face, 12));
    return edit;
}

QPushButton *button(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Autodefault is off, so moving focus onto a button does not make Enter press it.
    b->setAutoDefault(false);
    return b;
}

} // namespace

dialogs::WindowDesign fmQueryUi::design()
{
    // Only these five design fields are set; the others keep the WindowDesign defaults.
    return {.objectName = QStringLiteral("fmQuery"),
            .caption = QStringLiteral("查詢條件輸入"),
            .face = face,
            .width = formWidth,
            .height = formHeight};
}

std::span<const dialogs::Placement> fmQueryUi::places()
{
    // Each entry is a control's object name, left, top, width and height. The date row shows the
    // layout: txtTKDateB ends at 1275 + 1665 = 2940, where lblTilde starts, and the tilde's 480
    // ends at 3420, where txtTKDateE starts.
    static constexpr dialogs::Placement table[] = {
        {"txtTKType", 1275, 210, 795, 360},
        {"txtTKDscp", 2130, 210, 2085, 360},
        {"txtStoreID", 1275, 1020, 2055, 360},
        {"txtTKDateB", 1275, 1830, 1665, 360},
        {"txtTKDateE", 3420, 1830, 1665, 360},
        {"txtTKNoB", 1275, 2640, 2055, 360},
        {"txtTKNoE", 1275, 3450, 2055, 360},
        {"lblTKType", 150, 210, 1080, 360},
        {"lblStoreID", 150, 1020, 1080, 360},
        {"lblTKDate", 150, 1830, 1080, 360},
        {"lblTKNoB", 150, 2640, 1080, 360},
        {"lblTKNoE", 150, 3450, 1080, 360},
        {"lblTilde", 2940, 1830, 480, 360},
        {"chkHasStock", 570, 4200, 3600, 360},
        {"cmdOK", 4560, 3060, 1215, 615},
        {"cmdCancel", 4560, 3900, 1215, 615},
        {"statusBar", 0, formHeight - statusHeight, formWidth, statusHeight},
        {"elaMsg", 990, 60, 5370, 360},
    };
    return table;
}

void fmQueryUi::setupUi(QDialog *window)
{
    txtTKType = field(window, QStringLiteral("txtTKType"));
    txtTKDscp = field(window, QStringLiteral("txtTKDscp"));
    txtStoreID = field(window, QStringLiteral("txtStoreID"));
    txtTKDateB = field(window, QStringLiteral("txtTKDateB"));
    txtTKDateE = field(window, QStringLiteral("txtTKDateE"));
    txtTKNoB = field(window, QStringLiteral("txtTKNoB"));
    txtTKNoE = field(window, QStringLiteral("txtTKNoE"));
    // These two fields get no caption of their own below, so their accessible names are set
    // directly.
    txtTKDscp->setAccessibleName(QStringLiteral("票券名稱"));
    txtTKDateE->setAccessibleName(QStringLiteral("發行日期迄"));

    // Underlined captions mark the fields with a picker.
    using dialogs::fieldCaption;
    lblTKType = fieldCaption(window, QStringLiteral("lblTKType"), QStringLiteral("票券類型"),
                             txtTKType, true);
    lblStoreID = fieldCaption(window, QStringLiteral("lblStoreID"), QStringLiteral("分店別"),
                              txtStoreID, true);
    lblTKDate = fieldCaption(window, QStringLiteral("lblTKDate"), QStringLiteral("發行日期"),
                             txtTKDateB, true);
    // The ticket-number captions pass false, so those two fields are marked as having no picker.
    lblTKNoB = fieldCaption(window, QStringLiteral("lblTKNoB"), QStringLiteral("票券起號"),
                            txtTKNoB, false);
    lblTKNoE = fieldCaption(window, QStringLiteral("lblTKNoE"), QStringLiteral("票券迄號"),
                            txtTKNoE, false);
    lblTilde = new QLabel(QStringLiteral("∼"), window);
    lblTilde->setObjectName(QStringLiteral("lblTilde"));
    lblTilde->setAlignment(Qt::AlignCenter);

    chkHasStock = new QCheckBox(QStringLiteral("只顯示有庫存的發行批次"), window);
    chkHasStock->setObjectName(QStringLiteral("chkHasStock"));
    // The ampersand makes Alt+Y and Alt+X the buttons' keyboard shortcuts.
    cmdOK = button(window, QStringLiteral("cmdOK"), QStringLiteral("&Y查詢"));
    cmdCancel = button(window, QStringLiteral("cmdCancel"), QStringLiteral("&X取消"));

    statusBar = new QFrame(window);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    statusBar->setFrameShape(QFrame::StyledPanel);
    // The message bar is a child of the status bar frame, not of the window.
    elaMsg = new MessageBar(statusBar);
    elaMsg->setObjectName(QStringLiteral("elaMsg"));
    // Placement runs only after every control the table names exists with its object name.
    dialogs::placeControls(window, places());

    // The entry controls above the captions and the status bar, in entry order.
    QWidget *const order[] = {txtTKType, txtTKDscp, txtStoreID,  txtTKDateB, txtTKDateE,
                              txtTKNoB,  txtTKNoE,  chkHasStock, cmdOK,      cmdCancel};
    // Siblings stack in creation order and the captions were made after the fields, so without
    // raise a caption overlapping a field would cover it.
    for (QWidget *w : order)
        w->raise();
    // Links neighbouring pairs, nine calls for ten controls, so Tab runs from txtTKType to
    // cmdCancel in the listed order.
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}
