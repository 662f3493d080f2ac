// frmPrint: Form_Load, ResetPage, AddFGLine, vsp_EndDoc (page stamps), the
// paging and printing buttons, the zoom toggle, cmdExit_Click, and the page
// view that paints the page shown.
#include "printwindow.h"

#include "base/appcontext.h"
#include "base/errlog.h"
#include "dialogs/dialogutil.h"
#include "document/reportdocument.h"
#include "flexgrid/flexgrid.h"
#include "platform/platform.h"

#include <QFile>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace printwindow {

// Paints the page shown, at the zoom of the document: the automatic mode
// fits the whole page into the area, a percentage is of the paper's size.
class PageView : public QWidget
{
public:
    PageView(ReportDocument *doc, QScrollArea *area) : QWidget(area), m_doc(doc), m_area(area)
    {
        setObjectName(QStringLiteral("vsp"));
        setAccessibleName(QStringLiteral("報表預覽"));
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void relayout()
    {
        const qreal pw = m_doc->pageWidth(), ph = m_doc->pageHeight();
        QSize size;
        if (m_doc->zoomMode() == ReportDocument::ZoomAutomatic) {
            const QSize room = m_area->viewport()->size() - QSize(16, 16);
            const qreal scale = qMin(room.width() / pw, room.height() / ph);
            size = QSize(qMax(1, int(pw * scale)), qMax(1, int(ph * scale)));
        } else {
            const qreal perTwip = logicalDpiX() / 1440.0 * m_doc->zoom() / 100.0;
            size = QSize(qMax(1, int(pw * perTwip)), qMax(1, int(ph * perTwip)));
        }
        resize(size);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (m_doc->pageCount() > 0)
            m_doc->renderPage(painter, m_doc->pageShown(), QRectF(rect()));
    }

private:
    ReportDocument *m_doc;
    QScrollArea *m_area;
};

} // namespace printwindow

using printwindow::PageView;

namespace {

const QString documentFace = QStringLiteral("標楷體");

QPushButton *button(QWidget *strip, const QString &name, const QString &text, double left,
                    double width)
{
    auto *b = new QPushButton(text, strip);
    b->setObjectName(name);
    b->setAutoDefault(false);
    dialogs::placeTwips(b, left, 90, width, 420);
    return b;
}

QPushButton *pictureButton(QWidget *strip, const QString &name, QStyle::StandardPixmap picture,
                           const QString &tip, double left)
{
    auto *b = button(strip, name, QString(), left, 510);
    b->setIcon(strip->style()->standardIcon(picture));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    return b;
}

// A picture's own size in twips: from its resolution when it has one.
QSizeF pictureTwips(const QImage &picture)
{
    const double dpmX = picture.dotsPerMeterX(), dpmY = picture.dotsPerMeterY();
    const double dpiX = dpmX > 0 ? dpmX * 0.0254 : 96, dpiY = dpmY > 0 ? dpmY * 0.0254 : 96;
    return {picture.width() * 1440.0 / dpiX, picture.height() * 1440.0 / dpiY};
}

ErrInfo failure(const QString &description)
{
    return ErrInfo{-1, description};
}

} // namespace

