// fmQV310 ticket number look-up: connectLookupHandlers, cmdLookup_Click, ShowLookupBatch
#include "issuescreen.h"

#include "base/errlog.h"
#include "dialogs/messagebar.h"
#include "flexgrid/flexgrid.h"
#include "grid/gridloading.h"
#include "lookupwindow.h"
#include "platform/platform.h"

#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

void fmQV310::connectLookupHandlers()
{
    connect(m_ui.cmdLookup, &QPushButton::clicked, this, [this] { cmdLookup_Click(); });
    // Ctrl+F as well as the access key, under the same rule as the button.
    auto *keys = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    connect(keys, &QShortcut::activated, this, [this] {
        // isHidden tests only the button's own hidden flag, not whether its window is on screen.
        if (!m_ui.cmdLookup->isHidden() && m_ui.cmdLookup->isEnabled())
            cmdLookup_Click();
    });
}

void fmQV310::cmdLookup_Click()
{
    m_ui.elaMsg->clear();
    qint64 rno = 0;
    {
        // The lookup window is scoped so it is destroyed before the batch is loaded. A result of
        // zero or less loads nothing.
        frmLookup window(this);
        if (platform::current().execDialog(window) != QDialog::Accepted)
            return;
        rno = window.fvRNo;
    }
    if (rno > 0)
        ShowLookupBatch(rno);
}

bool fmQV310::ShowLookupBatch(qint64 rno)
{
    // The list query, for this one batch.
    const IssueSession::ListConditions conditions = IssueSession::oneBatch(rno);
    // m_listLoading makes fgList_RowColChange ignore the row moves made while the grid is filled.
    m_listLoading = true;
    const bool loaded = LoadFG(m_ui.fgList, m_session.listSQL(conditions));
    m_listLoading = false;
    m_ui.fgList->autoSizeAll();
    if (!loaded || m_ui.fgList->rows() < 2) {
        m_ui.elaMsg->setText(QStringLiteral("找不到資料"));
        return false;
    }

    BatchTotals totals;
    ErrInfo err;
    // If the totals cannot be read, the list already holds the one batch, but the earlier
    // conditions and totals stay in effect.
    if (!m_session.readTotals(conditions, totals, err)) {
        WriteErrLog(QStringLiteral("cmdLookup_Click"), err);
        return false;
    }
    m_session.setConditions(conditions);
    m_ui.txtTKCount2->setText(QString::number(totals.issued));
    m_ui.txtSaleCount2->setText(QString::number(totals.sold));
    m_ui.txtUseCount2->setText(QString::number(totals.returned));
    m_ui.txtStockCount2->setText(QString::number(totals.stock()));

    // Row 1 is the first data row under the title row. Browse mode is entered before DataDisp, and
    // the data page is then brought forward.
    m_ui.fgList->setRow(1);
    SetBrowseMode();
    DataDisp();
    showPage(DataPage);
    return true;
}
