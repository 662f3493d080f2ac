// frmPrint: Form_Load, ResetPage, AddFGLine, vsp_EndDoc (page stamps), the
// paging and printing buttons, the zoom toggle, cmdExit_Click.
#include "printwindow.h"

#include "base/appcontext.h"
#include "base/errlog.h"
#include "document/reportdocument.h"
#include "fields/hourglass.h"
#include "platform/platform.h"

#include <QFile>
#include <QFrame>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>

namespace {

// Used for the document body and again for every stamp vsp_EndDoc writes.
const QString documentFace = QStringLiteral("標楷體");

// A picture's own size in twips: from its resolution when it has one.
QSizeF pictureTwips(const QImage &picture)
{
    const double dpmX = picture.dotsPerMeterX(), dpmY = picture.dotsPerMeterY();
    // Dots per metre times 0.0254 gives dots per inch, and a picture with no resolution is taken
    // as 96. At 3780 dots per metre (about 96 dpi) a picture 192 pixels wide is 192 * 1440 /
    // 96.012, about 2880 twips.
    const double dpiX = dpmX > 0 ? dpmX * 0.0254 : 96, dpiY = dpmY > 0 ? dpmY * 0.0254 : 96;
    return {picture.width() * 1440.0 / dpiX, picture.height() * 1440.0 / dpiY};
}

ErrInfo failure(const QString &description)
{
    // Every error this window logs carries the code -1 with its description.
    return ErrInfo{-1, description};
}

} // namespace