frmPrint::frmPrint(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrint"));
    // A fixed frame without minimise or maximise box, opened maximised.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowState(Qt::WindowMaximized);
    setAutoFillBackground(true);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(0, 0, 128));
    setPalette(dark);
    // Wider than the strip of the standard buttons by the PDF button beside
    // them, so it is not cut off where no window manager maximises us.
    dialogs::sizeTwips(this, 11445, 8460);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_vsFrame = new QFrame(this);
    m_vsFrame->setObjectName(QStringLiteral("vsFrame"));
    m_vsFrame->setFixedHeight(40);
    m_cmdSetupPrinter = button(m_vsFrame, QStringLiteral("cmdSetupPrinter"),
                               QStringLiteral("指定印表機"), 90, 1200);
    m_cmdFirst = pictureButton(m_vsFrame, QStringLiteral("cmdFirst"), QStyle::SP_MediaSkipBackward,
                               QStringLiteral("第一頁"), 1950);
    m_cmdPrevious = pictureButton(m_vsFrame, QStringLiteral("cmdPrevious"),
                                  QStyle::SP_MediaSeekBackward, QStringLiteral("上一頁"), 2520);
    m_cmdNext = pictureButton(m_vsFrame, QStringLiteral("cmdNext"), QStyle::SP_MediaSeekForward,
                              QStringLiteral("下一頁"), 3180);
    m_cmdLast = pictureButton(m_vsFrame, QStringLiteral("cmdLast"), QStyle::SP_MediaSkipForward,
                              QStringLiteral("最後一頁"), 3750);
    m_cmdSaveXLS =
        button(m_vsFrame, QStringLiteral("cmdSaveXLS"), QStringLiteral("存檔XLS"), 4440, 960);
    m_cmdSaveDoc =
        button(m_vsFrame, QStringLiteral("cmdSaveDoc"), QStringLiteral("存檔CSV"), 5460, 900);
    m_cmdPrintPage =
        button(m_vsFrame, QStringLiteral("cmdPrintPage"), QStringLiteral("列印本頁"), 6420, 1095);
    m_cmdPrint =
        button(m_vsFrame, QStringLiteral("cmdPrint"), QStringLiteral("&P 列印"), 7575, 1095);
    m_cmdExit = button(m_vsFrame, QStringLiteral("cmdExit"), QStringLiteral("離開"), 9150, 1095);
    // Lets a person without a printer keep or mail any report.
    m_cmdSavePDF =
        button(m_vsFrame, QStringLiteral("cmdSavePDF"), QStringLiteral("存檔PDF"), 10350, 960);
    m_cmdSaveXLS->hide();
    m_cmdSaveDoc->hide();
    layout->addWidget(m_vsFrame);
    m_vsFrame->installEventFilter(this);

    m_vsp = new ReportDocument(this);
    m_elaMin = new QScrollArea(this);
    m_elaMin->setObjectName(QStringLiteral("elaMin"));
    m_elaMin->setAlignment(Qt::AlignCenter);
    m_elaMin->setBackgroundRole(QPalette::Dark);
    m_page = new PageView(m_vsp, m_elaMin);
    m_elaMin->setWidget(m_page);
    m_elaMin->viewport()->installEventFilter(this);
    layout->addWidget(m_elaMin, 1);

    // A working store for the exports; never shown.
    m_fgList = new FlexGrid(this);
    m_fgList->setObjectName(QStringLiteral("fgList"));
    m_fgList->hide();
    m_fgList->setRedraw(false);

    connect(m_cmdFirst, &QPushButton::clicked, this, [this] { cmdFirst_Click(); });
    connect(m_cmdPrevious, &QPushButton::clicked, this, [this] { cmdPrevious_Click(); });
    connect(m_cmdNext, &QPushButton::clicked, this, [this] { cmdNext_Click(); });
    connect(m_cmdLast, &QPushButton::clicked, this, [this] { cmdLast_Click(); });
    connect(m_cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(m_cmdPrintPage, &QPushButton::clicked, this, [this] { cmdPrintPage_Click(); });
    connect(m_cmdSetupPrinter, &QPushButton::clicked, this, [this] { cmdSetupPrinter_Click(); });
    connect(m_cmdSaveDoc, &QPushButton::clicked, this, [this] { cmdSaveDoc_Click(); });
    connect(m_cmdSaveXLS, &QPushButton::clicked, this, [this] { cmdSaveXLS_Click(); });
    connect(m_cmdSavePDF, &QPushButton::clicked, this, [this] { cmdSavePDF_Click(); });
    connect(m_cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    connect(m_vsp, &ReportDocument::documentEnded, this, [this] { vsp_EndDoc(); });
    connect(m_vsp, &ReportDocument::pageShownChanged, this, [this] { pageChanged(); });
    connect(m_vsp, &ReportDocument::pagesChanged, this, [this] { pageChanged(); });
    connect(m_vsp, &ReportDocument::zoomChanged, this, [this] { m_page->relayout(); });

    Form_Load();
}

frmPrint::~frmPrint() = default;

QWidget *frmPrint::pageView() const
{
    return m_page;
}

void frmPrint::Form_Load()
{
    setWindowTitle(QStringLiteral("報表預覽畫面"));
    const QString logo = app().LogoFile;
    if (!logo.isEmpty() && QFile::exists(logo)) {
        QImage picture;
        if (picture.load(logo))
            m_imgLogo = picture;
    }
    applyDocumentSettings();
}

// The settings of a fresh window, which every ResetPage applies again.
void frmPrint::applyDocumentSettings()
{
    m_vsp->setPageShown(1);
    m_vsp->setTableSeparators(QStringLiteral("#;"));
    m_vsp->setTableBorder(ReportDocument::BorderAll);
    m_vsp->setMarginTop(1200);
    m_vsp->setMarginBottom(1000);
    m_vsp->setFontName(documentFace);
    m_vsp->setFontSize(10);
    m_vsp->setZoom(80);
    m_vsp->setZoomMode(ReportDocument::ZoomAutomatic);
}

void frmPrint::ResetPage(std::optional<int> pvFGCols)
{
    applyDocumentSettings();
    m_vsp->setFontBold(false);
    m_vsp->setTextAlign(Qt::AlignLeft);
    if (pvFGCols && *pvFGCols < 1) {
        WriteErrLogQuiet(QStringLiteral("frmPrint_ResetPage"),
                         failure(QStringLiteral("欄數不正確: %1").arg(*pvFGCols)));
        return;
    }
    m_fgList->setCellSeparator(m_vsp->tableSeparators().at(0));
    m_fgList->setFixedRows(0);
    m_fgList->setFixedCols(0);
    m_fgList->setRows(0);
    m_fgList->setCols(pvFGCols.value_or(100));
    m_cmdSaveDoc->setVisible(pvFGCols.has_value());
    m_cmdSaveXLS->setVisible(pvFGCols.has_value());
}

bool frmPrint::AddFGLine(const QString &pvLine)
{
    const QString separators = m_vsp->tableSeparators();
    if (separators.size() < 2) {
        WriteErrLog(QStringLiteral("frmPrint_AddFGLine"),
                    failure(QStringLiteral("表格分隔字元不正確")));
        return false;
    }
    m_fgList->setCellSeparator(separators.at(0));
    QString line = pvLine;
    if (!line.isEmpty() && line.back() == separators.at(1))
        line.chop(1);
    m_fgList->addItem(line);
    return true;
}

void frmPrint::vsp_EndDoc()
{
    const AppContext &c = app();
    const int pages = m_vsp->pageCount();
    // A machine with no locale set would print "13 Dec 2026" among the
    // Chinese; the reports then take Taiwan's short form.
    QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::Chinese, QLocale::Taiwan);
    const QString printed = QStringLiteral("列印時間: ") +
                            locale.toString(platform::current().now().date(), QLocale::ShortFormat);
    for (int page = 1; page <= pages; ++page) {
        if (!m_vsp->openPage(page)) {
            WriteErrLog(QStringLiteral("frmPrint_vsp_EndDoc"), failure(m_vsp->errorString()));
            break;
        }
        const qreal footerY = m_vsp->pageHeight() - m_vsp->marginBottom() + 150;
        m_vsp->setFontName(documentFace);
        m_vsp->setFontSize(12);
        m_vsp->setFontBold(false);
        m_vsp->setTextAlign(Qt::AlignHCenter);
        m_vsp->setCurrentY(400);
        m_vsp->text(c.CustName);

        m_vsp->setFontSize(15);
        m_vsp->setFontBold(true);
        m_vsp->setCurrentX(m_vsp->marginLeft());
        m_vsp->setCurrentY(700);
        m_vsp->text(fvHeader);

        m_vsp->setFontSize(8);
        m_vsp->setTextAlign(Qt::AlignRight);
        m_vsp->setCurrentY(m_vsp->marginTop() - 300);
        m_vsp->text(printed);

        m_vsp->setTextAlign(Qt::AlignLeft);
        m_vsp->setCurrentX(m_vsp->marginLeft());
        m_vsp->setCurrentY(footerY);
        m_vsp->text(QStringLiteral("程式編號:") + fvProgID);
        m_vsp->setTextAlign(Qt::AlignHCenter);
        m_vsp->setCurrentY(footerY);
        m_vsp->text(c.CustName);
        m_vsp->setTextAlign(Qt::AlignRight);
        m_vsp->setCurrentY(footerY);
        m_vsp->text(QStringLiteral("頁次:%1/%2").arg(page).arg(pages));

        if (!m_imgLogo.isNull())
            m_vsp->drawPicture(m_imgLogo, QRectF(QPointF(800, 500), pictureTwips(m_imgLogo)));
        m_vsp->closePage();
    }
    m_vsp->setTextAlign(Qt::AlignLeft);
    pageChanged();
}

