// fmQuery: SetQuery, Form_Load, field events and checks, pickers, cmdOK_Click,
// cmdCancel_Click, close requests
#include "querywindow.h"

#include "base/appcontext.h"
#include "base/errlog.h"
#include "db/sqlvalues.h"
#include "dialogs/calendar.h"
#include "dialogs/messagebar.h"
#include "dialogs/pickers.h"
#include "fields/entryfield.h"
#include "fields/fieldbehaviour.h"
#include "platform/dbconnection.h"
#include "platform/fieldcheck.h"
#include "platform/platform.h"
#include "tickets/batchentry.h"
#include "tickets/queryconditions.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>

// Fields are set up so a double-click opens the type, store or calendar picker, and Enter moves
// on. Both date fields are checked by checkDate when they are left.
fmQuery::fmQuery() : DesignedDialog(fmQueryUi::design())
{
    ui.setupUi(this);

    // Double-click opens the pickers; this screen has no F8.
    for (QLineEdit *field : {ui.txtTKType, ui.txtStoreID, ui.txtTKDateB, ui.txtTKDateE})
        EntryField::attach(
            field, [this, field] { pick(field); }, EntryField::EnterMovesOn);
    for (QLineEdit *field : {ui.txtTKDscp, ui.txtTKNoB, ui.txtTKNoE})
        EntryField::attach(field, {}, EntryField::EnterMovesOn);

    for (QLineEdit *date : {ui.txtTKDateB, ui.txtTKDateE})
        platform::setFieldCheck(date, [this, date] { return checkDate(date); });
    // Cancel does not run the field checks, so it can still be pressed while a date field holds
    // bad text.
    platform::setCausesValidation(ui.cmdCancel, false);

    connect(ui.cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(ui.cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(ui.elaMsg, &MessageBar::clicked, ui.elaMsg, &MessageBar::clear);
}

void fmQuery::Form_Load()
{
    ClearInputFields(this);
    const QString store = app().store.StoreID;
    // Any store but MHQ is filled in as the store condition; for MHQ the field is left empty.
    if (store != QLatin1String("MHQ"))
        ui.txtStoreID->setText(store);
    ui.chkHasStock->setChecked(false);
}

// Runs the form modally. pvRecCount is always cleared and pvQueryTable is not used; pvWhere and
// hasStock are written only when the form was not cancelled.
bool fmQuery::SetQuery(const QString &pvQueryTable, QString &pvWhere, QString &pvRecCount,
                       bool *hasStock)
{
    Q_UNUSED(pvQueryTable);
    pvRecCount.clear();
    std::unique_ptr<fmQuery> form(new fmQuery);
    form->Form_Load();
    CenterForm(form.get());
    form->ui.txtTKType->setFocus();
    platform::current().execDialog(*form);

    // Both buttons hide the form rather than delete it, so its state can still be read here. A
    // cancel shows either as the flag or as focus left on the Cancel button.
    const bool cancelled = form->m_cancelled || form->focusWidget() == form->ui.cmdCancel;
    if (!cancelled) {
        pvWhere = form->m_where;
        if (hasStock)
            *hasStock = form->hasStock();
    }
    return !cancelled;
}

bool fmQuery::hasStock() const
{
    return ui.chkHasStock->isChecked();
}

void fmQuery::pick(QLineEdit *field)
{
    if (field == ui.txtTKType) {
        frmCode::instance().ShowPick(ticketTypePickSQL(), ui.txtTKType, ui.txtTKDscp);
    } else if (field == ui.txtStoreID) {
        frmCombo::instance().ShowPick(storePickSQL(), ui.txtStoreID, ui.lblStoreID->text());
    } else if (field == ui.txtTKDateB || field == ui.txtTKDateE) {
        frmFgDate &calendar = frmFgDate::instance();
        if (calendar.PickDate())
            field->setText(DBDateDisp(calendar.DATEPICKED));
    }
}

bool fmQuery::checkDate(QLineEdit *field)
{
    // Empty and read-only fields pass. Otherwise the text gets its separators and is kept in that
    // form only when DBDateSave accepts it.
    if (field->text().trimmed().isEmpty() || field->isReadOnly())
        return true;
    const QString d = dateAddSep(field->text());
    if (!DBDateSave(d).isEmpty()) {
        field->setText(d);
        return true;
    }
    app().LastMsg = QStringLiteral("日期格式錯誤");
    DispElaMsg(ui.elaMsg, app().LastMsg);
    // The text is selected so the person can type over it; false reports the check as failed.
    SelectAllText(field);
    return false;
}

void fmQuery::cmdOK_Click()
{
    const QueryConditions conditions{ui.txtTKType->text(),       ui.txtStoreID->text(),
                                     ui.txtTKDateB->text(),      ui.txtTKDateE->text(),
                                     ui.txtTKNoB->text(),        ui.txtTKNoE->text(),
                                     ui.chkHasStock->isChecked()};
    AppContext &c = app();
    // Whether a ticket type is required is decided by needsTicketType from all the conditions
    // together.
    if (needsTicketType(conditions)) {
        c.LastMsg = QStringLiteral("請指定票券類型");
        DispElaMsg(ui.elaMsg, c.LastMsg);
        return;
    }
    const QString where = buildQueryWhere(conditions);
    const QString sql = checkQuerySQL(where, conditions.hasStock);

    // err starts as not-connected, so a missing MainConnection is logged with that reason.
    ErrInfo err = db::notConnected();
    QSqlQuery q;
    if (!c.MainConnection || !c.MainConnection->select(sql, q, &err)) {
        WriteErrLog(QStringLiteral("cmdOK_Click"), err);
        return;
    }
    const bool found = q.next();
    // A failed first fetch is logged as an error, not shown as no data found.
    if (!found && q.lastError().isValid()) {
        WriteErrLog(QStringLiteral("cmdOK_Click"), db::errorOf(q.lastError()));
        return;
    }
    // The result is released before the message box can open.
    q.finish();
    if (!found) {
        platform::messageBox(QStringLiteral("找不到資料"));
        return;
    }
    // The condition is kept only once it has matched at least one row; hide then ends the modal
    // run in SetQuery.
    m_where = where;
    hide();
}

void fmQuery::cmdCancel_Click()
{
    m_cancelled = true;
    ui.cmdCancel->setFocus();
    hide();
}

void fmQuery::reject()
{
    // Escape cancels, as the cancel button does.
    cmdCancel_Click();
}

void fmQuery::closeEvent(QCloseEvent *event)
{
    // Closing the window only hides it, ending the modal run as the buttons do while the form
    // stays for SetQuery to read.
    event->ignore();
    hide();
}