frmPrint::frmPrint(QWidget *parent) : DesignedDialog(frmPrintUi::design(), parent)
{
    ui.setupUi(this);
    // Left clicks on the button strip toggle the zoom, and resizes of the scroll area's viewport
    // lay the page out again; both are handled in eventFilter.
    ui.vsFrame->installEventFilter(this);
    ui.elaMin->viewport()->installEventFilter(this);

    connect(ui.cmdFirst, &QPushButton::clicked, this, [this] { cmdFirst_Click(); });
    connect(ui.cmdPrevious, &QPushButton::clicked, this, [this] { cmdPrevious_Click(); });
    connect(ui.cmdNext, &QPushButton::clicked, this, [this] { cmdNext_Click(); });
    connect(ui.cmdLast, &QPushButton::clicked, this, [this] { cmdLast_Click(); });
    connect(ui.cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(ui.cmdPrintPage, &QPushButton::clicked, this, [this] { cmdPrintPage_Click(); });
    connect(ui.cmdSetupPrinter, &QPushButton::clicked, this, [this] { cmdSetupPrinter_Click(); });
    connect(ui.cmdSaveDoc, &QPushButton::clicked, this, [this] { cmdSaveDoc_Click(); });
    connect(ui.cmdSaveXLS, &QPushButton::clicked, this, [this] { cmdSaveXLS_Click(); });
    connect(ui.cmdSavePDF, &QPushButton::clicked, this, [this] { cmdSavePDF_Click(); });
    connect(ui.cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    // Ending the document is what stamps the header and footer on its pages.
    connect(ui.vsp, &ReportDocument::documentEnded, this, [this] { vsp_EndDoc(); });
    connect(ui.vsp, &ReportDocument::pageShownChanged, this, [this] { pageChanged(); });
    // While a report is written its pages come one by one; the page shown
    // is read again when the document ends.
    connect(ui.vsp, &ReportDocument::pagesChanged, this, [this] {
        if (!ui.vsp->isOpen())
            pageChanged();
    });
    // Any zoom change resizes the page view to the new scale.
    connect(ui.vsp, &ReportDocument::zoomChanged, this, [this] { ui.page->relayout(); });

    // Runs after the controls and connections exist, so the settings it applies act on a built
    // window.
    Form_Load();
}

frmPrint::~frmPrint() = default;

QWidget *frmPrint::pageView() const
{
    return ui.page;
}

void frmPrint::Form_Load()
{
    const QString logo = app().LogoFile;
    // A missing or unreadable logo file leaves m_imgLogo null, and the stamps then draw no logo.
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
    ui.vsp->setPageShown(1);
    // The first character splits cells and the second ends a line, as AddFGLine reads them.
    ui.vsp->setTableSeparators(QStringLiteral("#;"));
    ui.vsp->setTableBorder(ReportDocument::BorderAll);
    // The stamps are placed from these margins: the print date at 1200 - 300 = 900, and the footer
    // 150 below the bottom margin.
    ui.vsp->setMarginTop(1200);
    ui.vsp->setMarginBottom(1000);
    ui.vsp->setFontName(documentFace);
    ui.vsp->setFontSize(10);
    // Automatic zoom fits the page to the window; toggleZoom switches to a fixed 80 percent.
    ui.vsp->setZoom(80);
    ui.vsp->setZoomMode(ReportDocument::ZoomAutomatic);
}

void frmPrint::ResetPage(std::optional<int> pvFGCols)
{
    applyDocumentSettings();
    // applyDocumentSettings sets neither of these, and vsp_EndDoc leaves the font bold after
    // stamping.
    ui.vsp->setFontBold(false);
    ui.vsp->setTextAlign(Qt::AlignLeft);
    // A column count below one is logged without a message box, and the export rows and buttons
    // stay as they were.
    if (pvFGCols && *pvFGCols < 1) {
        WriteErrLogQuiet(QStringLiteral("frmPrint_ResetPage"),
                         failure(QStringLiteral("欄數不正確: %1").arg(*pvFGCols)));
        return;
    }
    // With no column count the rows are kept at 100 columns, but the CSV and XLS buttons are
    // hidden.
    m_exportLines.reset(pvFGCols.value_or(100));
    ui.cmdSaveDoc->setVisible(pvFGCols.has_value());
    ui.cmdSaveXLS->setVisible(pvFGCols.has_value());
}

bool frmPrint::AddFGLine(const QString &pvLine)
{
    const QString separators = ui.vsp->tableSeparators();
    // Both separator characters are needed: the first splits cells, the second ends the line.
    if (separators.size() < 2) {
        WriteErrLog(QStringLiteral("frmPrint_AddFGLine"),
                    failure(QStringLiteral("表格分隔字元不正確")));
        return false;
    }
    QString line = pvLine;
    // Only one trailing line-end character is removed. With "#;", the line "A#B#C;" becomes the
    // cells A, B and C.
    if (!line.isEmpty() && line.back() == separators.at(1))
        line.chop(1);
    // Cells past the column count are left out.
    QStringList cells = line.split(separators.at(0));
    if (cells.size() > m_exportLines.columns())
        cells.resize(m_exportLines.columns());
    m_exportLines.append(cells);
    return true;
}

void frmPrint::vsp_EndDoc()
{
    const AppContext &c = app();
    // The page total is read once, before stamping, and each footer shows it.
    const int pages = ui.vsp->pageCount();
    // A machine with no locale set would print "13 Dec 2026" among the
    // Chinese; the reports then take Taiwan's short form.
    QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::Chinese, QLocale::Taiwan);
    // verbatim
    const QString printed = QStringLiteral("列印時間: ") +
                            locale.toString(platform::current().now().date(), QLocale::ShortFormat);
    // Each page is opened, stamped and closed in turn; a page that fails to open is logged and
    // stops the stamping of the rest.
    for (int page = 1; page <= pages; ++page) {
        if (!ui.vsp->openPage(page)) {
            WriteErrLog(QStringLiteral("frmPrint_vsp_EndDoc"), failure(ui.vsp->errorString()));
            break;
        }
        // With a page height of 16000 and the bottom margin 1000, the footer line sits at 16000 -
        // 1000 + 150 = 15150.
        const qreal footerY = ui.vsp->pageHeight() - ui.vsp->marginBottom() + 150;
        ui.vsp->setFontName(documentFace);
        ui.vsp->setFontSize(12);
        ui.vsp->setFontBold(false);
        ui.vsp->setTextAlign(Qt::AlignHCenter);
        // The customer name at 400, then the report title at 700 in bold 15 point.
        ui.vsp->setCurrentY(400);
        ui.vsp->text(c.CustName);

        ui.vsp->setFontSize(15);
        ui.vsp->setFontBold(true);
        ui.vsp->setCurrentX(ui.vsp->marginLeft());
        ui.vsp->setCurrentY(700);
        ui.vsp->text(fvHeader);

        ui.vsp->setFontSize(8);
        ui.vsp->setTextAlign(Qt::AlignRight);
        // The print date, right aligned, sits 300 above the top margin and stays bold from the
        // title.
        ui.vsp->setCurrentY(ui.vsp->marginTop() - 300);
        ui.vsp->text(printed);

        ui.vsp->setTextAlign(Qt::AlignLeft);
        ui.vsp->setCurrentX(ui.vsp->marginLeft());
        // currentY is set before each of the three footer texts so they share one line: program
        // code left, customer centre, page count right, such as "頁次:3/12".
        ui.vsp->setCurrentY(footerY);
        ui.vsp->text(QStringLiteral("程式編號:") + fvProgID); // verbatim
        ui.vsp->setTextAlign(Qt::AlignHCenter);
        ui.vsp->setCurrentY(footerY);
        ui.vsp->text(c.CustName);
        ui.vsp->setTextAlign(Qt::AlignRight);
        ui.vsp->setCurrentY(footerY);
        ui.vsp->text(QStringLiteral("頁次:%1/%2").arg(page).arg(pages)); // verbatim

        if (!m_imgLogo.isNull())
            ui.vsp->drawPicture(m_imgLogo, QRectF(QPointF(800, 500), pictureTwips(m_imgLogo)));
        ui.vsp->closePage();
    }
    // Only the alignment is put back here; the font stays as the last stamp left it.
    ui.vsp->setTextAlign(Qt::AlignLeft);
    // Refreshes the accessible text of the page shown, which now includes the stamps.
    pageChanged();
}

void frmPrint::showPage(int page)
{
    ui.vsp->setPageShown(page);
    pageChanged();
}

// A screen reader reads the page shown as text, top to bottom.
void frmPrint::pageChanged()
{
    const int pages = ui.vsp->pageCount();
    // An empty document gives an empty description instead of asking for a page that does not
    // exist.
    ui.page->setAccessibleDescription(pages > 0 ? ui.vsp->pageText(ui.vsp->pageShown())
                                                : QString());
    ui.page->update();
}

void frmPrint::cmdFirst_Click()
{
    showPage(1);
}

void frmPrint::cmdPrevious_Click()
{
    // Already on the first page, or before it, the click does nothing.
    if (ui.vsp->pageShown() <= 1)
        return;
    showPage(ui.vsp->pageShown() - 1);
}

void frmPrint::cmdNext_Click()
{
    // On the last page, or with no pages at all, the click does nothing.
    if (ui.vsp->pageShown() >= ui.vsp->pageCount())
        return;
    showPage(ui.vsp->pageShown() + 1);
}

void frmPrint::cmdLast_Click()
{
    // qMax keeps the target at page 1 when the document has no pages.
    showPage(qMax(1, ui.vsp->pageCount()));
}

void frmPrint::cmdPrint_Click()
{
    // The button is disabled during printing, so a second click cannot start another print.
    ui.cmdPrint->setEnabled(false);
    Hourglass busy;
    QString error;
    // Pages 1 and -1, where cmdPrintPage passes the shown page twice.
    const bool ok = platform::current().printDocument(*ui.vsp, 1, -1, &error);
    // The button and the pointer come back on the failing path too.
    ui.cmdPrint->setEnabled(true);
    busy.restore();
    // A cancelled print dialog gives no error text and no message.
    if (!ok && !error.isEmpty())
        WriteErrLogResult(QStringLiteral("cmdPrint_Click"), failure(error));
}

void frmPrint::cmdPrintPage_Click()
{
    QString error;
    const int page = ui.vsp->pageShown();
    // Prints only the page shown, with no busy pointer and no disabling of the button.
    if (!platform::current().printDocument(*ui.vsp, page, page, &error) && !error.isEmpty())
        WriteErrLog(QStringLiteral("cmdPrintPage_Click"), failure(error));
}

void frmPrint::cmdSetupPrinter_Click()
{
    // With no pages, neither the setup dialog nor printing happens.
    if (ui.vsp->pageCount() == 0)
        return;
    // A cancelled setup prints nothing; an accepted one prints the whole document at once.
    if (!platform::current().printerSetup())
        return;
    QString error;
    if (!platform::current().printDocument(*ui.vsp, 1, -1, &error) && !error.isEmpty())
        WriteErrLog(QStringLiteral("cmdSetupPrinter_Click"), failure(error));
}

void frmPrint::cmdExit_Click()
{
    // The window is always hidden; only a disposable window is also deleted, after control returns
    // to the event loop.
    done(QDialog::Rejected);
    if (m_disposable)
        deleteLater();
}

void frmPrint::reject()
{
    // Escape and the close box go the same way as the exit button, so a disposable window is freed
    // in every case.
    cmdExit_Click();
}

void frmPrint::toggleZoom()
{
    // Each toggle also resets the zoom to 80, so percentage mode always starts at 80.
    ui.vsp->setZoomMode(ui.vsp->zoomMode() == ReportDocument::ZoomAutomatic
                            ? ReportDocument::ZoomPercentage
                            : ReportDocument::ZoomAutomatic);
    ui.vsp->setZoom(80);
}

bool frmPrint::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release on the strip itself counts; releases on its buttons go to the
    // buttons, not to vsFrame.
    if (watched == ui.vsFrame && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        toggleZoom();
    else if (ui.elaMin && watched == ui.elaMin->viewport() && event->type() == QEvent::Resize)
        ui.page->relayout();
    // The event is never consumed here, so the watched widgets still handle it as usual.
    return QDialog::eventFilter(watched, event);
}
