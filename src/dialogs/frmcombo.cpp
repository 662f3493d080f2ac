/*
 * Runs a single modal picker that lists one column from a query and copies the chosen value into a
 * line edit. ShowPick loads the grid, resets m_picked and stores m_ptxt, then blocks in the
 * platform's modal loop. A click or Enter on the grid calls pick, which sets m_picked only for a
 * data row, while Cancel and Escape just hide. Every way out hides the window, which ends the
 * loop, and ShowPick then reads the grid's current row. The window is recentred whenever it is
 * shown or activated.
 */
#include "frmcombo.h"

#include "dialogutil.h"
#include "grid/basadofg.h"
#include "platform/grid/flexgrid.h"
#include "platform/platform.h"
#include "startup/fieldbehaviour.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

frmCombo &frmCombo::instance()
{
    // A QPointer turns null if the form is ever destroyed, so the next call builds a new one
    // instead of returning a dangling reference.
    static QPointer<frmCombo> form;
    if (!form)
        form = new frmCombo;
    return *form;
}

// No close-box hint is given, so the window closes only through pick, Cancel or Escape.
frmCombo::frmCombo() : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmCombo"));
    setModal(true);
    setFont(dialogs::designFont(QStringLiteral("新細明體"), 12));
    dialogs::sizeTwips(this, 4425, 6000);

    m_fgCode = new FlexGrid(this);
    m_fgCode->setObjectName(QStringLiteral("fgCode"));
    m_fgCode->setHeaderClick(FlexGrid::HeaderClick::None);
    m_cmdBottom = new QPushButton(this);
    m_cmdBottom->setObjectName(QStringLiteral("cmdBottom"));
    m_cmdBottom->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    m_cmdBottom->setToolTip(QStringLiteral("下一頁"));
    m_cmdBottom->setAutoDefault(false);
    m_cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cmdCancel->setFont(dialogs::designFont(QStringLiteral("細明體"), 14.25));
    m_cmdCancel->setAutoDefault(false);
    dialogs::placeTwips(m_fgCode, 0, 0, 4410, 5235);
    dialogs::placeTwips(m_cmdBottom, 1440, 5340, 1035, 645);
    dialogs::placeTwips(m_cmdCancel, 3210, 5310, 1155, 660);

    setWindowTitle(QStringLiteral("選取項目輔助視窗"));
    m_fgCode->setCols(1);
    m_fgCode->setRows(1);
    m_fgCode->setFixedRows(1);
    m_fgCode->setTextMatrix(0, 0, QStringLiteral("代碼"));
    PlaceFormBottomRight(this);

    connect(m_fgCode, &FlexGrid::cellClicked, this, [this] { pick(); });
    connect(m_fgCode, &FlexGrid::keyDown, this, [this](QKeyEvent *event) {
        // Only Enter on a data row picks; on the heading row the key is not accepted here.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            m_fgCode->row() > 0) {
            event->accept();
            pick();
        }
    });
    connect(m_cmdBottom, &QPushButton::clicked, this, [this] { cmdBottom_Click(); });
    connect(m_cmdCancel, &QPushButton::clicked, this, [this] { hide(); });
    dialogs::installKeyPreview(this, [this](QKeyEvent *event) {
        if (event->key() != Qt::Key_Escape)
            return false;
        hide();
        return true;
    });
}

bool frmCombo::event(QEvent *event)
{
    // Placed in the corner but seen centred: every activation centres it. A
    // modal show counts as one even when no other window took the activation
    // in between.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)
        CenterForm(this);
    return QDialog::event(event);
}

void frmCombo::pick()
{
    const int row = m_fgCode->row();
    // Row 0 is the heading, so a click there closes the window without a pick.
    if (row >= m_fgCode->fixedRows() && row < m_fgCode->rows())
        m_picked = true;
    hide();
}

void frmCombo::cmdBottom_Click()
{
    const int top = m_fgCode->topRow();
    // Pages down seven rows and wraps to the first data row: with 20 rows, top 10 goes to 17,
    // while top 15 goes to 1.
    m_fgCode->setTopRow(top + 7 < m_fgCode->rows() ? top + 7 : 1);
}

bool frmCombo::ShowPick(const QString &pvSQL, QLineEdit *ptxt, const QString &pvLabel)
{
    m_picked = false;
    FGLoad(m_fgCode, pvSQL);
    PlaceFormBottomRight(this);
    m_ptxt = ptxt;
    if (!pvLabel.isEmpty())
        m_fgCode->setTextMatrix(0, 0, pvLabel);

    m_fgCode->setFocus();
    platform::current().execDialog(*this);
    if (!m_picked)
        return false;
    if (m_ptxt)
        m_ptxt->setText(m_fgCode->textMatrix(m_fgCode->row(), 0));
    return true;
}
