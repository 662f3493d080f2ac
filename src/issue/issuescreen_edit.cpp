// fmQV310 saving and deleting: cmdExec_Click, cmdCancel_Click, cmdDelete_Click,
// cmdDetail_Click, ExecAddNew, ExecUpdate, ExecDelete, DataCheck, MoveDateToUDT,
// ExecLockEdit, ExecLockRelease, connectEditHandlers, showing a check's refusal and a save
// that did not land
#include "issuescreen.h"

#include "base/appcontext.h"
#include "base/catalog.h"
#include "base/errlog.h"
#include "base/numbers.h"
#include "db/sqlvalues.h"
#include "dialogs/listwindow.h"
#include "dialogs/messagebar.h"
#include "dialogs/messagewindow.h"
#include "fields/fieldbehaviour.h"
#include "fields/hourglass.h"
#include "flexgrid/flexgrid.h"
#include "platform/dbconnection.h"
#include "platform/platform.h"
#include "tickets/batchcheck.h"
#include "tickets/batchentry.h"
#include "tickets/batchsaving.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

void fmQV310::cmdExec_Click()
{
    // F2 confirms from inside a field whose leaving check has not run; a
    // refused field keeps the focus and its message, as leaving it would.
    if ((m_session.mode() == ScreenMode::AddNew || m_session.mode() == ScreenMode::Update) &&
        !commitFieldEntries())
        return;
    m_ui.elaMsg->clear();
    Hourglass busy;
    m_ui.cmdExec->setEnabled(false);
    switch (m_session.mode()) {
    case ScreenMode::AddNew:
        if (ExecAddNew()) {
            RefreshFGListRow();
            SetBrowseMode();
            // After the mode, which empties the bar.
            m_ui.elaMsg->setText(LocalMsg(QStringLiteral("ADDED")));
        } else {
            m_ui.cmdExec->setEnabled(true);
        }
        break;
    case ScreenMode::Update:
        if (ExecUpdate()) {
            RefreshFGListRow();
            ExecLockRelease();
            SetBrowseMode();
            m_ui.elaMsg->setText(LocalMsg(QStringLiteral("UPDATED")));
        } else {
            ExecLockRelease();
            app().LastMsg = LocalMsg(QStringLiteral("ErrorIO"));
            m_ui.elaMsg->setText(app().LastMsg);
            m_ui.cmdExec->setEnabled(true);
        }
        break;
    case ScreenMode::PrintCfg:
        ExecPrintCfgExit(true);
        break;
    default:
        m_ui.cmdExec->setEnabled(true);
        break;
    }
}

void fmQV310::cmdCancel_Click()
{
    m_ui.elaMsg->clear();
    switch (m_session.mode()) {
    case ScreenMode::AddNew:
        if (m_ui.fgList->rows() > 1) {
            DataDisp();
            SetBrowseMode();
        } else {
            SetInitMode();
        }
        break;
    case ScreenMode::Update:
        ExecLockRelease();
        // The batch may have gone from the list while it was being changed.
        if (m_ui.fgList->rows() < 2) {
            SetInitMode();
            break;
        }
        DataDisp();
        SetBrowseMode();
        break;
    case ScreenMode::PrintCfg:
        ExecPrintCfgExit(false);
        break;
    default:
        break;
    }
}

void fmQV310::showRefusal(const BatchCheckResult &check)
{
    app().LastMsg = check.message;
    DispElaMsg(m_ui.elaMsg, check.message);
    QLineEdit *field = nullptr;
    switch (check.field) {
    case BatchField::TKType:
        field = m_ui.txtTKType;
        break;
    case BatchField::TKNoB:
        field = m_ui.txtTKNoB;
        break;
    case BatchField::TKNoE:
        field = m_ui.txtTKNoE;
        break;
    case BatchField::TKDate:
        field = m_ui.txtTKDate;
        break;
    case BatchField::StoreID:
        field = m_ui.txtStoreID;
        break;
    case BatchField::None:
        break;
    }
    if (!field)
        return;
    if (check.action == FieldAction::Select)
        SelectAllText(field);
    else if (check.action == FieldAction::Focus)
        field->setFocus();
}

bool fmQV310::DataCheck()
{
    const BatchFields fields{m_ui.txtTKType->text(), m_ui.txtTKNoB->text(),   m_ui.txtTKNoE->text(),
                             m_ui.txtTKDate->text(), m_ui.txtStoreID->text(), m_ui.txtRNo->text()};
    const BatchCheckResult check = m_session.check(fields);
    // From the count rule on, the count is shown even when the overlap refuses.
    if ((check.rule == 0 || check.rule >= 8 || check.rule < 0) && check.count > 0)
        m_ui.txtTKCount->setText(QString::number(check.count));
    showCheck(check);
    if (check.passed()) {
        // Saved as the code lists write them, with the type's name.
        m_ui.txtTKType->setText(check.TKType);
        m_ui.txtTKDscp->setText(check.TKDscp);
        m_ui.txtStoreID->setText(check.StoreID);
    }
    return check.passed();
}

void fmQV310::showCheck(const BatchCheckResult &check)
{
    if (check.rule < 0)
        WriteErrLog(QStringLiteral("DataCheck"), check.error);
    if (check.rule <= 0)
        return;
    // A code list that could not be read leaves its record, quietly.
    if (check.error.isSet())
        WriteErrLogQuiet(QStringLiteral("DataCheck"), check.error);
    showRefusal(check);
}

