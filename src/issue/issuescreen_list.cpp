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
#include "fields/hourglass.h"
#include "flexgrid/flexgrid.h"
#include "grid/gridloading.h"
#include "platform/platform.h"
#include "platform/settingsstore.h"
#include "query/querywindow.h"
#include "tickets/batchservice.h"
#include "tickets/pendingtotals.h"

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

} // namespace

QString fmQV310::listText(int col) const
{
    return m_ui.fgList->textMatrix(m_ui.fgList->row(), col);
}

bool fmQV310::ExecQuery()
{
    m_ui.elaMsg->clear();
    // The totals' own connection opens while the person gives the conditions.
    const std::unique_ptr<PendingTotals> pending = m_session.prepareTotalsAside();
    QString where;
    QString recCount;
    bool hasStock = false;
    if (!fmQuery::SetQuery(QStringLiteral("TK_C"), where, recCount, &hasStock))
        return false;

    // The totals are read in a worker while the list's rows are read and
    // loaded here; nothing is shown before both are there. When the totals
    // fail, the list is put back and it, its totals and the mode stay as
    // they were, as after a cancelled query.
    const IssueSession::ListConditions conditions{where, hasStock};
    pending->start(where, hasStock);
    FGRows rows = readFGRows(m_session.listSQL(conditions));
    const auto loadList = [&] {
        // The rows are shown once, below, not while they arrive.
        m_listLoading = true;
        LoadFG(m_ui.fgList, std::move(rows));
        m_listLoading = false;
        m_ui.fgList->autoSizeAll();
    };
    // A list whose reading failed is reported only once the totals are in,
    // so no box waits for the person while the worker still reads.
    const bool loadEarly = rows.ran && !rows.error.isSet();
    FlexGrid::Content previous;
    if (loadEarly) {
        previous = m_ui.fgList->content();
        loadList();
    }
    BatchTotals totals;
    ErrInfo err;
    if (!pending->wait(totals, err)) {
        if (loadEarly) {
            m_listLoading = true;
            m_ui.fgList->setContent(std::move(previous));
            m_listLoading = false;
        }
        WriteErrLog(QStringLiteral("ExecQuery"), err);
        return false;
    }
    previous = {};
    if (!loadEarly)
        loadList();
    m_session.setConditions(conditions);

    if (m_ui.fgList->rows() > 1) {
        m_ui.fgList->setRow(1);
        SetBrowseMode();
        DataDisp();
    } else {
        // The batches went between the check and the list, or the list failed.
        SetInitMode();
    }
    m_ui.txtTKCount2->setText(QString::number(totals.issued));
    m_ui.txtSaleCount2->setText(QString::number(totals.sold));
    m_ui.txtUseCount2->setText(QString::number(totals.returned));
    m_ui.txtStockCount2->setText(QString::number(totals.stock()));
    return true;
}

void fmQV310::cmdQuery_Click()
{
    m_ui.elaMsg->clear();
    Hourglass busy;
    m_ui.cmdQuery->setEnabled(false);
    if (!ExecQuery()) {
        m_ui.cmdQuery->setEnabled(true);
        m_ui.cmdQuery->setFocus();
    }
}

void fmQV310::DataDisp()
{
    m_ui.elaMsg->clear();
    const int row = m_ui.fgList->row();
    if (m_ui.fgList->rows() < 2 || row < 1)
        return;
    Hourglass busy;
    // Whoever shows a row, the row-change handler then knows it is shown.
    m_session.setShownRow(row);
    m_ui.txtRNo->setText(listText(colRNo));
    m_ui.txtCSNO->setText(listText(colCSNO));
    m_ui.txtTKType->setText(listText(colTKType));
    m_ui.txtTKDscp->setText(listText(colTKDscp));
    m_ui.txtTKNoB->setText(listText(colTKNoB));
    m_ui.txtTKNoE->setText(listText(colTKNoE));
    m_ui.txtTKDate->setText(listText(colTKDate));
    m_ui.txtTKValidDate->setText(listText(colTKValidDate));
    m_ui.txtTKCount->setText(listText(colTKCount));
    m_ui.txtStoreID->setText(listText(colStoreID));
    m_ui.txtRemark->setText(listText(colRemark));
    DataDispItem();
    showRowPosition();

    std::optional<qint64> sold;
    std::optional<qint64> returned;
    CalcTKCount(m_ui.txtCSNO->text(), sold, returned);
    m_ui.txtSaleCount->setText(countText(sold));
    m_ui.txtUseCount->setText(countText(returned));
    m_ui.txtStockCount->setText(
        sold ? QString::number(leadingNumber(m_ui.txtTKCount->text()) - *sold) : QString());
}

void fmQV310::DataDispItem()
{
    LoadFG(m_ui.fgItem, itemQuerySQL(m_ui.txtCSNO->text(), m_ui.txtTKNoB->text(),
                                     m_ui.txtTKNoE->text(), m_ui.txtTKType->text()));
    m_ui.fgItem->autoSizeAll();
    m_ui.tabItem->setCurrentIndex(0);
}

