// fmQV310 batch list and display: ExecQuery, cmdQuery_Click, DataDisp,
// DataDispItem, RefreshFGListRow, CalcTKCount, cmdFirst_Click,
// cmdPrevious_Click, cmdNext_Click, cmdLast_Click, fgList_RowColChange,
// fgList_DblClick, fgList_KeyPress, fgList_AfterSort,
// fmQV310_CheckQueryAll_Click, dropListRow
#include "issuescreen.h"

#include "base/appcontext.h"
#include "base/catalog.h"
#include "base/errlog.h"
#include "base/numbers.h"
#include "db/sqlvalues.h"
#include "dialogs/messagebar.h"
#include "flexgrid/flexgrid.h"
#include "grid/gridloading.h"
#include "platform/platform.h"
#include "platform/settingsstore.h"
#include "query/querywindow.h"
#include "tickets/batchservice.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// List columns.
enum : int {
    colRNo = 0,
    colCSNO = 1,
    colStoreID = 2,
    colTKType = 3,
    colTKDscp = 4,
    colTKNoB = 5,
    colTKNoE = 6,
    colTKDate = 7,
    colTKValidDate = 8,
    colTKCount = 9,
    colRemark = 10,
};

QString countText(const std::optional<qint64> &count)
{
    return count ? QString::number(*count) : QString();
}

class Hourglass
{
public:
    Hourglass() { platform::current().setMousePointer(platform::MousePointer::Hourglass); }
    ~Hourglass() { platform::current().setMousePointer(platform::MousePointer::Default); }
};

} // namespace

QString fmQV310::listText(int col) const
{
    return m_fgList->textMatrix(m_fgList->row(), col);
}

bool fmQV310::ExecQuery()
{
    m_elaMsg->clear();
    QString where;
    QString recCount;
    bool hasStock = false;
    if (!fmQuery::SetQuery(QStringLiteral("TK_C"), where, recCount, &hasStock))
        return false;

    // The totals first: when they fail, the list, its totals and the mode
    // stay as they were, as after a cancelled query.
    const IssueSession::ListConditions conditions{where, hasStock};
    BatchTotals totals;
    ErrInfo err;
    if (!m_session.readTotals(conditions, totals, err)) {
        WriteErrLog(QStringLiteral("ExecQuery"), err);
        return false;
    }
    m_session.setConditions(conditions);

    {
        // The rows are shown once, below, not while they arrive.
        m_listLoading = true;
        LoadFG(m_fgList, m_session.listSQL(conditions));
        m_listLoading = false;
    }
    m_fgList->autoSizeAll();

    if (m_fgList->rows() > 1) {
        m_fgList->setRow(1);
        SetBrowseMode();
        DataDisp();
    } else {
        // The batches went between the check and the list, or the list failed.
        SetInitMode();
    }
    m_txtTKCount2->setText(QString::number(totals.issued));
    m_txtSaleCount2->setText(QString::number(totals.sold));
    m_txtUseCount2->setText(QString::number(totals.returned));
    m_txtStockCount2->setText(QString::number(totals.stock()));
    return true;
}

void fmQV310::cmdQuery_Click()
{
    m_elaMsg->clear();
    Hourglass busy;
    m_cmdQuery->setEnabled(false);
    if (!ExecQuery()) {
        m_cmdQuery->setEnabled(true);
        m_cmdQuery->setFocus();
    }
}

void fmQV310::DataDisp()
{
    m_elaMsg->clear();
    const int row = m_fgList->row();
    if (m_fgList->rows() < 2 || row < 1)
        return;
    Hourglass busy;
    // Whoever shows a row, the row-change handler then knows it is shown.
    m_session.setShownRow(row);
    m_txtRNo->setText(listText(colRNo));
    m_txtCSNO->setText(listText(colCSNO));
    m_txtTKType->setText(listText(colTKType));
    m_txtTKDscp->setText(listText(colTKDscp));
    m_txtTKNoB->setText(listText(colTKNoB));
    m_txtTKNoE->setText(listText(colTKNoE));
    m_txtTKDate->setText(listText(colTKDate));
    m_txtTKValidDate->setText(listText(colTKValidDate));
    m_txtTKCount->setText(listText(colTKCount));
    m_txtStoreID->setText(listText(colStoreID));
    m_txtRemark->setText(listText(colRemark));
    DataDispItem();
    showRowPosition();

    std::optional<qint64> sold;
    std::optional<qint64> returned;
    CalcTKCount(m_txtCSNO->text(), sold, returned);
    m_txtSaleCount->setText(countText(sold));
    m_txtUseCount->setText(countText(returned));
    m_txtStockCount->setText(sold ? QString::number(leadingNumber(m_txtTKCount->text()) - *sold)
                                  : QString());
}

void fmQV310::DataDispItem()
{
    LoadFG(m_fgItem, itemQuerySQL(m_txtCSNO->text(), m_txtTKNoB->text(), m_txtTKNoE->text(),
                                  m_txtTKType->text()));
    m_fgItem->autoSizeAll();
    m_tabItem->setCurrentIndex(0);
}

