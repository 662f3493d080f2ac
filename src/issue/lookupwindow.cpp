// frmLookup: ExecLookup, the type picker, the answer lines, fitting the window to them,
// cmdShowBatch_Click
#include "lookupwindow.h"

#include "base/appcontext.h"
#include "base/errlog.h"
#include "db/sqlvalues.h"
#include "dialogs/dialogutil.h"
#include "dialogs/messagebar.h"
#include "dialogs/pickers.h"
#include "fields/entryfield.h"
#include "fields/fieldbehaviour.h"
#include "platform/dbconnection.h"
#include "platform/platform.h"
#include "tickets/batchentry.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// "store  date", either part possibly missing.
QString placeAndDay(const QString &store, const QVariant &day)
{
    // When either part is empty the plain concatenation gives just the other, so store "A01" with
    // no date yields "A01" and no trailing spaces; with both present the two spaces go between
    // them.
    const QString date = DBDateDisp(day);
    return store.isEmpty() || date.isEmpty() ? store + date : store + QStringLiteral("  ") + date;
}

} // namespace

frmLookup::frmLookup(QWidget *parent) : dialogs::DesignedDialog(frmLookupUi::design(), parent)
{
    // setupUi has to run before the connections below, which dereference ui's pointers, null until
    // then.
    ui.setupUi(this);
    // Enter in either field looks up, so Enter stays the field's own.
    EntryField::attach(ui.txtTKNo, {}, {});
    // The type field gets pickType as its pick action, with the F8Picks option.
    EntryField::attach(
        ui.txtTKType, [this] { pickType(); }, EntryField::F8Picks);
    // Both window buttons are made with autoDefault off, so Enter in these fields reaches only
    // these handlers and does not also press a dialog button.
    connect(ui.txtTKNo, &QLineEdit::returnPressed, this, [this] { ExecLookup(); });
    connect(ui.txtTKType, &QLineEdit::returnPressed, this, [this] { ExecLookup(); });
    // A typed type has no name until it is picked.
    connect(ui.txtTKType, &QLineEdit::textEdited, ui.txtTKDscp, &QLineEdit::clear);
    // Type codes keep their letter case: "gt" and "GT" are different codes.
    connect(ui.txtTKType, &QLineEdit::editingFinished, this,
            [this] { ui.txtTKType->setText(ui.txtTKType->text().trimmed()); });
    connect(ui.cmdFind, &QPushButton::clicked, this, [this] { ExecLookup(); });
    // Close rejects the dialog, so fvRNo and fvCSNO keep the values they held; only
    // cmdShowBatch_Click accepts.
    connect(ui.cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui.elaMsg, &MessageBar::clicked, ui.elaMsg, &MessageBar::clear);
    ui.txtTKNo->setFocus();
}

void frmLookup::pickType()
{
    // The shared picker is handed both the code field and the name field.
    frmCode::instance().ShowPick(ticketTypePickSQL(), ui.txtTKType, ui.txtTKDscp);
}

bool frmLookup::ExecLookup()
{
    // Cleared first, so a message left by an earlier look-up or refusal never sits beside this
    // one's outcome.
    ui.elaMsg->clear();
    // The number is normalized in the field itself, so the user sees the exact text that was
    // checked and searched for.
    ui.txtTKNo->setText(normalTicketNumber(ui.txtTKNo->text()));
    ui.txtTKType->setText(ui.txtTKType->text().trimmed());
    // An empty string means the input is accepted; any other text is the reason it is refused.
    const QString refusal = lookupInputError(ui.txtTKNo->text(), ui.txtTKType->text());
    if (!refusal.isEmpty()) {
        // No answer stands above a refusal: it would be read as this number's.
        m_lookup = {};
        clearAnswer();
        // The refusal is kept as the application's last message as well as shown.
        app().LastMsg = refusal;
        DispElaMsg(ui.elaMsg, refusal);
        ui.txtTKNo->setFocus();
        SelectAllText(ui.txtTKNo);
        return false;
    }
    db::Connection *connection = app().MainConnection.get();
    // Pointers are compared, so statements are prepared again whenever MainConnection changes to
    // another object, and dropped when it becomes null.
    if (connection != m_statementsConnection) {
        m_statements = connection ? std::make_unique<TicketLookupStatements>(*connection) : nullptr;
        m_statementsConnection = connection;
    }
    // Starts as not-connected, so when no statements exist the log entry still carries a reason.
    ErrInfo err = db::notConnected();
    TicketLookup found;
    if (!m_statements || !m_statements->lookup(ui.txtTKNo->text(), ui.txtTKType->text(),
                                               platform::current().now().date(), found, &err)) {
        // On failure the previous answer, m_lookup and the fields stay as they were; the bar shows
        // nothing, since it was cleared above.
        WriteErrLog(QStringLiteral("ExecLookup"), err);
        return false;
    }
    // m_lookup is replaced only after a look-up that succeeded.
    m_lookup = found;
    // The type as the code list writes it.
    ui.txtTKType->setText(found.type);
    showAnswer();
    SelectAllText(ui.txtTKNo);
    return true;
}

void frmLookup::clearAnswer()
{
    // The stretch at the end stays.
    while (ui.answerBox->count() > 1) {
        // Always taking the first item while more than one remains leaves the closing stretch
        // last; deleting each group also deletes its lines and button, which are its children.
        QLayoutItem *item = ui.answerBox->takeAt(0);
        delete item->widget();
        delete item;
    }
    // Clearing also drops a batch chosen earlier, so a chosen batch always belongs to the answer
    // on screen.
    fvRNo = 0;
    fvCSNO.clear();
    ui.txtState->clear();
}