void fmQV310::MoveDateToUDT(TKCRecord &record) const
{
    record.RNo = recordNumberOf(m_ui.txtRNo->text());
    record.CSNO = m_ui.txtCSNO->text();
    record.Remark = m_ui.txtRemark->text().trimmed();
    record.StoreID = m_ui.txtStoreID->text().trimmed();
    record.TKCount = leadingNumber(m_ui.txtTKCount->text());
    record.TKCountD = 0;
    record.TKCountU = 0;
    record.TKDate = DBDateSave(m_ui.txtTKDate->text());
    record.TKDscp = m_ui.txtTKDscp->text().trimmed();
    record.TKType = m_ui.txtTKType->text().trimmed();
    record.TKValidDate = DBDateSave(m_ui.txtTKValidDate->text());
    record.TKNoB = m_ui.txtTKNoB->text();
    record.TKNoE = m_ui.txtTKNoE->text();
}

void fmQV310::showUnsaved(const SaveResult &result, const QString &label)
{
    AppContext &c = app();
    switch (result.outcome) {
    case SaveOutcome::Refused:
        // Decided under the write lock, so another workstation may have won.
        showCheck(result.check);
        break;
    case SaveOutcome::NoNumber:
        c.LastMsg = QStringLiteral("發行批次號編碼作業錯誤!");
        // Another workstation kept the database locked past the wait: say
        // so, as the same save will work once it lets go.
        if (result.lockConflict)
            c.LastMsg += QStringLiteral("\n資料庫正被其他工作站使用中, 請稍後再試");
        SHOWMSG(c.LastMsg, QStringLiteral("訊息視窗"), QStringLiteral("N"), nullptr,
                QStringLiteral("確定"), QStringLiteral("取消"));
        break;
    case SaveOutcome::TooLong:
        WriteErrLogQuiet(label, {13, QStringLiteral("欄位內容太長: ") + result.column});
        c.LastMsg = LocalMsg(QStringLiteral("ErrorInputData"));
        DispElaMsg(m_ui.elaMsg, c.LastMsg);
        break;
    case SaveOutcome::Failed:
        WriteErrLog(result.label, result.error);
        break;
    case SaveOutcome::Gone:
    case SaveOutcome::Saved:
        break;
    }
}

bool fmQV310::ExecAddNew()
{
    if (!commitFieldEntries() || !DataCheck())
        return false;
    TKCRecord record;
    MoveDateToUDT(record);
    // Number, look-up, check and insert with its action-log row happen in
    // one write transaction there.
    const SaveResult result = m_session.add(record);
    if (!result.saved()) {
        showUnsaved(result, QStringLiteral("ExecAddNew"));
        return false;
    }
    m_ui.txtCSNO->setText(record.CSNO);
    m_ui.txtRNo->setText(QString::number(record.RNo));
    return true;
}

bool fmQV310::ExecUpdate()
{
    if (!commitFieldEntries() || !DataCheck())
        return false;
    TKCRecord record;
    MoveDateToUDT(record);
    const SaveResult result = m_session.update(record);
    if (result.outcome == SaveOutcome::Gone)
        dropListRow(record.RNo);
    if (!result.saved()) {
        showUnsaved(result, QStringLiteral("ExecUpdate"));
        return false;
    }
    return true;
}

bool fmQV310::ExecDelete()
{
    const DeleteResult result = m_session.remove(m_ui.txtRNo->text());
    // Trapped once the transaction has ended.
    if (!result.label.isEmpty())
        WriteErrLog(result.label, result.error);
    return result.deleted;
}

void fmQV310::cmdDelete_Click()
{
    AppContext &c = app();
    m_ui.elaMsg->clear();
    m_ui.cmdDelete->setEnabled(false);
    if (m_ui.fgList->rows() < 2) {
        c.LastMsg = LocalMsg(QStringLiteral("NoDataToDelete"));
        m_ui.elaMsg->setText(c.LastMsg);
        return;
    }
    c.LastMsg = LocalMsg(QStringLiteral("ConfirmDelete"));
    if (platform::messageBox(c.LastMsg, platform::MsgIcon::Question, platform::MsgButtons::YesNo) ==
        platform::MsgAnswer::Yes) {
        if (!ExecDelete()) {
            c.LastMsg = LocalMsg(QStringLiteral("ErrorDelRec"));
            platform::messageBox(c.LastMsg, platform::MsgIcon::Critical);
        } else {
            m_ui.fgList->removeItem(m_ui.fgList->row());
            if (m_ui.fgList->rows() < 2) {
                SetInitMode();
                return;
            }
            if (m_ui.fgList->row() < 1)
                m_ui.fgList->setRow(m_ui.fgList->rows() - 1);
            DataDisp();
            m_ui.fgList->setTopRow(m_ui.fgList->row());
        }
    }
    m_ui.cmdDelete->setEnabled(true);
}

void fmQV310::cmdDetail_Click()
{
    m_ui.elaMsg->clear();
    if (m_ui.fgItem->rows() <= 1)
        return;
    const int row = m_ui.fgItem->row();
    if (row < 1 || row >= m_ui.fgItem->rows())
        return;
    QSqlQuery q;
    ErrInfo err;
    if (!m_session.usageDetail(m_ui.txtCSNO->text(), m_ui.txtTKType->text(), m_ui.txtTKNoB->text(),
                               m_ui.txtTKNoE->text(), q, err)) {
        WriteErrLog(QStringLiteral("fmQV310_cmdDetail_Click"), err);
        return;
    }
    if (!q.isValid())
        return;
    frmSelect::instance().PickRST(q, usageDetailTitles, QString(), true);
}

// Batches carry no lock of their own: a second workstation may rewrite the
// same batch, and the later rewrite wins.
bool fmQV310::ExecLockEdit()
{
    return true;
}

void fmQV310::ExecLockRelease() {}

void fmQV310::connectEditHandlers()
{
    connect(m_ui.cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(m_ui.cmdDetail, &QPushButton::clicked, this, [this] { cmdDetail_Click(); });
    connectEntryHandlers();
}
