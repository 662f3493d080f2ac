// fmQV310Ui (setupUi, setUpGrids): the ticket issue screen's controls, captions, tab order
// and grid titles, apart from what they do.
#include "issuescreen_ui.h"

#include "dialogs/dialogutil.h"
#include "dialogs/messagebar.h"
#include "dialogs/navigationicons.h"
#include "flexgrid/flexgrid.h"
#include "platform/fieldcheck.h"
#include "platform/fonts.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Face of the screen's font, given to designFont in setupUi.
const QString screenFace = QStringLiteral("新細明體");

QLineEdit *field(QWidget *parent, const QString &name, bool tabStop,
                 Qt::Alignment alignment = Qt::AlignLeft)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // A field that is not a tab stop can still take focus by click, but Tab passes it by.
    edit->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    edit->setAlignment(alignment | Qt::AlignVCenter);
    return edit;
}

// underlined is true for exactly the four fields given double-click pickers in
// connectEntryHandlers.
QLabel *caption(QWidget *parent, const QString &name, const QString &text, QWidget *buddy,
                bool underlined = false)
{
    return dialogs::fieldCaption(parent, name, text, buddy, underlined);
}

QPushButton *command(QWidget *parent, const QString &name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    // With autoDefault off, no button becomes a dialog's default button just by taking focus.
    button->setAutoDefault(false);
    return button;
}

QPushButton *pictureCommand(QWidget *parent, const QString &name, QStyle::StandardPixmap picture,
                            const QString &tip)
{
    // These buttons carry no text, so the tip also serves as the accessible name.
    auto *button = command(parent, name, QString());
    button->setIcon(dialogs::navigationIcon(picture, parent));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    return button;
}

// Each '|'-separated part becomes one column, so a trailing '|' adds an empty column. The grid is
// cut back to the title row alone, fixed, with no fixed columns.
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

// buildHeader and buildStatusBand make their bands as children of the window without laying them
// out. The layout reaches them through lblHead[0] and lblMode's parents, so both builders must run
// before those addWidget calls.
void fmQV310Ui::setupUi(QWidget *window)
{
    window->setObjectName(QStringLiteral("fmQV310"));
    window->setWindowTitle(QStringLiteral("fmQV310"));
    window->setFont(platform::designFont(screenFace, 12));

    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildHeader(window);
    auto *body = new QWidget(window);
    body->setObjectName(QStringLiteral("workArea"));
    auto *bodyRow = new QHBoxLayout(body);
    tabPage = new QTabWidget(body);
    tabPage->setObjectName(QStringLiteral("tabPage"));
    // The data page is index 0 and the list page index 1.
    tabPage->addTab(buildDataPage(tabPage), QStringLiteral("資料視窗"));
    tabPage->addTab(buildListPage(tabPage), QStringLiteral("瀏覽視窗"));
    bodyRow->addWidget(tabPage, 1);
    // The command column is made under the window and is reparented into the body row by the
    // layout.
    bodyRow->addWidget(buildCommandColumn(window));
    buildStatusBand(window);

    layout->addWidget(lblHead[0]->parentWidget());
    layout->addWidget(body, 1);
    layout->addWidget(lblMode->parentWidget());
}

void fmQV310Ui::buildHeader(QWidget *window)
{
    auto *band = new QFrame(window);
    band->setObjectName(QStringLiteral("headerBand"));
    band->setFrameShape(QFrame::StyledPanel);
    // Colours by palette: a style sheet would cut the labels off the screen's font.
    QPalette colours = band->palette();
    // Header band colours, white text on a fixed background.
    colours.setColor(QPalette::Window, QColor(0x1f, 0x4e, 0x79));
    colours.setColor(QPalette::WindowText, Qt::white);
    band->setPalette(colours);
    band->setAutoFillBackground(true);
    auto *row = new QHBoxLayout(band);
    const QString texts[3] = {QStringLiteral("fmQV310"), QStringLiteral("票券發行作業"),
                              QStringLiteral("2000/00/00")};
    for (int i = 0; i < 3; ++i) {
        lblHead[i] = new QLabel(texts[i], band);
        lblHead[i]->setObjectName(QStringLiteral("lblHead_%1").arg(i));
    }
    // The middle label, the screen's title, gets its own larger face.
    lblHead[1]->setFont(platform::designFont(QStringLiteral("標楷體"), 20, true));
    row->addWidget(lblHead[0]);
    row->addStretch(1);
    row->addWidget(lblHead[1]);
    row->addStretch(1);
    row->addWidget(lblHead[2]);
}