void frmLookup::showAnswer()
{
    clearAnswer();
    // The state is shown even when no batch holds the number.
    ui.txtState->setText(m_lookup.stateText());
    if (m_lookup.batches.isEmpty()) {
        ui.elaMsg->setText(QStringLiteral("沒有發行批次包含票號 ") + m_lookup.number);
        return;
    }
    for (int i = 0; i < m_lookup.batches.size(); ++i)
        addBatch(i, m_lookup.batches.at(i));
    // With two batches for number N the bar reads "2個發行批次包含票號 N"; the window is fitted only after
    // every group is in.
    ui.elaMsg->setText(QStringLiteral("%1個發行批次包含票號 %2")
                           .arg(m_lookup.batches.size())
                           .arg(m_lookup.number));
    fitToAnswer();
}

void frmLookup::fitToAnswer()
{
    // The whole answer in view where the screen has room for it.
    ui.answerBox->activate();
    // The activate call just above makes the layout count the groups added now, so the size hint
    // includes them.
    const QSize want = ui.answer->sizeHint();
    const QSize view = ui.scroll->viewport()->size();
    QSize size = this->size();
    // The window only grows, by the viewport's shortfall: a hint 600 wide in a viewport 500 wide
    // adds 100; a wider viewport adds nothing.
    size.rwidth() += qMax(0, want.width() - view.width());
    size.rheight() += qMax(0, want.height() - view.height());
    if (const QScreen *screen = this->screen())
        size = size.boundedTo(screen->availableGeometry().size() - frameSize() + this->size());
    resize(size);
}

void frmLookup::addBatch(int index, const LookupBatch &b)
{
    // Parented to the answer widget, so clearAnswer deleting the group removes everything made
    // here.
    auto *group = new QGroupBox(QStringLiteral("發行批次 ") + b.CSNO, ui.answer);
    // The index in every object name keeps each batch's controls distinct, such as batch_0,
    // txtCSNO_0 and lbltxtCSNO_0.
    group->setObjectName(QStringLiteral("batch_%1").arg(index));
    auto *form = new QFormLayout(group);
    const auto line = [&](const QString &name, const QString &caption, const QString &value) {
        QLineEdit *edit =
            frmLookupUi::readOnlyLine(group, QStringLiteral("%1_%2").arg(name).arg(index), value);
        form->addRow(
            dialogs::fieldCaption(group, QStringLiteral("lbl") + edit->objectName(), caption, edit),
            edit);
    };

    line(QStringLiteral("txtState"), QStringLiteral("狀態"), b.stateText());
    line(QStringLiteral("txtCSNO"), QStringLiteral("發行批次號"), b.CSNO);
    // Trimmed so a missing type or description leaves no stray space.
    line(QStringLiteral("txtTKType"), QStringLiteral("票券類型"),
         (b.TKType + u' ' + b.TKDscp).trimmed());
    line(QStringLiteral("txtStoreID"), QStringLiteral("分店別"), b.StoreID);
    line(QStringLiteral("txtRange"), QStringLiteral("票券起迄號"),
         b.TKNoB + QStringLiteral(" ~ ") + b.TKNoE);
    line(QStringLiteral("txtTKDate"), QStringLiteral("發行日期"), DBDateDisp(b.TKDate));
    line(QStringLiteral("txtTKValidDate"), QStringLiteral("有效日期"), DBDateDisp(b.TKValidDate));

    if (b.sale) {
        line(QStringLiteral("txtTKBatch"), QStringLiteral("售出批次"), b.sale->TKBatch);
        line(QStringLiteral("txtTKDateS"), QStringLiteral("售出日期"), DBDateDisp(b.sale->TKDateS));
        line(QStringLiteral("txtSaleStore"), QStringLiteral("售出店別"), b.sale->StoreID);
        line(QStringLiteral("txtTKCust"), QStringLiteral("客戶"), b.sale->TKCust);
    } else {
        // Without a sales batch only the batch line appears, reading "無".
        line(QStringLiteral("txtTKBatch"), QStringLiteral("售出批次"), QStringLiteral("無"));
    }

    if (b.ticket) {
        line(QStringLiteral("txtSold"), QStringLiteral("售出店別/日期"),
             placeAndDay(b.ticket->StoreID, b.ticket->TKDateS));
        line(QStringLiteral("txtTakenBack"), QStringLiteral("回收店別/日期"),
             placeAndDay(b.ticket->UStoreID, b.ticket->TKDateU));
        line(QStringLiteral("txtDelMark"), QStringLiteral("刪除註記"), b.ticket->DelMark);
        line(QStringLiteral("txtTKRemark"), QStringLiteral("備註"), b.ticket->TKRemark);
    } else {
        line(QStringLiteral("txtTicket"), QStringLiteral("單張記錄"), QStringLiteral("無"));
    }

    QPushButton *show = frmLookupUi::button(group, QStringLiteral("cmdShowBatch_%1").arg(index),
                                            QStringLiteral("&S顯示批次"));
    form->addRow(show);
    // The lambda keeps the index, not the batch, so the click reads m_lookup as it is then, and
    // cmdShowBatch_Click checks the range.
    connect(show, &QPushButton::clicked, this, [this, index] { cmdShowBatch_Click(index); });
    // Inserted before the closing stretch, so groups stack from the top in batch order.
    ui.answerBox->insertWidget(ui.answerBox->count() - 1, group);
    // Counted by the window's size at once, not when the layout gets to it.
    group->show();
}

void frmLookup::cmdShowBatch_Click(int index)
{
    // An index outside the current batches changes nothing and leaves the window open.
    if (index < 0 || index >= m_lookup.batches.size())
        return;
    fvRNo = m_lookup.batches.at(index).RNo;
    fvCSNO = m_lookup.batches.at(index).CSNO;
    // Accepting with fvRNo and fvCSNO set is how the caller learns which batch was chosen.
    accept();
}
