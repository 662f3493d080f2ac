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
constexpr double formWidth = 6195;
constexpr double nonClientHeight = 510; // title bar and borders of the designed window
constexpr double barHeight = 795;
constexpr double listHeight = 1590;
constexpr double optionWidth = 960, okWidth = 1440, cancelWidth = 1380;
constexpr double buttonTop = 90, optionTop = 105, optionLeft = 90, buttonHeight = 615;
constexpr int shortHeight = 4200, fullHeight = 5910;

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
    b->setAutoDefault(false);
    return b;
}

} // namespace

frmSure &frmSure::instance()
{
    static QPointer<frmSure> form;
    if (!form)
        form = new frmSure;
    return *form;
}

frmSure::frmSure()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmSure"));
    setModal(true);
    setFont(dialogs::designFont(QStringLiteral("新細明體"), 12));

    m_vsElastic2 = panel(this, QStringLiteral("vsElastic2"));
    m_ela1 = panel(m_vsElastic2, QStringLiteral("ela1"));
    m_elaMsg = new QLabel(m_ela1);
    m_elaMsg->setObjectName(QStringLiteral("elaMsg"));
    m_elaMsg->setTextFormat(Qt::PlainText);
    m_elaMsg->setWordWrap(true);
    m_elaMsg->setAlignment(Qt::AlignCenter);
    m_elaList = panel(m_vsElastic2, QStringLiteral("elaList"));
    m_fgList = new FlexGrid(m_elaList);
    m_fgList->setObjectName(QStringLiteral("fgList"));
    m_elaSure = panel(this, QStringLiteral("elaSure"));
    m_cmdOption = button(m_elaSure, QStringLiteral("cmdOption"), QStringLiteral("選項"));
    m_cmdOK = button(m_elaSure, QStringLiteral("cmdOK"), QStringLiteral("確定"));
    m_cmdCancel = button(m_elaSure, QStringLiteral("cmdCancel"), QStringLiteral("取消"));
    m_cmdOK->setDefault(true);

    placeTwips(m_elaList, 75, 2850, 6015, listHeight);
    placeTwips(m_fgList, 75, 90, 5835, 1410);
    placeTwips(m_cmdOption, optionLeft, optionTop, optionWidth, buttonHeight);
    placeTwips(m_cmdOK, 2190, buttonTop, okWidth, buttonHeight);
    placeTwips(m_cmdCancel, 4140, buttonTop, cancelWidth, buttonHeight);
    m_cmdOption->hide();

    connect(m_cmdOK, &QPushButton::clicked, this, [this] { press(true, false); });
    connect(m_cmdCancel, &QPushButton::clicked, this, [this] { press(false, false); });
    connect(m_cmdOption, &QPushButton::clicked, this, [this] { press(true, true); });

    Form_Load();
}

void frmSure::Form_Load()
{
    m_elaMsg->clear();
    m_fgList->setRows(0);
    m_fgList->setCols(0);
    m_elaList->hide();
    arrange(false, true);
}

bool frmSure::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        platform::current().processEvents();
    return QDialog::event(event);
}

// The button bar sits at the bottom of the window and the message area fills
// what is above it, so a short window keeps its buttons in sight.
void frmSure::arrange(bool listVisible, bool messageVisible)
{
    const double clientHeight = m_formHeight - nonClientHeight;
    const double upperHeight = clientHeight - barHeight;
    dialogs::sizeTwips(this, formWidth, clientHeight);
    placeTwips(m_vsElastic2, 0, 0, formWidth, upperHeight);
    placeTwips(m_elaSure, 0, upperHeight, formWidth, barHeight);

    const double messageHeight = listVisible ? upperHeight - listHeight - 100 : upperHeight - 100;
    placeTwips(m_ela1, 60, 60, 6060, messageHeight);
    placeTwips(m_elaMsg, 75, 75, 6060 - 150, messageHeight - 150);
    m_ela1->setVisible(messageVisible);
    m_elaList->setVisible(listVisible);
    m_elaList->raise();
}

void frmSure::press(bool result, bool option)
{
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
    m_elaMsg->setText(shown);
    if (pRST)
        PickRST(*pRST);

    const bool listVisible = m_fgList->rows() > 0 && m_fgList->cols() != 1;
    const bool messageVisible = !pvMsg.trimmed().isEmpty();

    m_cmdOK->setText(pvButtonOKTitle);
    m_cmdCancel->setText(pvButtonCancelTitle);
    const bool withOption = !pvButtonOptionTitle.isEmpty();
    if (withOption)
        m_cmdOption->setText(pvButtonOptionTitle);
    m_cmdOption->setVisible(withOption);

    BUTTONOPTION = false;
    setWindowTitle(pvTitle);

    // Button places in twips; the free width of the bar is shared out evenly.
    const double barWidth = formWidth;
    const auto placeLeft = [](QPushButton *b, double left) {
        b->move(TwipsToPixelsX(left), b->y());
    };
    if (pvReturn.toUpper() == QLatin1String("N")) {
        m_cmdCancel->hide();
        placeLeft(m_cmdOK, (barWidth - okWidth) / 2);
    } else {
        m_cmdCancel->show();
        if (!withOption) {
            const double gap = std::trunc(barWidth - okWidth - cancelWidth);
            const double okLeft = gap / 3;
            placeLeft(m_cmdOK, okLeft);
            placeLeft(m_cmdCancel, 2 * okLeft + okWidth);
        } else {
            const double gap =
                std::trunc((barWidth - okWidth - cancelWidth - optionWidth - 10) / 3);
            placeLeft(m_cmdOption, 10);
            placeLeft(m_cmdOK, 10 + optionWidth + gap);
            placeLeft(m_cmdCancel, 10 + optionWidth + okWidth + 2 * gap);
        }
    }

    m_formHeight = m_fgList->rows() == 0 && pbShortSize ? shortHeight : fullHeight;
    arrange(listVisible, messageVisible);
    CenterForm(this);

    m_cmdOK->setFocus();
    platform::current().execDialog(*this);
    return m_result;
}

void frmSure::PickRST(QSqlQuery &pRST)
{
    m_fgList->setRedraw(false);
    m_fgList->setCols(1);
    m_fgList->setRows(0);
    m_fgList->setFixedCols(0);
    bool more = pRST.isActive() && (pRST.isValid() || pRST.next());
    if (more) {
        const QSqlRecord fields = pRST.record();
        for (int i = 0; i < fields.count(); ++i)
            m_fgList->addItem(fields.fieldName(i));
        m_fgList->setFixedCols(1);
        while (more) {
            const int col = m_fgList->cols();
            m_fgList->setCols(col + 1);
            m_fgList->setColAlignment(col, Qt::AlignLeft | Qt::AlignVCenter);
            for (int i = 0; i < fields.count(); ++i)
                m_fgList->setTextMatrix(i, col, plainFieldText(pRST.value(i)));
            more = pRST.next();
        }
        m_fgList->autoSize(0, m_fgList->cols() - 1);
    }
    m_fgList->setRedraw(true);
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