QWidget *fmQV310Ui::buildCommandColumn(QWidget *window)
{
    auto *column = new QFrame(window);
    column->setObjectName(QStringLiteral("commandColumn"));
    auto *box = new QVBoxLayout(column);
    box->setContentsMargins(4, 0, 4, 0);
    cmdAddnew = command(column, QStringLiteral("cmdAddnew"), QStringLiteral("&A新增"));
    cmdQuery = command(column, QStringLiteral("cmdQuery"), QStringLiteral("&Q查詢"));
    cmdUpdate = command(column, QStringLiteral("cmdUpdate"), QStringLiteral("&U修正"));
    cmdDelete = command(column, QStringLiteral("cmdDelete"), QStringLiteral("&D刪除"));
    cmdPrint = command(column, QStringLiteral("cmdPrint"), QStringLiteral("&P列印"));
    cmdBrowse = command(column, QStringLiteral("cmdBrowse"), QStringLiteral("&B瀏覽"));
    // Browse starts disabled. fgList_DblClick and fgList_KeyPress act only while it is enabled.
    cmdBrowse->setEnabled(false);
    for (QPushButton *b : {cmdAddnew, cmdQuery, cmdUpdate, cmdDelete, cmdPrint, cmdBrowse}) {
        b->setMinimumHeight(40);
        box->addWidget(b);
    }

    auto *moves = new QGridLayout;
    // The four moves sit two by two: previous and next on top, first and last below.
    cmdPrevious = pictureCommand(column, QStringLiteral("cmdPrevious"), QStyle::SP_ArrowBack,
                                 QStringLiteral("上一筆"));
    cmdNext = pictureCommand(column, QStringLiteral("cmdNext"), QStyle::SP_ArrowForward,
                             QStringLiteral("下一筆"));
    cmdFirst = pictureCommand(column, QStringLiteral("cmdFirst"), QStyle::SP_MediaSkipBackward,
                              QStringLiteral("第一筆"));
    cmdLast = pictureCommand(column, QStringLiteral("cmdLast"), QStyle::SP_MediaSkipForward,
                             QStringLiteral("最後一筆"));
    moves->addWidget(cmdPrevious, 0, 0);
    moves->addWidget(cmdNext, 0, 1);
    moves->addWidget(cmdFirst, 1, 0);
    moves->addWidget(cmdLast, 1, 1);
    box->addLayout(moves);

    cmdExec = command(column, QStringLiteral("cmdExec"), QStringLiteral("&Y確認"));
    cmdCancel = command(column, QStringLiteral("cmdCancel"), QStringLiteral("&X取消"));
    // cmdLookup is also reached through Ctrl+F in connectLookupHandlers, under the same
    // visible-and-enabled test.
    cmdLookup = command(column, QStringLiteral("cmdLookup"), QStringLiteral("&F票號查詢"));
    for (QPushButton *b : {cmdExec, cmdCancel, cmdLookup}) {
        b->setMinimumHeight(40);
        box->addWidget(b);
    }
    box->addStretch(1);

    // These act without checking the field being left.
    for (QPushButton *b : {cmdAddnew, cmdQuery, cmdCancel, cmdLookup})
        platform::setCausesValidation(b, false);
    return column;
}

