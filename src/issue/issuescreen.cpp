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

const QString screenFace = QStringLiteral("新細明體");

QString versionText()
{
    return QStringLiteral("%1.%2.%3")
        .arg(QV310_VERSION_MAJOR)
        .arg(QV310_VERSION_MINOR)
        .arg(QV310_VERSION_PATCH);
}

QLineEdit *field(QWidget *parent, const QString &name, bool tabStop,
                 Qt::Alignment alignment = Qt::AlignLeft)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    edit->setAlignment(alignment | Qt::AlignVCenter);
    return edit;
}

QLabel *caption(QWidget *parent, const QString &name, const QString &text, QWidget *buddy,
                bool underlined = false)
{
    return dialogs::fieldCaption(parent, name, text, buddy, underlined);
}

QPushButton *command(QWidget *parent, const QString &name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QPushButton *pictureCommand(QWidget *parent, const QString &name, QStyle::StandardPixmap picture,
                            const QString &tip)
{
    auto *button = command(parent, name, QString());
    button->setIcon(parent->style()->standardIcon(picture));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    return button;
}

void setTitles(FlexGrid *grid, const QString &titles)
{
    const QStringList parts = titles.split(u'|');
    grid->setCols(int(parts.size()));
    grid->setRows(1);
    grid->setFixedRows(1);
    grid->setFixedCols(0);
    for (int i = 0; i < parts.size(); ++i) {
        grid->setTextMatrix(0, i, parts.at(i));
        grid->setFixedAlignment(i, Qt::AlignCenter);
        grid->setColAlignment(i, Qt::AlignLeft | Qt::AlignVCenter);
    }
}

} // namespace

fmQV310::fmQV310(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fmQV310"));
    setWindowTitle(QStringLiteral("fmQV310"));
    setFont(platform::designFont(screenFace, 12));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildHeader();
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("workArea"));
    auto *bodyRow = new QHBoxLayout(body);
    m_tabPage = new QTabWidget(body);
    m_tabPage->setObjectName(QStringLiteral("tabPage"));
    m_tabPage->addTab(buildDataPage(), QStringLiteral("資料視窗"));
    m_tabPage->addTab(buildListPage(), QStringLiteral("瀏覽視窗"));
    bodyRow->addWidget(m_tabPage, 1);
    bodyRow->addWidget(buildCommandColumn());
    buildStatusBand();

    layout->addWidget(m_lblHead[0]->parentWidget());
    layout->addWidget(body, 1);
    layout->addWidget(m_lblMode->parentWidget());

    // Keys reach the screen before the focused control, and then the control.
    dialogs::installKeyPreview(this, [this](QKeyEvent *event) {
        Form_KeyDown(event);
        return false;
    });
    connectHandlers();
}

void fmQV310::buildHeader()
{
    auto *band = new QFrame(this);
    band->setObjectName(QStringLiteral("headerBand"));
    band->setFrameShape(QFrame::StyledPanel);
    // Colours by palette: a style sheet would cut the labels off the screen's font.
    QPalette colours = band->palette();
    colours.setColor(QPalette::Window, QColor(0x1f, 0x4e, 0x79));
    colours.setColor(QPalette::WindowText, Qt::white);
    band->setPalette(colours);
    band->setAutoFillBackground(true);
    auto *row = new QHBoxLayout(band);
    const QString texts[3] = {QStringLiteral("fmQV310"), QStringLiteral("票券發行作業"),
                              QStringLiteral("2000/00/00")};
    for (int i = 0; i < 3; ++i) {
        m_lblHead[i] = new QLabel(texts[i], band);
        m_lblHead[i]->setObjectName(QStringLiteral("lblHead_%1").arg(i));
    }
    m_lblHead[1]->setFont(platform::designFont(QStringLiteral("標楷體"), 20, true));
    row->addWidget(m_lblHead[0]);
    row->addStretch(1);
    row->addWidget(m_lblHead[1]);
    row->addStretch(1);
    row->addWidget(m_lblHead[2]);
}