void frmPrint::showPage(int page)
{
    m_vsp->setPageShown(page);
    pageChanged();
}

// A screen reader reads the page shown as text, top to bottom.
void frmPrint::pageChanged()
{
    const int pages = m_vsp->pageCount();
    m_page->setAccessibleDescription(pages > 0 ? m_vsp->pageText(m_vsp->pageShown()) : QString());
    m_page->update();
}

void frmPrint::cmdFirst_Click()
{
    showPage(1);
}

void frmPrint::cmdPrevious_Click()
{
    if (m_vsp->pageShown() <= 1)
        return;
    showPage(m_vsp->pageShown() - 1);
}

void frmPrint::cmdNext_Click()
{
    if (m_vsp->pageShown() >= m_vsp->pageCount())
        return;
    showPage(m_vsp->pageShown() + 1);
}

void frmPrint::cmdLast_Click()
{
    showPage(qMax(1, m_vsp->pageCount()));
}

void frmPrint::cmdPrint_Click()
{
    m_cmdPrint->setEnabled(false);
    platform::current().setMousePointer(platform::MousePointer::Hourglass);
    QString error;
    const bool ok = platform::current().printDocument(*m_vsp, 1, -1, &error);
    // The button and the pointer come back on the failing path too.
    m_cmdPrint->setEnabled(true);
    platform::current().setMousePointer(platform::MousePointer::Default);
    // A cancelled print dialog gives no error text and no message.
    if (!ok && !error.isEmpty())
        WriteErrLogResult(QStringLiteral("cmdPrint_Click"), failure(error));
}