// The data page's fields, with the tags the field behaviours read.
void fmQV310Ui::createDataFields(QWidget *page)
{
    // Seven fields are tab stops: type, store, the two dates, the two ticket numbers, and remark.
    // The rest are shown values filled by DataDisp.
    txtCSNO = field(page, QStringLiteral("txtCSNO"), false);
    txtTKType = field(page, QStringLiteral("txtTKType"), true);
    txtTKDscp = field(page, QStringLiteral("txtTKDscp"), false);
    txtStoreID = field(page, QStringLiteral("txtStoreID"), true);
    txtTKDate = field(page, QStringLiteral("txtTKDate"), true);
    txtTKValidDate = field(page, QStringLiteral("txtTKValidDate"), true);
    txtTKNoB = field(page, QStringLiteral("txtTKNoB"), true);
    txtTKNoE = field(page, QStringLiteral("txtTKNoE"), true);
    txtRemark = field(page, QStringLiteral("txtRemark"), true);
    txtTKCount = field(page, QStringLiteral("txtTKCount"), false, Qt::AlignRight);
    txtSaleCount = field(page, QStringLiteral("txtSaleCount"), false, Qt::AlignRight);
    txtUseCount = field(page, QStringLiteral("txtUseCount"), false, Qt::AlignRight);
    txtStockCount = field(page, QStringLiteral("txtStockCount"), false, Qt::AlignRight);
    txtRNo = field(page, QStringLiteral("txtRNo"), false);
    // The price field and its caption are hidden, but the field keeps its width-free check in
    // commitFieldEntries and connectEntryHandlers.
    txtTKPrice = field(page, QStringLiteral("txtTKPrice"), false, Qt::AlignRight);
    txtRNo->setAccessibleName(QStringLiteral("序號"));
    txtRNo->hide();
    txtTKPrice->hide();

    // DB marks the two fields with picker lists, Date the two date fields, and N the price.
    txtTKType->setProperty("Tag", QStringLiteral("DB"));
    txtStoreID->setProperty("Tag", QStringLiteral("DB"));
    txtTKDate->setProperty("Tag", QStringLiteral("Date"));
    txtTKValidDate->setProperty("Tag", QStringLiteral("Date"));
    txtTKPrice->setProperty("Tag", QStringLiteral("N"));
}

// Captions and fields in rows, the four counts below them, in tab order.
QGridLayout *fmQV310Ui::layOutDataFields(QWidget *page)
{
    // Four columns: caption, field, caption, field. Wide fields span columns 1 to 3.
    auto *grid = new QGridLayout;
    grid->addWidget(caption(page, QStringLiteral("lblCSNO"), QStringLiteral("發行批次號"), txtCSNO),
                    0, 0);
    grid->addWidget(txtCSNO, 0, 1);
    grid->addWidget(
        caption(page, QStringLiteral("lblTKType"), QStringLiteral("票券類型"), txtTKType, true), 1,
        0);
    grid->addWidget(txtTKType, 1, 1);
    grid->addWidget(txtTKDscp, 1, 2, 1, 2);
    txtTKDscp->setAccessibleName(QStringLiteral("票券名稱"));
    grid->addWidget(
        caption(page, QStringLiteral("lblStoreID"), QStringLiteral("分店別"), txtStoreID, true), 2,
        0);
    grid->addWidget(txtStoreID, 2, 1);
    grid->addWidget(
        caption(page, QStringLiteral("lblTKDate"), QStringLiteral("發行日期"), txtTKDate, true), 3,
        0);
    grid->addWidget(txtTKDate, 3, 1);
    grid->addWidget(caption(page, QStringLiteral("lblTKValidDate"), QStringLiteral("有效日期"),
                            txtTKValidDate, true),
                    3, 2);
    grid->addWidget(txtTKValidDate, 3, 3);
    grid->addWidget(caption(page, QStringLiteral("lblTKNoB"), QStringLiteral("票券起號"), txtTKNoB),
                    4, 0);
    grid->addWidget(txtTKNoB, 4, 1);
    grid->addWidget(caption(page, QStringLiteral("lblTKNoE"), QStringLiteral("票券迄號"), txtTKNoE),
                    4, 2);
    grid->addWidget(txtTKNoE, 4, 3);
    grid->addWidget(caption(page, QStringLiteral("lblRemark"), QStringLiteral("備註"), txtRemark),
                    5, 0);
    grid->addWidget(txtRemark, 5, 1, 1, 3);
    // Made so the hidden price field still has a named caption, and hidden with it.
    auto *lblTKPrice =
        caption(page, QStringLiteral("lblTKPrice"), QStringLiteral("單價"), txtTKPrice);
    lblTKPrice->hide();

    auto *counts = new QHBoxLayout;
    // The captions are UTF-8 narrow strings, read with fromUtf8 below.
    const std::pair<const char *, QLineEdit *> countFields[] = {{"總張數", txtTKCount},
                                                                {"售出張數", txtSaleCount},
                                                                {"回收張數", txtUseCount},
                                                                {"庫存張數", txtStockCount}};
    for (const auto &[text, edit] : countFields) {
        // Caption names come from the field name without its txt prefix, so txtTKCount gets
        // lblTKCount.
        counts->addWidget(caption(page, QStringLiteral("lbl") + edit->objectName().mid(3),
                                  QString::fromUtf8(text), edit));
        counts->addWidget(edit);
    }
    grid->addLayout(counts, 6, 0, 1, 4);
    // Only the two field columns grow with the page.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    // Tab order of the fields; only the seven that are typed are tab stops.
    QWidget *order[] = {txtCSNO,        txtTKType,   txtTKDscp,    txtStoreID, txtTKDate,
                        txtTKValidDate, txtTKNoB,    txtTKNoE,     txtRemark,  txtTKCount,
                        txtSaleCount,   txtUseCount, txtStockCount};
    // Thirteen widgets give twelve setTabOrder pairs. The fields that are not tab stops still hold
    // their place in the chain.
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    return grid;
}

