// fmQV310 field entry and item grid: txtTKNoB_Validate, txtTKNoE_Validate, txtTKDate_Validate,
// txtTKValidDate_Validate, txtTKPrice_Validate, txtTKType_DblClick, txtStoreID_DblClick,
// txtTKDate_DblClick, txtTKValidDate_DblClick, fgItem_KeyDown, fgItem_BeforeEdit,
// fgItem_ValidateEdit, fgItem_AfterEdit, tabItem_Switch, commitFieldEntries, connectEntryHandlers
#include "issuescreen.h"

#include "base/appcontext.h"
#include "base/catalog.h"
#include "db/sqlvalues.h"
#include "dialogs/calendar.h"
#include "dialogs/messagebar.h"
#include "dialogs/pickers.h"
#include "fields/entryfield.h"
#include "fields/fieldbehaviour.h"
#include "flexgrid/flexgrid.h"
#include "platform/fieldcheck.h"
#include "platform/platform.h"
#include "tickets/batchentry.h"
#include "tickets/batchsaving.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QValidator>

#include <functional>

namespace {

// Refuses an entry longer than the column it is written to, counted in
// characters as the database counts them, so nothing typed gets cut.
class ColumnWidthValidator : public QValidator
{
public:
    // The width comes from tkcColumnWidth for the field's column. Parenting the validator to the
    // field ties its lifetime to that field.
    ColumnWidthValidator(int width, QObject *parent) : QValidator(parent), m_width(width) {}

