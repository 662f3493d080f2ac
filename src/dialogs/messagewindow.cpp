// frmSure, SHOWMSG: the message and confirmation window.
#include "messagewindow.h"

#include "base/errlog.h"
#include "dialogutil.h"
#include "fields/fieldbehaviour.h"
#include "grid/fieldtext.h"
#include "platform/dbconnection.h"
#include "flexgrid/flexgrid.h"
#include "platform/platform.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

using dialogs::placeTwips;

namespace {

// Designed measures in twips.
constexpr double formWidth = frmSureUi::formWidth;
constexpr double nonClientHeight = frmSureUi::nonClientHeight;
constexpr double barHeight = frmSureUi::barHeight;
constexpr double listHeight = frmSureUi::listHeight;
constexpr double optionWidth = frmSureUi::optionWidth, okWidth = frmSureUi::okWidth,
                 cancelWidth = frmSureUi::cancelWidth;

} // namespace

// A QPointer guards the single instance; if it is destroyed, the next call creates a new one.
frmSure &frmSure::instance()
{
    static QPointer<frmSure> form;
    if (!form)
        form = new frmSure;
    return *form;
}

frmSure::frmSure() : DesignedDialog(frmSureUi::design())
{
    ui.setupUi(this);

    connect(ui.cmdOK, &QPushButton::clicked, this, [this] { press(true, false); });
    connect(ui.cmdCancel, &QPushButton::clicked, this, [this] { press(false, false); });
    connect(ui.cmdOption, &QPushButton::clicked, this, [this] { press(true, true); });

    // Starts with an empty message and list and the full-height layout.
    Form_Load();
}

void frmSure::Form_Load()
{
    ui.elaMsg->clear();
    // Zero rows keeps the list hidden until a result set fills it.
    ui.fgList->setRows(0);
    ui.fgList->setCols(0);
    ui.elaList->hide();
    arrange(false, true);
}

bool frmSure::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        platform::current().processEvents();
    return DesignedDialog::event(event);
}

// The button bar sits at the bottom of the window and the message area fills
// what is above it, so a short window keeps its buttons in sight.
void frmSure::arrange(bool listVisible, bool messageVisible)
{
    // From the full height, 5910 - 510 gives a 5400-twip client area and 5400 - 795 leaves 4605
    // above the bar; the short height gives 3690 and 2895.
    const double clientHeight = m_formHeight - nonClientHeight;
    const double upperHeight = clientHeight - barHeight;
    dialogs::sizeTwips(this, formWidth, clientHeight);
    placeTwips(ui.vsElastic2, 0, 0, formWidth, upperHeight);
    placeTwips(ui.elaSure, 0, upperHeight, formWidth, barHeight);

    // Without the list the message frame is 4505 tall in the full window; with it, 4605 - 1590 -
    // 100 = 2915.
    const double messageHeight = listVisible ? upperHeight - listHeight - 100 : upperHeight - 100;
    placeTwips(ui.ela1, 60, 60, 6060, messageHeight);
    // elaMsg is a child of ela1, so it sits 75 twips inside the frame and is 150 narrower and
    // shorter.
    placeTwips(ui.elaMsg, 75, 75, 6060 - 150, messageHeight - 150);
    ui.ela1->setVisible(messageVisible);
    ui.elaList->setVisible(listVisible);
    // elaList starts at 2850 within the panel while the message frame reaches below that, so the
    // list is raised to stay on top.
    ui.elaList->raise();
}

void frmSure::press(bool result, bool option)
{
    // BUTTONOPTION is only ever set here; SHOWMSG clears it before each showing.
    m_result = result;
    if (option)
        BUTTONOPTION = true;
    hide();
}