// The check box, the usage button and the F8 hint under the detail grid.
QHBoxLayout *fmQV310Ui::buildDetailStrip(QWidget *page)
{
    auto *below = new QHBoxLayout;
    // Its state is saved as Y or N under CheckQueryAll by fmQV310_CheckQueryAll_Click.
    CheckQueryAll = new QCheckBox(QStringLiteral("查詢所有票券"), page);
    CheckQueryAll->setObjectName(QStringLiteral("CheckQueryAll"));
    cmdDetail = command(page, QStringLiteral("cmdDetail"), QStringLiteral("檢視票券使用記錄"));
    auto *hint = new QLabel(QStringLiteral("按下[F8]鍵可以呼叫輔助視窗"), page);
    hint->setObjectName(QStringLiteral("lblHint"));
    // Coloured through the palette, as the header band is.
    QPalette blue = hint->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    hint->setPalette(blue);
    below->addWidget(CheckQueryAll);
    below->addWidget(cmdDetail);
    below->addStretch(1);
    below->addWidget(hint);
    return below;
}

QWidget *fmQV310Ui::buildDataPage(QWidget *tabs)
{
    auto *page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("dataPage"));
    createDataFields(page);
    QGridLayout *grid = layOutDataFields(page);

    tabItem = new QTabWidget(page);
    tabItem->setObjectName(QStringLiteral("tabItem"));
    // The item grid is tabItem's only tab, index 0, which tabItem_Switch gives focus to.
    fgItem = new FlexGrid(tabItem);
    fgItem->setObjectName(QStringLiteral("fgItem"));
    // The (&1) caption gives the tab an access key, which TabAccessKey reports even when the tab
    // is already shown.
    tabItem->addTab(fgItem, QStringLiteral("(&1)明細"));

    auto *box = new QVBoxLayout(page);
    box->addLayout(grid);
    box->addWidget(tabItem, 1);
    box->addLayout(buildDetailStrip(page));
    return page;
}

