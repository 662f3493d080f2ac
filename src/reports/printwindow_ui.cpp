// frmPrintUi (design, places, setupUi), printwindow::PageView: the report preview window's
// design, controls and places, and the view that paints the page shown.
#include "printwindow_ui.h"

#include "dialogs/navigationicons.h"
#include "document/reportdocument.h"

#include <QFrame>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>

namespace printwindow {

PageView::PageView(ReportDocument *doc, QScrollArea *area) : QWidget(area), m_doc(doc), m_area(area)
{
    // Shares the object name "vsp" with the document member it shows.
    setObjectName(QStringLiteral("vsp"));
    setAccessibleName(QStringLiteral("報表預覽"));
    // StrongFocus lets Tab and clicks focus the view, where a screen reader reads the page text
    // that pageChanged sets as its description.
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills its whole rectangle with white, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PageView::relayout()
{
    // In automatic mode the page is scaled to fit the viewport; in percentage mode it is sized
    // from the screen resolution and the zoom.
    const qreal pw = m_doc->pageWidth(), ph = m_doc->pageHeight();
    QSize size;
    if (m_doc->zoomMode() == ReportDocument::ZoomAutomatic) {
        // A 16 pixel margin is kept on both axes.
        const QSize room = m_area->viewport()->size() - QSize(16, 16);
        // The smaller ratio keeps the whole page in view. For a 12000 by 16000 page in a room of
        // 800 by 1000, min(0.0667, 0.0625) = 0.0625 gives 750 by 1000 pixels.
        const qreal scale = qMin(room.width() / pw, room.height() / ph);
        size = QSize(qMax(1, int(pw * scale)), qMax(1, int(ph * scale)));
    } else {
        // Pixels per twip: at 96 dpi and zoom 80, 96 / 1440 * 0.8 = 0.0533, so a 12000-twip width
        // is 640 pixels.
        const qreal perTwip = logicalDpiX() / 1440.0 * m_doc->zoom() / 100.0;
        size = QSize(qMax(1, int(pw * perTwip)), qMax(1, int(ph * perTwip)));
    }
    // Each side is at least one pixel; the scroll area centres the view or scrolls it when larger.
    resize(size);
    update();
}

void PageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // With no pages only the white background is painted.
    if (m_doc->pageCount() > 0)
        m_doc->renderPage(painter, m_doc->pageShown(), QRectF(rect()));
}

} // namespace printwindow

namespace {

QPushButton *button(QWidget *strip, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, strip);
    b->setObjectName(name);
    // Autodefault is off, so focusing a toolbar button does not make Enter press it.
    b->setAutoDefault(false);
    return b;
}

QPushButton *pictureButton(QWidget *strip, const QString &name, QStyle::StandardPixmap picture,
                           const QString &tip)
{
    // The button has no text, so its tip is also its accessible name.
    auto *b = button(strip, name, QString());
    b->setIcon(dialogs::navigationIcon(picture, strip));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    return b;
}

} // namespace

dialogs::WindowDesign frmPrintUi::design()
{
    // Wider than the strip of the standard buttons by the PDF button beside
    // them, so it is not cut off where no window manager maximises us.
    return {.objectName = QStringLiteral("frmPrint"),
            .caption = QStringLiteral("報表預覽畫面"),
            .width = 11445,
            .height = 8460,
            .flags = dialogs::fixedFrameWithCloseBox,
            .modal = false};
}

std::span<const dialogs::Placement> frmPrintUi::places()
{
    // The strip is 600 high and the scroll area fills the rest, 8460 - 600 = 7860. The last button
    // ends at 10350 + 960 = 11310, inside the 11445 width.
    static constexpr double width = 11445, stripHeight = 600, height = 8460;
    static constexpr dialogs::Placement table[] = {
        {"vsFrame", 0, 0, width, stripHeight},
        {"elaMin", 0, stripHeight, width, height - stripHeight},
        {"cmdSetupPrinter", 90, 90, 1200, 420},
        {"cmdFirst", 1950, 90, 510, 420},
        {"cmdPrevious", 2520, 90, 510, 420},
        {"cmdNext", 3180, 90, 510, 420},
        {"cmdLast", 3750, 90, 510, 420},
        {"cmdSaveXLS", 4440, 90, 960, 420},
        {"cmdSaveDoc", 5460, 90, 900, 420},
        {"cmdPrintPage", 6420, 90, 1095, 420},
        {"cmdPrint", 7575, 90, 1095, 420},
        {"cmdExit", 9150, 90, 1095, 420},
        {"cmdSavePDF", 10350, 90, 960, 420},
    };
    return table;
}

void frmPrintUi::setupUi(QDialog *window)
{
    // A fixed frame without minimise or maximise box, opened maximised, on dark blue.
    window->setWindowState(Qt::WindowMaximized);
    // Autofill makes the window paint its dark blue palette colour behind the controls.
    window->setAutoFillBackground(true);
    QPalette dark = window->palette();
    dark.setColor(QPalette::Window, QColor(0, 0, 128));
    window->setPalette(dark);

    vsFrame = new QFrame(window);
    vsFrame->setObjectName(QStringLiteral("vsFrame"));
    cmdSetupPrinter =
        button(vsFrame, QStringLiteral("cmdSetupPrinter"), QStringLiteral("指定印表機"));
    cmdFirst = pictureButton(vsFrame, QStringLiteral("cmdFirst"), QStyle::SP_MediaSkipBackward,
                             QStringLiteral("第一頁"));
    cmdPrevious = pictureButton(vsFrame, QStringLiteral("cmdPrevious"),
                                QStyle::SP_MediaSeekBackward, QStringLiteral("上一頁"));
    cmdNext = pictureButton(vsFrame, QStringLiteral("cmdNext"), QStyle::SP_MediaSeekForward,
                            QStringLiteral("下一頁"));
    cmdLast = pictureButton(vsFrame, QStringLiteral("cmdLast"), QStyle::SP_MediaSkipForward,
                            QStringLiteral("最後一頁"));
    cmdSaveXLS = button(vsFrame, QStringLiteral("cmdSaveXLS"), QStringLiteral("存檔XLS"));
    cmdSaveDoc = button(vsFrame, QStringLiteral("cmdSaveDoc"), QStringLiteral("存檔CSV"));
    cmdPrintPage = button(vsFrame, QStringLiteral("cmdPrintPage"), QStringLiteral("列印本頁"));
    cmdPrint = button(vsFrame, QStringLiteral("cmdPrint"), QStringLiteral("&P 列印"));
    cmdExit = button(vsFrame, QStringLiteral("cmdExit"), QStringLiteral("離開"));
    // Lets a person without a printer keep or mail any report.
    cmdSavePDF = button(vsFrame, QStringLiteral("cmdSavePDF"), QStringLiteral("存檔PDF"));
    // Shown once a report gives the export grid its columns.
    cmdSaveXLS->hide();
    // ResetPage shows both buttons only when it is given a column count.
    cmdSaveDoc->hide();

    // The document is created before the page view, which keeps a pointer to it for layout and
    // painting.
    vsp = new ReportDocument(window);
    elaMin = new QScrollArea(window);
    elaMin->setObjectName(QStringLiteral("elaMin"));
    elaMin->setAlignment(Qt::AlignCenter);
    elaMin->setBackgroundRole(QPalette::Dark);
    // The view is a child of the scroll area, and setWidget then makes it the area's scrolled
    // content.
    page = new printwindow::PageView(vsp, elaMin);
    elaMin->setWidget(page);
    // Placement comes last, once every control the table names exists.
    dialogs::placeControls(window, places());
}