bool frmSure::SHOWMSG(const QString &pvMsg, const QString &pvTitle, const QString &pvReturn,
                      QSqlQuery *pRST, const QString &pvButtonOKTitle,
                      const QString &pvButtonCancelTitle, bool pbShortSize,
                      const QString &pvButtonOptionTitle)
{
    platform::current().processEvents();
    QString shown = pvMsg;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    ui.elaMsg->setText(shown);
    if (pRST)
        PickRST(*pRST);

    // A list of one column holds field names only, with no record, and is not shown.
    const bool listVisible = ui.fgList->rows() > 0 && ui.fgList->cols() != 1;
    // A message of only spaces hides the message frame.
    const bool messageVisible = !pvMsg.trimmed().isEmpty();

    ui.cmdOK->setText(pvButtonOKTitle);
    ui.cmdCancel->setText(pvButtonCancelTitle);
    const bool withOption = !pvButtonOptionTitle.isEmpty();
    if (withOption)
        ui.cmdOption->setText(pvButtonOptionTitle);
    ui.cmdOption->setVisible(withOption);

    BUTTONOPTION = false;
    setWindowTitle(pvTitle);

    // Button places in twips; the free width of the bar is shared out evenly.
    const double barWidth = formWidth;
    const auto placeLeft = [](QPushButton *b, double left) {
        // Only the left edge moves; each button keeps the top from its placement in the bar.
        b->move(TwipsToPixelsX(left), b->y());
    };
    if (pvReturn.toUpper() == QLatin1String("N")) {
        ui.cmdCancel->hide();
        // Centred: (6195 - 1440) / 2 puts OK at 2377.5.
        placeLeft(ui.cmdOK, (barWidth - okWidth) / 2);
    } else {
        ui.cmdCancel->show();
        if (!withOption) {
            // The free width 6195 - 1440 - 1380 = 3375 is cut into three equal gaps of 1125: OK at
            // 1125, Cancel at 3690, and 1125 left on the right.
            const double gap = std::trunc(barWidth - okWidth - cancelWidth);
            const double okLeft = gap / 3;
            placeLeft(ui.cmdOK, okLeft);
            placeLeft(ui.cmdCancel, 2 * okLeft + okWidth);
        } else {
            // With the option button 10 twips from the left, (6195 - 1440 - 1380 - 960 - 10) / 3
            // truncates to 801: OK at 1771, Cancel at 4012.
            const double gap =
                std::trunc((barWidth - okWidth - cancelWidth - optionWidth - 10) / 3);
            placeLeft(ui.cmdOption, 10);
            placeLeft(ui.cmdOK, 10 + optionWidth + gap);
            placeLeft(ui.cmdCancel, 10 + optionWidth + okWidth + 2 * gap);
        }
    }

    // The short height is used only with no list rows and pbShortSize set.
    m_formHeight =
        ui.fgList->rows() == 0 && pbShortSize ? frmSureUi::shortHeight : frmSureUi::fullHeight;
    arrange(listVisible, messageVisible);
    CenterForm(this);

    ui.cmdOK->setFocus();
    // Blocks until a button or the close box hides the window.
    platform::current().execDialog(*this);
    return m_result;
}

void frmSure::PickRST(QSqlQuery &pRST)
{
    ui.fgList->setRedraw(false);
    ui.fgList->setCols(1);
    ui.fgList->setRows(0);
    // The fixed name column is set only once field names are known; an empty result leaves the
    // grid at one column and no rows.
    ui.fgList->setFixedCols(0);
    // If the query is already on a record, filling starts there; otherwise it moves to the first.
    bool more = pRST.isActive() && (pRST.isValid() || pRST.next());
    if (more) {
        const QSqlRecord fields = pRST.record();
        for (int i = 0; i < fields.count(); ++i)
            ui.fgList->addItem(fields.fieldName(i));
        ui.fgList->setFixedCols(1);
        // Transposed: each record adds a column and each field is a row, so 3 fields and 2 records
        // give 3 rows and 3 columns.
        while (more) {
            const int col = ui.fgList->cols();
            ui.fgList->setCols(col + 1);
            ui.fgList->setColAlignment(col, Qt::AlignLeft | Qt::AlignVCenter);
            for (int i = 0; i < fields.count(); ++i)
                ui.fgList->setTextMatrix(i, col, plainFieldText(pRST.value(i)));
            more = pRST.next();
        }
        ui.fgList->autoSize(0, ui.fgList->cols() - 1);
    }
    ui.fgList->setRedraw(true);
    // An error is logged after the grid is drawn again, whatever was loaded.
    if (pRST.lastError().isValid())
        WriteErrLog(QStringLiteral("frmSure_PickRST"), db::errorOf(pRST.lastError()));
}

bool SHOWMSG(const QString &pvMsg, const QString &pvTitle, const QString &pvReturn, QSqlQuery *pRST,
             const QString &pvButtonOKTitle, const QString &pvButtonCancelTitle, bool pbShortSize,
             const QString &pvButtonOptionTitle)
{
    // Without a GUI (a command-line tool) there is no window to show; the
    // message is kept in the error record instead.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        WriteErrLog(QStringLiteral("frmSure_ShowMsg"),
                    {91, QStringLiteral("無法開啟訊息視窗: ") + pvMsg});
        return false;
    }
    return frmSure::instance().SHOWMSG(pvMsg, pvTitle, pvReturn, pRST, pvButtonOKTitle,
                                       pvButtonCancelTitle, pbShortSize, pvButtonOptionTitle);
}
