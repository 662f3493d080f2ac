// frmCode, frmCombo (ShowPick, FGLoad_NoRedraw): the code pickers.
#include "pickers.h"

#include "base/appcontext.h"
#include "base/errlog.h"
#include "dialogutil.h"
#include "fields/fieldbehaviour.h"
#include "grid/fieldtext.h"
#include "grid/gridloading.h"
#include "flexgrid/flexgrid.h"
#include "platform/platform.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyle>
#include <QVBoxLayout>

QPointer<frmCode> frmCode::s_form;

frmCode &frmCode::instance()
{
    if (!s_form)
        s_form = new frmCode;
    return *s_form;
}

frmCode::frmCode()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmCode"));
    setModal(true);
    setFont(dialogs::designFont(QStringLiteral("新細明體"), 12));
    dialogs::sizeTwips(this, 4275, 5190);

    m_fgCode = new FlexGrid(this);
    m_fgCode->setObjectName(QStringLiteral("fgCode"));
    m_fgCode->setHeaderClick(FlexGrid::HeaderClick::None);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_fgCode);

    setWindowTitle(QStringLiteral("代碼輸入輔助視窗"));
    m_fgCode->setCols(2);
    m_fgCode->setRows(1);
    m_fgCode->setFixedRows(1);
    m_fgCode->setTextMatrix(0, 0, QStringLiteral("代碼"));
    m_fgCode->setTextMatrix(0, 1, QStringLiteral("說明"));

    connect(m_fgCode, &FlexGrid::cellClicked, this, [this](int row, int) {
        // A click on the titles or below the last row picks nothing.
        if (row >= m_fgCode->fixedRows())
            pickCurrentRow();
    });
    connect(m_fgCode, &FlexGrid::keyDown, this, [this](QKeyEvent *event) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
            event->key() == Qt::Key_Space) {
            event->accept();
            pickCurrentRow();
        }
    });
    dialogs::installKeyPreview(this, [this](QKeyEvent *event) {
        if (event->key() != Qt::Key_Escape)
            return false;
        hide();
        return true;
    });
}

void frmCode::pickCurrentRow()
{
    const int row = m_fgCode->row();
    if (row < m_fgCode->fixedRows() || row >= m_fgCode->rows())
        return;
    fvCode = m_fgCode->textMatrix(row, 0);
    if (m_ptxt1)
        m_ptxt1->setText(fvCode);
    if (m_ptxt2)
        m_ptxt2->setText(m_fgCode->textMatrix(row, 1));
    hide();
}

void frmCode::closeEvent(QCloseEvent *event)
{
    m_closed = true;
    QDialog::closeEvent(event);
}

bool frmCode::ShowPick(const QString &pvSQL, QLineEdit *ptxt1, QLineEdit *ptxt2,
                       const QString &pvLabel1, const QString &pvLabel2)
{
    fvCode.clear();
    m_fgCode->setRows(m_fgCode->fixedRows());
    FGLoad_NoRedraw(m_fgCode, pvSQL);
    m_fgCode->autoSize(0, 1);
    if (m_fgCode->rows() <= m_fgCode->fixedRows())
        return false;

    m_ptxt1 = ptxt1;
    m_ptxt2 = ptxt2;
    if (!pvLabel1.isEmpty())
        m_fgCode->setTextMatrix(0, 0, pvLabel1);
    if (!pvLabel2.isEmpty())
        m_fgCode->setTextMatrix(0, 1, pvLabel2);

    m_closed = false;
    m_fgCode->setFocus();
    platform::current().execDialog(*this);
    if (m_closed) {
        // Closed by its close box: the next call builds the window anew.
        s_form.clear();
        deleteLater();
    }
    return true;
}

bool frmCode::FGLoad_NoRedraw(FlexGrid *grid, const QString &pvSQL, int *recordCount)
{
    const QString label = QStringLiteral("FGLoad_NoRedraw\r\npvSQL:") + pvSQL;
    if (recordCount)
        *recordCount = 0;
    if (!grid || !app().MainConnection) {
        WriteErrLog(label, {91, QStringLiteral("沒有資料庫連線")});
        return false;
    }
    QSqlQuery q(app().MainConnection->database());
    ErrInfo err;
    if (!app().MainConnection->select(pvSQL, q, &err)) {
        WriteErrLog(label, err);
        return false;
    }
    grid->setRows(grid->fixedRows());
    if (!q.next())
        return false;
    grid->setRedraw(false);
    int count = 0;
    do {
        grid->addItem(plainRowText(q));
        grid->setRowData(grid->rows() - 1, 9);
        ++count;
    } while (q.next());
    grid->setRedraw(true);
    if (q.lastError().isValid()) {
        WriteErrLog(label, db::errorOf(q.lastError()));
        return false;
    }
    if (recordCount)
        *recordCount = count;
    return true;
}

frmCombo &frmCombo::instance()
{
    static QPointer<frmCombo> form;
    if (!form)
        form = new frmCombo;
    return *form;
}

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
    if (row >= m_fgCode->fixedRows() && row < m_fgCode->rows())
        m_picked = true;
    hide();
}

void frmCombo::cmdBottom_Click()
{
    const int top = m_fgCode->topRow();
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