QWidget *fmQV310::buildCommandColumn()
{
    auto *column = new QFrame(this);
    column->setObjectName(QStringLiteral("commandColumn"));
    auto *box = new QVBoxLayout(column);
    box->setContentsMargins(4, 0, 4, 0);
    m_cmdAddnew = command(column, QStringLiteral("cmdAddnew"), QStringLiteral("&A新增"));
    m_cmdQuery = command(column, QStringLiteral("cmdQuery"), QStringLiteral("&Q查詢"));
    m_cmdUpdate = command(column, QStringLiteral("cmdUpdate"), QStringLiteral("&U修正"));
    m_cmdDelete = command(column, QStringLiteral("cmdDelete"), QStringLiteral("&D刪除"));
    m_cmdPrint = command(column, QStringLiteral("cmdPrint"), QStringLiteral("&P列印"));
    m_cmdBrowse = command(column, QStringLiteral("cmdBrowse"), QStringLiteral("&B瀏覽"));
    m_cmdBrowse->setEnabled(false);
    for (QPushButton *b :
         {m_cmdAddnew, m_cmdQuery, m_cmdUpdate, m_cmdDelete, m_cmdPrint, m_cmdBrowse}) {
        b->setMinimumHeight(40);
        box->addWidget(b);
    }

    auto *moves = new QGridLayout;
    m_cmdPrevious = pictureCommand(column, QStringLiteral("cmdPrevious"), QStyle::SP_ArrowBack,
                                   QStringLiteral("上一筆"));
    m_cmdNext = pictureCommand(column, QStringLiteral("cmdNext"), QStyle::SP_ArrowForward,
                               QStringLiteral("下一筆"));
    m_cmdFirst = pictureCommand(column, QStringLiteral("cmdFirst"), QStyle::SP_MediaSkipBackward,
                                QStringLiteral("第一筆"));
    m_cmdLast = pictureCommand(column, QStringLiteral("cmdLast"), QStyle::SP_MediaSkipForward,
                               QStringLiteral("最後一筆"));
    moves->addWidget(m_cmdPrevious, 0, 0);
    moves->addWidget(m_cmdNext, 0, 1);
    moves->addWidget(m_cmdFirst, 1, 0);
    moves->addWidget(m_cmdLast, 1, 1);
    box->addLayout(moves);

    m_cmdExec = command(column, QStringLiteral("cmdExec"), QStringLiteral("&Y確認"));
    m_cmdCancel = command(column, QStringLiteral("cmdCancel"), QStringLiteral("&X取消"));
    m_cmdLookup = command(column, QStringLiteral("cmdLookup"), QStringLiteral("&F票號查詢"));
    for (QPushButton *b : {m_cmdExec, m_cmdCancel, m_cmdLookup}) {
        b->setMinimumHeight(40);
        box->addWidget(b);
    }
    box->addStretch(1);

    // These act without checking the field being left.
    for (QPushButton *b : {m_cmdAddnew, m_cmdQuery, m_cmdCancel, m_cmdLookup})
        platform::setCausesValidation(b, false);
    return column;
}