    // toUcs4 counts code points, so a character outside the Basic Multilingual Plane counts once
    // rather than as two UTF-16 units. With a width of 10, text of ten characters where one is
    // such a pair is 11 units but 10 code points, and it is Acceptable. Returning Invalid makes
    // the line edit refuse the keystroke or paste. Intermediate is never returned, so any text
    // within the width passes.
    State validate(QString &input, int &) const override
    {
        return input.toUcs4().size() <= m_width ? Acceptable : Invalid;
    }

private:
    // The most code points the column holds.
    int m_width;
};

// A tab's access key on the tab already shown switches nothing, so the
// tab control says nothing of it; the screen still wants to hear of it.
class TabAccessKey : public QObject
{
public:
    // The filter is a child of the bar, so it is destroyed with it and needs no owner of its own.
    TabAccessKey(QTabBar *bar, std::function<void(int)> handler)
        : QObject(bar), m_handler(std::move(handler))
    {
        bar->installEventFilter(this);
    }

protected:
    // Returning false always leaves the event to the bar, so the bar still acts on the shortcut.
    // The queued call runs only after control returns to the event loop.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Shortcut) {
            // Only the tab bar ever has this filter installed, so the cast holds.
            auto *bar = static_cast<QTabBar *>(watched);
            // The bar switches first; the handler then sees the tab shown.
            QMetaObject::invokeMethod(
                this, [this, bar] { m_handler(bar->currentIndex()); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    // Receives the index of the tab shown after the access key was handled.
    std::function<void(int)> m_handler;
};

} // namespace

// Four fields get a double-click picker through EntryField::attach, and five get the behaviour
// with no picker. The five field checks registered here are the same ones commitFieldEntries runs
// in its own order before a save.
void fmQV310::connectEntryHandlers()
{
    EntryField::attach(m_ui.txtTKType, [this] { txtTKType_DblClick(); });
    EntryField::attach(m_ui.txtStoreID, [this] { txtStoreID_DblClick(); });
    EntryField::attach(m_ui.txtTKDate, [this] { txtTKDate_DblClick(); });
    EntryField::attach(m_ui.txtTKValidDate, [this] { txtTKValidDate_DblClick(); });
    for (QLineEdit *field :
         {m_ui.txtTKDscp, m_ui.txtTKNoB, m_ui.txtTKNoE, m_ui.txtRemark, m_ui.txtTKPrice})
        EntryField::attach(field);

    // The two ticket-number checks always return true. They only rewrite the text to its normal
    // form, so leaving those fields is never refused.
    platform::setFieldCheck(m_ui.txtTKNoB, [this] { return txtTKNoB_Validate(); });
    platform::setFieldCheck(m_ui.txtTKNoE, [this] { return txtTKNoE_Validate(); });
    platform::setFieldCheck(m_ui.txtTKDate, [this] { return txtTKDate_Validate(); });
    platform::setFieldCheck(m_ui.txtTKValidDate, [this] { return txtTKValidDate_Validate(); });
    platform::setFieldCheck(m_ui.txtTKPrice, [this] { return txtTKPrice_Validate(); });

    // The dates and the price have no width validator. Their content is checked by checkDateField
    // and txtTKPrice_Validate instead.
    const std::pair<QLineEdit *, const char *> columns[] = {
        {m_ui.txtTKType, "TKType"}, {m_ui.txtTKDscp, "TKDscp"}, {m_ui.txtStoreID, "StoreID"},
        {m_ui.txtTKNoB, "TKNoB"},   {m_ui.txtTKNoE, "TKNoE"},   {m_ui.txtRemark, "Remark"},
    };
    for (const auto &[field, column] : columns)
        field->setValidator(
            new ColumnWidthValidator(tkcColumnWidth(QString::fromLatin1(column)), field));

    // The validateEdit text argument is dropped, because fgItem_ValidateEdit reads only the cancel
    // flag.
    connect(m_ui.fgItem, &FlexGrid::keyDown, this,
            [this](QKeyEvent *event) { fgItem_KeyDown(event); });
    connect(m_ui.fgItem, &FlexGrid::beforeEdit, this,
            [this](int row, int col, bool *cancel) { fgItem_BeforeEdit(row, col, cancel); });
    connect(m_ui.fgItem, &FlexGrid::validateEdit, this,
            [this](int row, int col, const QString &, bool *cancel) {
                fgItem_ValidateEdit(row, col, cancel);
            });
    connect(m_ui.fgItem, &FlexGrid::afterEdit, this,
            [this](int row, int col) { fgItem_AfterEdit(row, col); });
    // tabBarClicked covers mouse clicks and passes the clicked index. TabAccessKey covers the
    // access key, including on the tab already shown, so both reach tabItem_Switch.
    connect(m_ui.tabItem, &QTabWidget::tabBarClicked, this,
            [this](int index) { tabItem_Switch(index); });
    // The object is owned by the tab bar, so this bare new is released with the bar.
    new TabAccessKey(m_ui.tabItem->tabBar(), [this](int index) { tabItem_Switch(index); });
}

// Read-only or blank fields are left alone. setText runs only when the normal form differs,
// because it would otherwise move the cursor to the end and clear the field's undo history for no
// change.
void fmQV310::normaliseTicketNumber(QLineEdit *field)
{
    if (field->isReadOnly() || field->text().trimmed().isEmpty())
        return;
    const QString normal = normalTicketNumber(field->text());
    if (normal != field->text())
        field->setText(normal);
}

bool fmQV310::txtTKNoB_Validate()
{
    normaliseTicketNumber(m_ui.txtTKNoB);
    return true;
}

bool fmQV310::txtTKNoE_Validate()
{
    normaliseTicketNumber(m_ui.txtTKNoE);
    return true;
}

// A read-only field always passes. checkedDate yields the normalised text or nothing. On failure,
// the message is kept in LastMsg, shown in elaMsg, and the field's text is selected so the next
// keystroke replaces it.
bool fmQV310::checkDateField(QLineEdit *field)
{
    if (field->isReadOnly())
        return true;
    const std::optional<QString> date = checkedDate(field->text());
    if (date) {
        if (*date != field->text())
            field->setText(*date);
        return true;
    }
    app().LastMsg = dateFormatError;
    DispElaMsg(m_ui.elaMsg, app().LastMsg);
    SelectAllText(field);
    return false;
}

// The checks run in a fixed order: the two dates, the two ticket numbers, then the price. The
// first failure stops the run and puts focus on that field, whose check has already posted its
// message. For example, with a good issue date but a bad valid date, focus goes to txtTKValidDate,
// and the ticket numbers are not normalised on that call.
bool fmQV310::commitFieldEntries()
{
    const std::pair<QLineEdit *, std::function<bool()>> checks[] = {
        {m_ui.txtTKDate, [this] { return txtTKDate_Validate(); }},
        {m_ui.txtTKValidDate, [this] { return txtTKValidDate_Validate(); }},
        {m_ui.txtTKNoB, [this] { return txtTKNoB_Validate(); }},
        {m_ui.txtTKNoE, [this] { return txtTKNoE_Validate(); }},
        {m_ui.txtTKPrice, [this] { return txtTKPrice_Validate(); }},
    };
    for (const auto &[field, check] : checks) {
        if (!check()) {
            field->setFocus();
            return false;
        }
    }
    return true;
}

bool fmQV310::txtTKDate_Validate()
{
    return checkDateField(m_ui.txtTKDate);
}

bool fmQV310::txtTKValidDate_Validate()
{
    return checkDateField(m_ui.txtTKValidDate);
}

// Read-only or blank prices pass. isNumberText sees the untrimmed text, while the blank test trims
// it.
bool fmQV310::txtTKPrice_Validate()
{
    if (m_ui.txtTKPrice->isReadOnly() || m_ui.txtTKPrice->text().trimmed().isEmpty() ||
        isNumberText(m_ui.txtTKPrice->text()))
        return true;
    app().LastMsg = numberOnlyError;
    DispElaMsg(m_ui.elaMsg, app().LastMsg);
    SelectAllText(m_ui.txtTKPrice);
    return false;
}

void fmQV310::txtTKType_DblClick()
{
    if (m_ui.txtTKType->isReadOnly())
        return;
    // The picker fills both the type code and its description field.
    frmCode::instance().ShowPick(ticketTypePickSQL(), m_ui.txtTKType, m_ui.txtTKDscp);
}

void fmQV310::txtStoreID_DblClick()
{
    // A store's own back office issues for itself only.
    if (m_ui.txtStoreID->isReadOnly() || app().APID == QLatin1String("MZ"))
        return;
    // The caption is looked up by the name layOutDataFields gives it. If it is absent, the picker
    // gets an empty title.
    const auto *caption = findChild<QLabel *>(QStringLiteral("lblStoreID"));
    frmCombo::instance().ShowPick(storePickSQL(), m_ui.txtStoreID,
                                  caption ? caption->text() : QString());
}

void fmQV310::txtTKDate_DblClick()
{
    if (m_ui.txtTKDate->isReadOnly())
        return;
    frmFgDate &calendar = frmFgDate::instance();
    // A cancelled pick leaves the date as typed. The following valid-date step still runs on
    // whatever text the field holds.
    if (calendar.PickDate())
        m_ui.txtTKDate->setText(DBDateDisp(calendar.DATEPICKED));
    if (app().store.CustApp.toUpper() != QLatin1String("KTW"))
        return;
    // The shown date is turned back into its stored form and read. If that text cannot be read,
    // the valid date is left unchanged.
    const std::optional<QDateTime> issued = readDateValue(DBDateSave(m_ui.txtTKDate->text()));
    if (issued)
        m_ui.txtTKValidDate->setText(DBDateDisp(ktwValidDate(issued->date())));
}

void fmQV310::txtTKValidDate_DblClick()
{
    if (m_ui.txtTKValidDate->isReadOnly())
        return;
    frmFgDate &calendar = frmFgDate::instance();
    if (calendar.PickDate())
        m_ui.txtTKValidDate->setText(calendar.DATEPICKED.toString(QStringLiteral("yyyy/MM/dd")));
}

// F1 is turned into Alt+Down, and Return or Enter into Tab, then re-sent to the grid. Any other
// key returns untouched and unaccepted.
void fmQV310::fgItem_KeyDown(QKeyEvent *event)
{
    int key = 0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    if (event->key() == Qt::Key_F1) {
        // Opens the drop-down list of a cell that has one; without editing
        // no cell has one, and the key would only move down a row.
        event->accept();
        if (!m_ui.fgItem->editable())
            return;
        key = Qt::Key_Down;
        modifiers = Qt::AltModifier;
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        key = Qt::Key_Tab;
    } else {
        return;
    }
    // The synthetic key is neither F1 nor Enter, so even if it reaches this handler again it falls
    // to the last branch and ends there. sendEvent delivers it before returning.
    event->accept();
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(m_ui.fgItem, &press);
}

void fmQV310::fgItem_BeforeEdit(int row, int col, bool *cancel)
{
    Q_UNUSED(row);
    // In the item grid, column 0 is the hidden sequence and column 3 the ticket type, according to
    // setUpGrids' titles. These two columns are never editable.
    if (col != 0 && col != 3)
        return;
    app().LastMsg = LocalMsg(QStringLiteral("CanNotEditThisCol"));
    m_ui.elaMsg->setText(app().LastMsg);
    *cancel = true;
}

void fmQV310::fgItem_ValidateEdit(int row, int col, bool *cancel)
{
    Q_UNUSED(row);
    Q_UNUSED(col);
    // Only a cancel already set by the grid is reported; this handler never sets cancel itself.
    if (*cancel) {
        app().LastMsg = LocalMsg(QStringLiteral("ErrorInputData"));
        DispElaMsg(m_ui.elaMsg, app().LastMsg);
    }
    // Lets the message bar repaint before the grid goes on with the edit.
    platform::current().processEvents();
}

void fmQV310::fgItem_AfterEdit(int row, int col)
{
    Q_UNUSED(col);
    // Column is ignored, so an edit in any cell marks the whole row through rowMarkAfterEdit.
    m_ui.fgItem->setRowData(row, rowMarkAfterEdit(m_ui.fgItem->rowData(row)));
}

void fmQV310::tabItem_Switch(int index)
{
    // Index 0 is the detail tab, the only tab buildDataPage adds, and its grid takes the focus.
    if (index == 0)
        m_ui.fgItem->setFocus();
}