void fmQV310::showRowPosition()
{
    m_elaMsg->setText(QStringLiteral("第") + QString::number(m_fgList->row()) + u'/' +
                      QString::number(m_fgList->rows() - 1) + QStringLiteral("筆資料"));
}

void fmQV310::RefreshFGListRow()
{
    bool ok = false;
    const qint64 rno = m_txtRNo->text().trimmed().toLongLong(&ok);
    if (!ok) {
        WriteErrLog(QStringLiteral("RefreshFGListRow"),
                    {13, QStringLiteral("序號不正確: ") + m_txtRNo->text()});
        return;
    }
    if (m_session.mode() == ScreenMode::AddNew) {
        m_fgList->addRow({QStringLiteral("0")});
        m_fgList->setRow(m_fgList->rows() - 1);
    }
    if (FGLoadRow(m_fgList, m_session.rowSQL(rno))) {
        // The row comes back as plain values; its dates are shown as the
        // loaded rows show them.
        const int row = m_fgList->row();
        for (int col : {colTKDate, colTKValidDate})
            m_fgList->setTextMatrix(row, col, DBDateDisp(m_fgList->textMatrix(row, col)));
    }
    m_fgList->autoSizeAll();
    // The data page already shows the saved batch of this row.
    m_session.setShownRow(m_fgList->row());
    showRowPosition();
}

void fmQV310::CalcTKCount(const QString &csno, std::optional<qint64> &sold,
                          std::optional<qint64> &returned)
{
    if (csno.isEmpty())
        return;
    const IssueSession::Counts counts =
        m_session.counts(csno, listText(colTKType), listText(colTKNoB), listText(colTKNoE));
    if (counts.sold)
        sold = counts.sold;
    if (counts.returned)
        returned = counts.returned;
    if (counts.error.isSet())
        WriteErrLog(QStringLiteral("fmQV310_CalcTKCount"), counts.error);
}

void fmQV310::dropListRow(qint64 rno)
{
    for (int row = m_fgList->fixedRows(); row < m_fgList->rows(); ++row) {
        if (m_fgList->textMatrix(row, colRNo).toLongLong() == rno) {
            m_fgList->removeItem(row);
            break;
        }
    }
    if (m_fgList->rows() > 1 && m_fgList->row() < 1)
        m_fgList->setRow(m_fgList->rows() - 1);
}

void fmQV310::moveTo(int row)
{
    m_fgList->setRow(row);
    if (!dataPageShowing())
        m_fgList->setFocus();
}

void fmQV310::cmdFirst_Click()
{
    m_elaMsg->clear();
    if (m_fgList->rows() < 2)
        return;
    if (m_fgList->row() == 1) {
        m_elaMsg->setText(LocalMsg(QStringLiteral("RecBOF")));
        return;
    }
    moveTo(1);
}

void fmQV310::cmdPrevious_Click()
{
    m_elaMsg->clear();
    if (m_fgList->rows() < 2)
        return;
    if (m_fgList->row() <= 1) {
        m_elaMsg->setText(LocalMsg(QStringLiteral("RecBOF")));
        return;
    }
    moveTo(m_fgList->row() - 1);
}

void fmQV310::cmdNext_Click()
{
    m_elaMsg->clear();
    if (m_fgList->rows() < 2)
        return;
    if (m_fgList->row() + 1 >= m_fgList->rows()) {
        m_elaMsg->setText(LocalMsg(QStringLiteral("RecEOF")));
        return;
    }
    moveTo(m_fgList->row() + 1);
}

void fmQV310::cmdLast_Click()
{
    m_elaMsg->clear();
    if (m_fgList->rows() < 2)
        return;
    if (m_fgList->row() + 1 == m_fgList->rows()) {
        m_elaMsg->setText(LocalMsg(QStringLiteral("RecEOF")));
        return;
    }
    moveTo(m_fgList->rows() - 1);
}

void fmQV310::fgList_RowColChange()
{
    if (m_listLoading || m_session.mode() != ScreenMode::Browse)
        return;
    const int row = m_fgList->row();
    if (row != m_session.shownRow())
        DataDisp();
    if (row >= m_fgList->fixedRows() && !m_fgList->rowIsVisible(row))
        m_fgList->showCell(row, m_fgList->col());
}

void fmQV310::fgList_DblClick()
{
    if (m_cmdBrowse->isEnabled())
        cmdBrowse_Click();
}

void fmQV310::fgList_KeyPress(int keyAscii)
{
    if (keyAscii == 13 && m_cmdBrowse->isEnabled())
        cmdBrowse_Click();
}

void fmQV310::fgList_AfterSort()
{
    if (m_fgList->rows() > 1)
        m_fgList->setRow(1);
    DataDisp();
}

void fmQV310::fmQV310_CheckQueryAll_Click()
{
    platform::current().settings().saveSetting(
        QStringLiteral("MZ7"), platform::programCode(), QStringLiteral("CheckQueryAll"),
        m_CheckQueryAll->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
}