void fmQV310::showRowPosition()
{
    m_ui.elaMsg->setText(QStringLiteral("第") + QString::number(m_ui.fgList->row()) + u'/' +
                         QString::number(m_ui.fgList->rows() - 1) + QStringLiteral("筆資料"));
}

void fmQV310::RefreshFGListRow()
{
    bool ok = false;
    const qint64 rno = m_ui.txtRNo->text().trimmed().toLongLong(&ok);
    if (!ok) {
        WriteErrLog(QStringLiteral("RefreshFGListRow"),
                    {13, QStringLiteral("序號不正確: ") + m_ui.txtRNo->text()});
        return;
    }
    if (m_session.mode() == ScreenMode::AddNew) {
        m_ui.fgList->addRow({QStringLiteral("0")});
        m_ui.fgList->setRow(m_ui.fgList->rows() - 1);
    }
    if (FGLoadRow(m_ui.fgList, m_session.rowSQL(rno))) {
        // The row comes back as plain values; its dates are shown as the
        // loaded rows show them.
        const int row = m_ui.fgList->row();
        for (int col : {colTKDate, colTKValidDate})
            m_ui.fgList->setTextMatrix(row, col, DBDateDisp(m_ui.fgList->textMatrix(row, col)));
    }
    m_ui.fgList->autoSizeAll();
    // The data page already shows the saved batch of this row.
    m_session.setShownRow(m_ui.fgList->row());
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
    for (int row = m_ui.fgList->fixedRows(); row < m_ui.fgList->rows(); ++row) {
        if (m_ui.fgList->textMatrix(row, colRNo).toLongLong() == rno) {
            m_ui.fgList->removeItem(row);
            break;
        }
    }
    if (m_ui.fgList->rows() > 1 && m_ui.fgList->row() < 1)
        m_ui.fgList->setRow(m_ui.fgList->rows() - 1);
}

void fmQV310::moveTo(int row)
{
    m_ui.fgList->setRow(row);
    if (!dataPageShowing())
        m_ui.fgList->setFocus();
}

void fmQV310::cmdFirst_Click()
{
    m_ui.elaMsg->clear();
    if (m_ui.fgList->rows() < 2)
        return;
    if (m_ui.fgList->row() == 1) {
        m_ui.elaMsg->setText(LocalMsg(QStringLiteral("RecBOF")));
        return;
    }
    moveTo(1);
}

void fmQV310::cmdPrevious_Click()
{
    m_ui.elaMsg->clear();
    if (m_ui.fgList->rows() < 2)
        return;
    if (m_ui.fgList->row() <= 1) {
        m_ui.elaMsg->setText(LocalMsg(QStringLiteral("RecBOF")));
        return;
    }
    moveTo(m_ui.fgList->row() - 1);
}

void fmQV310::cmdNext_Click()
{
    m_ui.elaMsg->clear();
    if (m_ui.fgList->rows() < 2)
        return;
    if (m_ui.fgList->row() + 1 >= m_ui.fgList->rows()) {
        m_ui.elaMsg->setText(LocalMsg(QStringLiteral("RecEOF")));
        return;
    }
    moveTo(m_ui.fgList->row() + 1);
}

void fmQV310::cmdLast_Click()
{
    m_ui.elaMsg->clear();
    if (m_ui.fgList->rows() < 2)
        return;
    if (m_ui.fgList->row() + 1 == m_ui.fgList->rows()) {
        m_ui.elaMsg->setText(LocalMsg(QStringLiteral("RecEOF")));
        return;
    }
    moveTo(m_ui.fgList->rows() - 1);
}

void fmQV310::fgList_RowColChange()
{
    if (m_listLoading || m_session.mode() != ScreenMode::Browse)
        return;
    const int row = m_ui.fgList->row();
    if (row != m_session.shownRow())
        DataDisp();
    if (row >= m_ui.fgList->fixedRows() && !m_ui.fgList->rowIsVisible(row))
        m_ui.fgList->showCell(row, m_ui.fgList->col());
}

void fmQV310::fgList_DblClick()
{
    if (m_ui.cmdBrowse->isEnabled())
        cmdBrowse_Click();
}

void fmQV310::fgList_KeyPress(int keyAscii)
{
    if (keyAscii == 13 && m_ui.cmdBrowse->isEnabled())
        cmdBrowse_Click();
}

void fmQV310::fgList_AfterSort()
{
    if (m_ui.fgList->rows() > 1)
        m_ui.fgList->setRow(1);
    DataDisp();
}

void fmQV310::fmQV310_CheckQueryAll_Click()
{
    platform::current().settings().saveSetting(
        QStringLiteral("MZ7"), platform::programCode(), QStringLiteral("CheckQueryAll"),
        m_ui.CheckQueryAll->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
}
