// fmQV310 shell: controls, Form_Load, InitForm, the mode setters, EnableEdit,
// cmdAddnew_Click, cmdUpdate_Click, cmdBrowse_Click, cmdExit_Click,
// Form_KeyDown, closing the window
#include "issuescreen.h"

#include "base/appcontext.h"
#include "base/catalog.h"
#include "base/errlog.h"
#include "base/settings.h"
#include "db/connection.h"
#include "db/params.h"
#include "db/sqlvalues.h"
#include "dialogs/dialogutil.h"
#include "dialogs/messagebar.h"
#include "dialogs/messagewindow.h"
#include "fields/fieldbehaviour.h"
#include "flexgrid/flexgrid.h"
#include "platform/fieldcheck.h"
#include "platform/fonts.h"
#include "platform/platform.h"
#include "platform/settingsstore.h"
#include "tickets/batchservice.h"
#include "tickets/ticketnumbers.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Builds the version text as major.minor.patch from the three QV310_VERSION macros; Form_Load
// shows it with a "V" prefix in a head tooltip and with "V." in the message bar.
QString versionText()
{
    return QStringLiteral("%1.%2.%3")
        .arg(QV310_VERSION_MAJOR)
        .arg(QV310_VERSION_MINOR)
        .arg(QV310_VERSION_PATCH);
}

} // namespace

// Builds the controls, installs the key preview and wires the handlers; nothing is loaded here,
// since Form_Load waits for the first showing.
fmQV310::fmQV310(QWidget *parent) : QWidget(parent)
{
    m_ui.setupUi(this);
    // Keys reach the screen before the focused control, and then the control.
    dialogs::installKeyPreview(this, [this](QKeyEvent *event) {
        Form_KeyDown(event);
        return false;
    });
    connectHandlers();
}