QWidget *fmQV310::buildDataPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("dataPage"));
    auto *grid = new QGridLayout;

    m_txtCSNO = field(page, QStringLiteral("txtCSNO"), false);
    m_txtTKType = field(page, QStringLiteral("txtTKType"), true);
    m_txtTKDscp = field(page, QStringLiteral("txtTKDscp"), false);
    m_txtStoreID = field(page, QStringLiteral("txtStoreID"), true);
    m_txtTKDate = field(page, QStringLiteral("txtTKDate"), true);
    m_txtTKValidDate = field(page, QStringLiteral("txtTKValidDate"), true);
    m_txtTKNoB = field(page, QStringLiteral("txtTKNoB"), true);
    m_txtTKNoE = field(page, QStringLiteral("txtTKNoE"), true);
    m_txtRemark = field(page, QStringLiteral("txtRemark"), true);
    m_txtTKCount = field(page, QStringLiteral("txtTKCount"), false, Qt::AlignRight);
    m_txtSaleCount = field(page, QStringLiteral("txtSaleCount"), false, Qt::AlignRight);
    m_txtUseCount = field(page, QStringLiteral("txtUseCount"), false, Qt::AlignRight);
    m_txtStockCount = field(page, QStringLiteral("txtStockCount"), false, Qt::AlignRight);
    m_txtRNo = field(page, QStringLiteral("txtRNo"), false);
    m_txtTKPrice = field(page, QStringLiteral("txtTKPrice"), false, Qt::AlignRight);
    m_txtRNo->setAccessibleName(QStringLiteral("序號"));
    m_txtRNo->hide();
    m_txtTKPrice->hide();

    m_txtTKType->setProperty("Tag", QStringLiteral("DB"));
    m_txtStoreID->setProperty("Tag", QStringLiteral("DB"));
    m_txtTKDate->setProperty("Tag", QStringLiteral("Date"));
    m_txtTKValidDate->setProperty("Tag", QStringLiteral("Date"));
    m_txtTKPrice->setProperty("Tag", QStringLiteral("N"));

    grid->addWidget(
        caption(page, QStringLiteral("lblCSNO"), QStringLiteral("發行批次號"), m_txtCSNO), 0, 0);
    grid->addWidget(m_txtCSNO, 0, 1);
    grid->addWidget(
        caption(page, QStringLiteral("lblTKType"), QStringLiteral("票券類型"), m_txtTKType, true),
        1, 0);
    grid->addWidget(m_txtTKType, 1, 1);
    grid->addWidget(m_txtTKDscp, 1, 2, 1, 2);
    m_txtTKDscp->setAccessibleName(QStringLiteral("票券名稱"));
    grid->addWidget(
        caption(page, QStringLiteral("lblStoreID"), QStringLiteral("分店別"), m_txtStoreID, true),
        2, 0);
    grid->addWidget(m_txtStoreID, 2, 1);
    grid->addWidget(
        caption(page, QStringLiteral("lblTKDate"), QStringLiteral("發行日期"), m_txtTKDate, true),
        3, 0);
    grid->addWidget(m_txtTKDate, 3, 1);
    grid->addWidget(caption(page, QStringLiteral("lblTKValidDate"), QStringLiteral("有效日期"),
                            m_txtTKValidDate, true),
                    3, 2);
    grid->addWidget(m_txtTKValidDate, 3, 3);
    grid->addWidget(
        caption(page, QStringLiteral("lblTKNoB"), QStringLiteral("票券起號"), m_txtTKNoB), 4, 0);
    grid->addWidget(m_txtTKNoB, 4, 1);
    grid->addWidget(
        caption(page, QStringLiteral("lblTKNoE"), QStringLiteral("票券迄號"), m_txtTKNoE), 4, 2);
    grid->addWidget(m_txtTKNoE, 4, 3);
    grid->addWidget(caption(page, QStringLiteral("lblRemark"), QStringLiteral("備註"), m_txtRemark),
                    5, 0);
    grid->addWidget(m_txtRemark, 5, 1, 1, 3);
    auto *lblTKPrice =
        caption(page, QStringLiteral("lblTKPrice"), QStringLiteral("單價"), m_txtTKPrice);
    lblTKPrice->hide();

    auto *counts = new QHBoxLayout;
    const std::pair<const char *, QLineEdit *> countFields[] = {{"總張數", m_txtTKCount},
                                                                {"售出張數", m_txtSaleCount},
                                                                {"回收張數", m_txtUseCount},
                                                                {"庫存張數", m_txtStockCount}};
    for (const auto &[text, edit] : countFields) {
        counts->addWidget(caption(page, QStringLiteral("lbl") + edit->objectName().mid(3),
                                  QString::fromUtf8(text), edit));
        counts->addWidget(edit);
    }
    grid->addLayout(counts, 6, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    // Tab order of the fields; only the seven that are typed are tab stops.
    QWidget *order[] = {m_txtCSNO,        m_txtTKType,   m_txtTKDscp,    m_txtStoreID, m_txtTKDate,
                        m_txtTKValidDate, m_txtTKNoB,    m_txtTKNoE,     m_txtRemark,  m_txtTKCount,
                        m_txtSaleCount,   m_txtUseCount, m_txtStockCount};
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    m_tabItem = new QTabWidget(page);
    m_tabItem->setObjectName(QStringLiteral("tabItem"));
    m_fgItem = new FlexGrid;
    m_fgItem->setObjectName(QStringLiteral("fgItem"));
    m_tabItem->addTab(m_fgItem, QStringLiteral("(&1)明細"));

    auto *below = new QHBoxLayout;
    m_CheckQueryAll = new QCheckBox(QStringLiteral("查詢所有票券"), page);
    m_CheckQueryAll->setObjectName(QStringLiteral("CheckQueryAll"));
    m_cmdDetail = command(page, QStringLiteral("cmdDetail"), QStringLiteral("檢視票券使用記錄"));
    auto *hint = new QLabel(QStringLiteral("按下[F8]鍵可以呼叫輔助視窗"), page);
    hint->setObjectName(QStringLiteral("lblHint"));
    QPalette blue = hint->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    hint->setPalette(blue);
    below->addWidget(m_CheckQueryAll);
    below->addWidget(m_cmdDetail);
    below->addStretch(1);
    below->addWidget(hint);

    auto *box = new QVBoxLayout(page);
    box->addLayout(grid);
    box->addWidget(m_tabItem, 1);
    box->addLayout(below);
    return page;
}