void frmPrint::cmdPrintPage_Click()
{
    QString error;
    const int page = m_vsp->pageShown();
    if (!platform::current().printDocument(*m_vsp, page, page, &error) && !error.isEmpty())
        WriteErrLog(QStringLiteral("cmdPrintPage_Click"), failure(error));
}

void frmPrint::cmdSetupPrinter_Click()
{
    if (m_vsp->pageCount() == 0)
        return;
    if (!platform::current().printerSetup())
        return;
    QString error;
    if (!platform::current().printDocument(*m_vsp, 1, -1, &error) && !error.isEmpty())
        WriteErrLog(QStringLiteral("cmdSetupPrinter_Click"), failure(error));
}

void frmPrint::cmdExit_Click()
{
    done(QDialog::Rejected);
    if (m_disposable)
        deleteLater();
}

void frmPrint::reject()
{
    cmdExit_Click();
}

void frmPrint::toggleZoom()
{
    m_vsp->setZoomMode(m_vsp->zoomMode() == ReportDocument::ZoomAutomatic
                           ? ReportDocument::ZoomPercentage
                           : ReportDocument::ZoomAutomatic);
    m_vsp->setZoom(80);
}

bool frmPrint::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_vsFrame && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        toggleZoom();
    else if (m_elaMin && watched == m_elaMin->viewport() && event->type() == QEvent::Resize)
        m_page->relayout();
    return QDialog::eventFilter(watched, event);
}