// Wires every button and list event to its handler; edit, print and look-up handlers are wired by
// their own connect methods at the end.
void fmQV310::connectHandlers()
{
    // A click on the message bar empties it.
    connect(m_ui.elaMsg, &MessageBar::clicked, m_ui.elaMsg, &MessageBar::clear);
    connect(m_ui.cmdAddnew, &QPushButton::clicked, this, [this] { cmdAddnew_Click(); });
    connect(m_ui.cmdQuery, &QPushButton::clicked, this, [this] { cmdQuery_Click(); });
    connect(m_ui.cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdate_Click(); });
    connect(m_ui.cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
    connect(m_ui.cmdFirst, &QPushButton::clicked, this, [this] { cmdFirst_Click(); });
    connect(m_ui.cmdPrevious, &QPushButton::clicked, this, [this] { cmdPrevious_Click(); });
    connect(m_ui.cmdNext, &QPushButton::clicked, this, [this] { cmdNext_Click(); });
    connect(m_ui.cmdLast, &QPushButton::clicked, this, [this] { cmdLast_Click(); });
    connect(m_ui.cmdExec, &QPushButton::clicked, this, [this] { cmdExec_Click(); });
    connect(m_ui.cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(m_ui.cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    connect(m_ui.CheckQueryAll, &QCheckBox::clicked, this,
            [this] { fmQV310_CheckQueryAll_Click(); });
    connect(m_ui.fgList, &FlexGrid::rowColChanged, this, [this] { fgList_RowColChange(); });
    connect(m_ui.fgList, &FlexGrid::cellDoubleClicked, this, [this] { fgList_DblClick(); });
    connect(m_ui.fgList, &FlexGrid::afterSort, this, [this] { fgList_AfterSort(); });
    connect(m_ui.fgList, &FlexGrid::keyDown, this, [this](QKeyEvent *event) {
        // Both the main Return key and the keypad Enter reach fgList_KeyPress as 13, the
        // carriage-return code; other keys on the list are not passed on here.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            fgList_KeyPress(13);
    });
    connectEditHandlers();
    connectPrintHandlers();
    connectLookupHandlers();
}

void fmQV310::showEvent(QShowEvent *event)
{
    // Loading waits for the first showing: by then start-up has taken over
    // the user and applied the rights.
    if (!m_loaded) {
        // The flag is set before Form_Load runs because Form_Load calls processEvents, which could
        // deliver another show event and start a second load.
        m_loaded = true;
        Form_Load();
    }
    QWidget::showEvent(event);
}

void fmQV310::closeEvent(QCloseEvent *event)
{
    // While Exit is enabled, closing the window is always refused and goes through cmdExit_Click's
    // confirmation instead: Yes ends the process and No keeps the window. With Exit disabled, the
    // window closes without asking.
    if (m_ui.cmdExit->isEnabled()) {
        event->ignore();
        cmdExit_Click();
        return;
    }
    QWidget::closeEvent(event);
}

bool fmQV310::dataPageShowing() const
{
    // The Page values are the tab indexes: DataPage is 0 and ListPage is 1.
    return m_ui.tabPage->currentIndex() == DataPage;
}

void fmQV310::showPage(Page page)
{
    m_ui.tabPage->setCurrentIndex(page);
}

void fmQV310::Form_Load()
{
    const AppContext &c = app();
    const QString exe = platform::current().executablePath();
    // The file-date tooltip is set only when the executable is found, so its label keeps no
    // tooltip otherwise.
    if (ExistFile(exe)) {
        m_ui.lblHead[0]->setToolTip(
            QStringLiteral("檔案日期:") +
            QFileInfo(exe).lastModified().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
    }
    m_ui.lblHead[1]->setToolTip(u'V' + versionText());
    m_ui.lblHead[2]->setText(DBDateDisp(platform::current().now().date()));
    m_ui.lblStatus->setText(c.UserID);
    if (c.MainConnection)
        m_ui.lblStatus->setToolTip(c.MainConnection->dataSource());
    m_ui.elaMsg->setText(QStringLiteral("V.") + versionText());
    m_ui.lblMode->clear();
    m_ui.lblMode->setToolTip(c.DatabaseKind);
    // Lets the head labels paint before InitForm opens the session.
    platform::current().processEvents();
    InitForm();
}

void fmQV310::InitForm()
{
    AppContext &c = app();
    const IssueSession::Opening opening = m_session.open();
    // A refused sequence length is logged with code 380, but opening goes on; only a failed
    // opening stops the screen.
    if (!opening.seqLensRefusal.isEmpty())
        WriteErrLog(QStringLiteral("InitForm"), {380, opening.seqLensRefusal});
    // On a failed opening, the user sees the message and the process ends with exit code 1.
    if (!opening.opened) {
        // The main connection was closed for the head office: nothing else can run.
        WriteErrLogQuiet(QStringLiteral("ConnectADO:") + opening.hostLogText, opening.error);
        c.LastMsg = QStringLiteral("無法連線到總部票券資料庫,票券作業不能作業");
        WriteLog(c.LastMsg + u';' + opening.host);
        SHOWMSG(c.LastMsg, QStringLiteral("訊息視窗"), QStringLiteral("N"), nullptr,
                QStringLiteral("確定"), QStringLiteral("取消"));
        platform::current().endProcess(1);
        return;
    }

    const QString remembered = platform::current().settings().getSetting(
        QStringLiteral("MZ7"), platform::programCode(), QStringLiteral("CheckQueryAll"));
    // Only a stored "Y" in either case checks the box; any other value, or none, leaves it
    // unchecked.
    m_ui.CheckQueryAll->setChecked(remembered.toUpper() == QLatin1String("Y"));

    m_ui.setUpGrids();
    SetInitMode();
    showPage(DataPage);
    // This replaces the mode word that SetInitMode just put in the label with the APID.
    m_ui.lblMode->setText(c.APID);
}

// The one place where a mode takes effect; the setters only name their mode.
void fmQV310::applyMode(ScreenMode mode)
{
    // The mode's table row decides everything below: clearing, look, enabled controls, editing,
    // page and focus.
    const ModeRow &row = modeRow(mode);
    if (row.clearFields)
        ClearInputFields(this);
    if (row.look == ModeRow::Look::ReadOnly)
        SetReadOnlyLook(this);
    else if (row.look == ModeRow::Look::Edit)
        SetEditLook(this);
    // The session must hold the new mode before EnableEdit runs, because EnableEdit reads it to
    // apply the add-new defaults.
    m_session.setMode(mode);
    m_ui.lblMode->setText(LocalMsg(modeWord(mode)));
    if (row.clearMessage)
        m_ui.elaMsg->clear();
    for (const QString &name : modeControls()) {
        // Controls are found by object name; a listed name with no matching child is skipped.
        if (auto *control = findChild<QWidget *>(name))
            control->setEnabled(enabledIn(mode, name));
    }
    // EnableEdit empties the message bar on every call, so a message meant to stay must be set
    // after applyMode returns, as cmdExec_Click does.
    EnableEdit(row.edit);
    // A negative page in the row leaves the current page showing.
    if (row.page >= 0)
        showPage(static_cast<Page>(row.page));
    if (!row.focus.isEmpty()) {
        if (auto *control = findChild<QWidget *>(row.focus))
            control->setFocus();
    }
}

void fmQV310::SetInitMode()
{
    applyMode(ScreenMode::Init);
}

void fmQV310::SetBrowseMode()
{
    applyMode(ScreenMode::Browse);
}

void fmQV310::SetADDNEWMODE()
{
    applyMode(ScreenMode::AddNew);
}

void fmQV310::SetUpdateMode()
{
    applyMode(ScreenMode::Update);
}

void fmQV310::EnableEdit(bool edit)
{
    m_ui.elaMsg->clear();
    // The item grid is made read-only here in every mode, editing or not.
    m_ui.fgItem->setEditable(false);
    if (!edit) {
        m_ui.fgList->setEnabled(true);
        return;
    }
    m_ui.fgList->setEnabled(false);
    showPage(DataPage);
    if (m_session.mode() != ScreenMode::AddNew)
        return;
    // Cutting the item grid to its fixed rows drops every item row and keeps only the headers for
    // the new batch.
    m_ui.fgItem->setRows(m_ui.fgItem->fixedRows());
    const AppContext &c = app();
    // Default values apply only when adding: the store for the MZ application, and for the KTW
    // customer the type CG with its description.
    if (c.APID == QLatin1String("MZ"))
        m_ui.txtStoreID->setText(c.store.StoreID);
    if (c.store.CustApp.toUpper() == QLatin1String("KTW")) {
        m_ui.txtTKType->setText(QStringLiteral("CG"));
        m_ui.txtTKDscp->setText(QStringLiteral("折價券"));
    }
}

void fmQV310::cmdAddnew_Click()
{
    m_ui.elaMsg->clear();
    SetADDNEWMODE();
}

void fmQV310::cmdUpdate_Click()
{
    m_ui.elaMsg->clear();
    // When the lock cannot be taken, the screen stays in its current mode.
    if (!ExecLockEdit())
        return;
    SetUpdateMode();
    showPage(DataPage);
}

void fmQV310::cmdBrowse_Click()
{
    m_ui.elaMsg->clear();
    // Toggles between the two pages; the focus goes to the list when the list is shown, and stays
    // on this button otherwise.
    if (dataPageShowing()) {
        showPage(ListPage);
        m_ui.fgList->setFocus();
    } else {
        showPage(DataPage);
        m_ui.cmdBrowse->setFocus();
    }
}

void fmQV310::cmdExit_Click()
{
    m_ui.elaMsg->clear();
    // Yes ends the process with code 0; No returns with nothing changed.
    if (platform::messageBox(QStringLiteral("確定要離開嗎?"), platform::MsgIcon::Information,
                             platform::MsgButtons::YesNo) == platform::MsgAnswer::Yes)
        platform::current().endProcess(0);
}

void fmQV310::Form_KeyDown(QKeyEvent *event)
{
    // Each key acts only when its button is enabled, so the keys follow the current mode's button
    // states. PageUp and PageDown also need the data page, while Home and End work from either
    // page.
    switch (event->key()) {
    case Qt::Key_PageUp:
        if (m_ui.cmdPrevious->isEnabled() && dataPageShowing())
            cmdPrevious_Click();
        break;
    case Qt::Key_PageDown:
        if (m_ui.cmdNext->isEnabled() && dataPageShowing())
            cmdNext_Click();
        break;
    case Qt::Key_Home:
        if (m_ui.cmdFirst->isEnabled())
            cmdFirst_Click();
        break;
    case Qt::Key_End:
        if (m_ui.cmdLast->isEnabled())
            cmdLast_Click();
        break;
    case Qt::Key_F2:
        if (m_ui.cmdExec->isEnabled())
            cmdExec_Click();
        break;
    case Qt::Key_F4:
        if (m_ui.cmdCancel->isEnabled())
            cmdCancel_Click();
        break;
    default:
        break;
    }
}