QWidget *fmQV310Ui::buildListPage(QWidget *tabs)
{
    auto *page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("listPage"));
    fgList = new FlexGrid(page);
    fgList->setObjectName(QStringLiteral("fgList"));

    auto *totals = new QHBoxLayout;
    // Totals for the whole queried list, written by ExecQuery and ShowLookupBatch; none is a tab
    // stop.
    txtTKCount2 = field(page, QStringLiteral("txtTKCount2"), false, Qt::AlignRight);
    txtSaleCount2 = field(page, QStringLiteral("txtSaleCount2"), false, Qt::AlignRight);
    txtUseCount2 = field(page, QStringLiteral("txtUseCount2"), false, Qt::AlignRight);
    txtStockCount2 = field(page, QStringLiteral("txtStockCount2"), false, Qt::AlignRight);
    const std::pair<const char *, QLineEdit *> totalFields[] = {{"總張數", txtTKCount2},
                                                                {"售出張數", txtSaleCount2},
                                                                {"回收張數", txtUseCount2},
                                                                {"庫存張數", txtStockCount2}};
    for (const auto &[text, edit] : totalFields) {
        totals->addWidget(caption(page, QStringLiteral("lbl") + edit->objectName().mid(3),
                                  QString::fromUtf8(text), edit));
        totals->addWidget(edit);
    }
    cmdPrint1 = command(page, QStringLiteral("cmdPrint1"), QStringLiteral("票卷庫存統計表"));
    // Both report buttons act without checking the field being left.
    platform::setCausesValidation(cmdPrint1, false);
    cmdPrint2 = command(page, QStringLiteral("cmdPrint2"), QStringLiteral("&O票券流通在外統計表"));
    platform::setCausesValidation(cmdPrint2, false);
    totals->addStretch(1);
    totals->addWidget(cmdPrint1);
    totals->addWidget(cmdPrint2);

    auto *box = new QVBoxLayout(page);
    box->addWidget(fgList, 1);
    box->addLayout(totals);
    return page;
}

void fmQV310Ui::buildStatusBand(QWidget *window)
{
    auto *band = new QFrame(window);
    band->setObjectName(QStringLiteral("statusBand"));
    band->setFrameShape(QFrame::StyledPanel);
    auto *row = new QHBoxLayout(band);
    lblMode = new QLabel(QStringLiteral("作業模式"), band);
    lblMode->setObjectName(QStringLiteral("lblMode"));
    lblMode->setMinimumWidth(120);
    // elaMsg is where the screen's messages and row position are shown.
    elaMsg = new MessageBar(band);
    elaMsg->setObjectName(QStringLiteral("elaMsg"));
    elaMsg->setMinimumWidth(450);
    lblStatus = new QLabel(QStringLiteral("連線狀態"), band);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    // Exit, like the other commands that skip validation, can be pressed while a field holds text
    // that would fail its check.
    cmdExit = command(band, QStringLiteral("cmdExit"), QStringLiteral("&Z結束"));
    platform::setCausesValidation(cmdExit, false);
    row->addWidget(lblMode);
    row->addWidget(elaMsg, 1);
    row->addWidget(lblStatus);
    row->addWidget(cmdExit);
}

// This must run after setupUi, which creates both grids.
void fmQV310Ui::setUpGrids()
{
    // The list has 13 titles. Their order gives the column numbers the list code uses, so sequence
    // is 0, issued count 9, and remark 10.
    setTitles(fgList, QStringLiteral("序號|批次號|分店別|票券類型|票券名稱|票券起號|票券迄號|"
                                     "發行日期|有效日期|發行張數|備註說明|建檔日期|修改日期"));
    // The hidden column 0 holds the sequence number that dropListRow and RefreshFGListRow match
    // on.
    fgList->setColHidden(0, true);
    fgList->setColAlignment(9, Qt::AlignRight | Qt::AlignVCenter);
    fgList->autoSizeAll();
    // The arrow keys move from a visible cell.
    fgList->setCol(1);

    // The item grid has 23 titles. Columns 0 and 1, the sequence and issue batch, are hidden.
    // Column 3, the ticket type, is refused by fgItem_BeforeEdit.
    setTitles(fgItem, QStringLiteral("序號|發行批次|售出批次|票券類型|票券名稱|") +
                          QStringLiteral("票券起號|票券迄號|售出日期|售出店別|") +
                          QStringLiteral("有效日期|張數|單價|金額|客戶|電話(日)|") +
                          QStringLiteral("電話(夜)|手機|郵編|地址-縣市|地址-門牌|") +
                          QStringLiteral("備註|建檔日期|修改日期"));
    fgItem->setColHidden(0, true);
    fgItem->setColHidden(1, true);
    // Columns 10 to 12 are the count, unit price, and amount.
    for (int col : {10, 11, 12})
        fgItem->setColAlignment(col, Qt::AlignRight | Qt::AlignVCenter);
    fgItem->autoSizeAll();
}