QWidget *fmQV310::buildListPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("listPage"));
    m_fgList = new FlexGrid(page);
    m_fgList->setObjectName(QStringLiteral("fgList"));

    auto *totals = new QHBoxLayout;
    m_txtTKCount2 = field(page, QStringLiteral("txtTKCount2"), false, Qt::AlignRight);
    m_txtSaleCount2 = field(page, QStringLiteral("txtSaleCount2"), false, Qt::AlignRight);
    m_txtUseCount2 = field(page, QStringLiteral("txtUseCount2"), false, Qt::AlignRight);
    m_txtStockCount2 = field(page, QStringLiteral("txtStockCount2"), false, Qt::AlignRight);
    const std::pair<const char *, QLineEdit *> totalFields[] = {{"總張數", m_txtTKCount2},
                                                                {"售出張數", m_txtSaleCount2},
                                                                {"回收張數", m_txtUseCount2},
                                                                {"庫存張數", m_txtStockCount2}};
    for (const auto &[text, edit] : totalFields) {
        totals->addWidget(caption(page, QStringLiteral("lbl") + edit->objectName().mid(3),
                                  QString::fromUtf8(text), edit));
        totals->addWidget(edit);
    }
    m_cmdPrint1 = command(page, QStringLiteral("cmdPrint1"), QStringLiteral("票卷庫存統計表"));
    platform::setCausesValidation(m_cmdPrint1, false);
    totals->addStretch(1);
    totals->addWidget(m_cmdPrint1);

    auto *box = new QVBoxLayout(page);
    box->addWidget(m_fgList, 1);
    box->addLayout(totals);
    return page;
}

void fmQV310::buildStatusBand()
{
    auto *band = new QFrame(this);
    band->setObjectName(QStringLiteral("statusBand"));
    band->setFrameShape(QFrame::StyledPanel);
    auto *row = new QHBoxLayout(band);
    m_lblMode = new QLabel(QStringLiteral("作業模式"), band);
    m_lblMode->setObjectName(QStringLiteral("lblMode"));
    m_lblMode->setMinimumWidth(120);
    m_elaMsg = new MessageBar(band);
    m_elaMsg->setObjectName(QStringLiteral("elaMsg"));
    m_elaMsg->setMinimumWidth(450);
    m_lblStatus = new QLabel(QStringLiteral("連線狀態"), band);
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    m_cmdExit = command(band, QStringLiteral("cmdExit"), QStringLiteral("&Z結束"));
    platform::setCausesValidation(m_cmdExit, false);
    row->addWidget(m_lblMode);
    row->addWidget(m_elaMsg, 1);
    row->addWidget(m_lblStatus);
    row->addWidget(m_cmdExit);
}

void fmQV310::connectHandlers()
{
    connect(m_elaMsg, &MessageBar::clicked, m_elaMsg, &MessageBar::clear);
    connect(m_cmdAddnew, &QPushButton::clicked, this, [this] { cmdAddnew_Click(); });
    connect(m_cmdQuery, &QPushButton::clicked, this, [this] { cmdQuery_Click(); });
    connect(m_cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdate_Click(); });
    connect(m_cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
    connect(m_cmdFirst, &QPushButton::clicked, this, [this] { cmdFirst_Click(); });
    connect(m_cmdPrevious, &QPushButton::clicked, this, [this] { cmdPrevious_Click(); });
    connect(m_cmdNext, &QPushButton::clicked, this, [this] { cmdNext_Click(); });
    connect(m_cmdLast, &QPushButton::clicked, this, [this] { cmdLast_Click(); });
    connect(m_cmdExec, &QPushButton::clicked, this, [this] { cmdExec_Click(); });
    connect(m_cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(m_cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    connect(m_CheckQueryAll, &QCheckBox::clicked, this, [this] { fmQV310_CheckQueryAll_Click(); });
    connect(m_fgList, &FlexGrid::rowColChanged, this, [this] { fgList_RowColChange(); });
    connect(m_fgList, &FlexGrid::cellDoubleClicked, this, [this] { fgList_DblClick(); });
    connect(m_fgList, &FlexGrid::afterSort, this, [this] { fgList_AfterSort(); });
    connect(m_fgList, &FlexGrid::keyDown, this, [this](QKeyEvent *event) {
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
        m_loaded = true;
        Form_Load();
    }
    QWidget::showEvent(event);
}

void fmQV310::closeEvent(QCloseEvent *event)
{
    if (m_cmdExit->isEnabled()) {
        event->ignore();
        cmdExit_Click();
        return;
    }
    QWidget::closeEvent(event);
}

bool fmQV310::dataPageShowing() const
{
    return m_tabPage->currentIndex() == DataPage;
}

void fmQV310::showPage(Page page)
{
    m_tabPage->setCurrentIndex(page);
}

void fmQV310::Form_Load()
{
    const AppContext &c = app();
    const QString exe = platform::current().executablePath();
    if (ExistFile(exe)) {
        m_lblHead[0]->setToolTip(
            QStringLiteral("檔案日期:") +
            QFileInfo(exe).lastModified().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
    }
    m_lblHead[1]->setToolTip(u'V' + versionText());
    m_lblHead[2]->setText(DBDateDisp(platform::current().now().date()));
    m_lblStatus->setText(c.UserID);
    if (c.MainConnection)
        m_lblStatus->setToolTip(c.MainConnection->dataSource());
    m_elaMsg->setText(QStringLiteral("V.") + versionText());
    m_lblMode->clear();
    m_lblMode->setToolTip(c.DatabaseKind);
    platform::current().processEvents();
    InitForm();
}

void fmQV310::InitForm()
{
    AppContext &c = app();
    const IssueSession::Opening opening = m_session.open();
    if (!opening.seqLensRefusal.isEmpty())
        WriteErrLog(QStringLiteral("InitForm"), {380, opening.seqLensRefusal});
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
    m_CheckQueryAll->setChecked(remembered.toUpper() == QLatin1String("Y"));

    setUpGrids();
    SetInitMode();
    showPage(DataPage);
    m_lblMode->setText(c.APID);
}

void fmQV310::setUpGrids()
{
    setTitles(m_fgList, QStringLiteral("序號|批次號|分店別|票券類型|票券名稱|票券起號|票券迄號|"
                                       "發行日期|有效日期|發行張數|備註說明|建檔日期|修改日期"));
    m_fgList->setColHidden(0, true);
    m_fgList->setColAlignment(9, Qt::AlignRight | Qt::AlignVCenter);
    m_fgList->autoSizeAll();
    // The arrow keys move from a visible cell.
    m_fgList->setCol(1);

    setTitles(m_fgItem, QStringLiteral("序號|發行批次|售出批次|票券類型|票券名稱|") +
                            QStringLiteral("票券起號|票券迄號|售出日期|售出店別|") +
                            QStringLiteral("有效日期|張數|單價|金額|客戶|電話(日)|") +
                            QStringLiteral("電話(夜)|手機|郵編|地址-縣市|地址-門牌|") +
                            QStringLiteral("備註|建檔日期|修改日期"));
    m_fgItem->setColHidden(0, true);
    m_fgItem->setColHidden(1, true);
    for (int col : {10, 11, 12})
        m_fgItem->setColAlignment(col, Qt::AlignRight | Qt::AlignVCenter);
    m_fgItem->autoSizeAll();
}

// The one place where a mode takes effect; the setters only name their mode.
void fmQV310::applyMode(ScreenMode mode)
{
    const ModeRow &row = modeRow(mode);
    if (row.clearFields)
        ClearInputFields(this);
    if (row.look == ModeRow::Look::ReadOnly)
        SetReadOnlyLook(this);
    else if (row.look == ModeRow::Look::Edit)
        SetEditLook(this);
    m_session.setMode(mode);
    m_lblMode->setText(LocalMsg(modeWord(mode)));
    if (row.clearMessage)
        m_elaMsg->clear();
    for (const QString &name : modeControls()) {
        if (auto *control = findChild<QWidget *>(name))
            control->setEnabled(enabledIn(mode, name));
    }
    EnableEdit(row.edit);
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
    m_elaMsg->clear();
    m_fgItem->setEditable(false);
    if (!edit) {
        m_fgList->setEnabled(true);
        return;
    }
    m_fgList->setEnabled(false);
    showPage(DataPage);
    if (m_session.mode() != ScreenMode::AddNew)
        return;
    m_fgItem->setRows(m_fgItem->fixedRows());
    const AppContext &c = app();
    if (c.APID == QLatin1String("MZ"))
        m_txtStoreID->setText(c.store.StoreID);
    if (c.store.CustApp.toUpper() == QLatin1String("KTW")) {
        m_txtTKType->setText(QStringLiteral("CG"));
        m_txtTKDscp->setText(QStringLiteral("折價券"));
    }
}

void fmQV310::cmdAddnew_Click()
{
    m_elaMsg->clear();
    SetADDNEWMODE();
}

void fmQV310::cmdUpdate_Click()
{
    m_elaMsg->clear();
    if (!ExecLockEdit())
        return;
    SetUpdateMode();
    showPage(DataPage);
}

void fmQV310::cmdBrowse_Click()
{
    m_elaMsg->clear();
    if (dataPageShowing()) {
        showPage(ListPage);
        m_fgList->setFocus();
    } else {
        showPage(DataPage);
        m_cmdBrowse->setFocus();
    }
}

void fmQV310::cmdExit_Click()
{
    m_elaMsg->clear();
    if (platform::messageBox(QStringLiteral("確定要離開嗎?"), platform::MsgIcon::Information,
                             platform::MsgButtons::YesNo) == platform::MsgAnswer::Yes)
        platform::current().endProcess(0);
}

void fmQV310::Form_KeyDown(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageUp:
        if (m_cmdPrevious->isEnabled() && dataPageShowing())
            cmdPrevious_Click();
        break;
    case Qt::Key_PageDown:
        if (m_cmdNext->isEnabled() && dataPageShowing())
            cmdNext_Click();
        break;
    case Qt::Key_Home:
        if (m_cmdFirst->isEnabled())
            cmdFirst_Click();
        break;
    case Qt::Key_End:
        if (m_cmdLast->isEnabled())
            cmdLast_Click();
        break;
    case Qt::Key_F2:
        if (m_cmdExec->isEnabled())
            cmdExec_Click();
        break;
    case Qt::Key_F4:
        if (m_cmdCancel->isEnabled())
            cmdCancel_Click();
        break;
    default:
        break;
    }
}
