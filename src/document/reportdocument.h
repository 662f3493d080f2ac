#pragma once

// ReportDocument: our stand-in for the suite's print-preview control. A paged
// document in twips, kept as drawing items per page, so one document paints
// the same on the screen, on a printer and into a PDF, and reads out as text.

#include "document/pagestore.h"
#include "platform/platform.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>

class QAbstractItemModel;
class QPagedPaintDevice;
class QPainter;

class ReportDocument : public QObject, public platform::PagedDocument
{
    Q_OBJECT

public:
    // The control's numbering: 3 is the automatic mode the preview opens in.
    enum ZoomMode { ZoomPercentage = 0, ZoomPageWidth = 1, ZoomTwoPages = 2, ZoomAutomatic = 3 };
    // Table rules as the control numbers them; 0 none, 7 every cell ruled,
    // anything else a box around each row.
    enum TableBorder { BorderNone = 0, BorderAll = 7 };

    struct GridColumn
    {
        int column = 0;  // model column
        qreal width = 0; // twips
    };

    explicit ReportDocument(QObject *parent = nullptr);
    ~ReportDocument() override;

    // Paper, orientation and margins (twips).
    QPageSize paperSize() const { return m_paper; }
    void setPaperSize(const QPageSize &paper) { m_paper = paper; }
    QPageLayout::Orientation orientation() const { return m_orientation; }
    void setOrientation(QPageLayout::Orientation orientation) { m_orientation = orientation; }
    qreal pageWidth() const;
    qreal pageHeight() const;
    qreal marginLeft() const { return m_marginLeft; }
    qreal marginRight() const { return m_marginRight; }
    qreal marginTop() const { return m_marginTop; }
    qreal marginBottom() const { return m_marginBottom; }
    void setMarginLeft(qreal twips) { m_marginLeft = twips; }
    void setMarginRight(qreal twips) { m_marginRight = twips; }
    void setMarginTop(qreal twips) { m_marginTop = twips; }
    void setMarginBottom(qreal twips) { m_marginBottom = twips; }

    // The document. Ending it emits documentEnded once, while the pages can
    // still be re-opened for stamps.
    void startDoc();
    void endDoc();
    bool isOpen() const { return m_open; }
    void newPage();
    int pageCount() const override { return int(m_pages.size()); }

    // What a preview shows: the page, the zoom and its mode.
    int pageShown() const { return m_pageShown; }
    void setPageShown(int page);
    int zoom() const { return m_zoom; }
    void setZoom(int percent);
    ZoomMode zoomMode() const { return m_zoomMode; }
    void setZoomMode(ZoomMode mode);

    // Text: font, alignment between the margins, position and output.
    QString fontName() const { return m_fontName; }
    void setFontName(const QString &name) { m_fontName = name; }
    qreal fontSize() const { return m_fontSize; }
    void setFontSize(qreal points) { m_fontSize = points; }
    bool fontBold() const { return m_fontBold; }
    void setFontBold(bool bold) { m_fontBold = bold; }
    Qt::Alignment textAlign() const { return m_textAlign; }
    void setTextAlign(Qt::Alignment align) { m_textAlign = align; }
    qreal currentX() const { return m_x; }
    qreal currentY() const { return m_y; }
    void setCurrentX(qreal twips) { m_x = twips; }
    void setCurrentY(qreal twips) { m_y = twips; }
    // One line at the current position (left: at x, centre and right:
    // between the margins); x moves past a left-aligned text.
    void text(const QString &text);
    // Wrapped between the margins from the current position down, onto new
    // pages when needed; the position ends below it at the left margin.
    void paragraph(const QString &text);
    // The font a document font name stands for: a Latin face first (PDF
    // readers keep digits after letters), then the Chinese face of the name.
    static QFont fontFor(const QString &name, qreal points, bool bold);

    // Tables: format "w|<w|^w|>w;" (twips, alignment marks), header and body
    // rows in the table separators. Appending continues the last table; a
    // table that runs onto a new page repeats its header rows there, and a
    // row taller than a page goes on there with its remaining lines.
    QString tableSeparators() const { return m_tableSeparators; }
    void setTableSeparators(const QString &separators);
    int tableBorder() const { return m_tableBorder; }
    void setTableBorder(int border) { m_tableBorder = border; }
    bool addTable(const QString &format, const QString &header, const QString &body,
                  const QColor &headerShade = QColor(), const QColor &bodyShade = QColor(),
                  bool append = false);
    // The same with the body rows given as cells, taken as they are, for a
    // report that has them at hand.
    bool addTableRows(const QString &format, const QString &header, const QList<QStringList> &rows,
                      const QColor &headerShade = QColor(), const QColor &bodyShade = QColor(),
                      bool append = false);
    // A grid as it looks on the screen: header row, cell texts, alignments
    // and colours; columns in the order given, scaled down to the page width.
    void renderGrid(const QAbstractItemModel &model, const QList<GridColumn> &columns);

    void drawPicture(const QImage &picture, const QRectF &twips);

    // Drawing on a finished page (page numbers from 1), then back.
    bool openPage(int page);
    void closePage();

    // Drawn at the top of every page started after it is set.
    QString pageHeader() const { return m_pageHeader; }
    void setPageHeader(const QString &leftCentreRight) { m_pageHeader = leftCentreRight; }
    qreal headerFontSize() const { return m_headerFontSize; }
    void setHeaderFontSize(qreal points) { m_headerFontSize = points; }

    // Output. A page into a rectangle of any painter; pages on a paged
    // device (PDF writer, printer), placed from the paper's corner whatever
    // the device's margins; a PDF file; a page's texts in reading order, top
    // to bottom and left to right.
    void renderPage(QPainter &painter, int page, const QRectF &target) const;
    bool print(QPagedPaintDevice &device, int from = 1, int to = -1) const override;
    bool writePdf(const QString &fileName, QString *error = nullptr) const;
    QString pageText(int page) const;

    QString errorString() const override { return m_error; }

    // Finished pages past this many bytes of drawing go to a temporary file.
    void setPageMemoryLimit(qint64 bytes) { m_store.setMemoryLimit(bytes); }
    bool pagesOnDisk() const { return m_store.onDisk(); }

signals:
    void documentEnded();
    void pagesChanged(int count);
    void pageShownChanged(int page);
    void zoomChanged();

private:
    struct TableColumn
    {
        qreal width = 0;
        Qt::Alignment align = Qt::AlignLeft;
    };
    // What the rows of one table share; a grid's row gives its cell colours.
    struct RowStyle
    {
        QList<TableColumn> columns;
        QList<QColor> cellShades;
        QList<QColor> cellColors;
    };
    struct Item
    {
        // A table row is kept as its texts and drawn as its cells when the
        // page is painted or read: a report of thousands of pages would
        // otherwise hold a fill, a frame and a text for every cell.
        enum Kind { Text, Fill, Frame, Picture, Row };
        Kind kind = Text;
        QRectF rect;  // twips from the page's top-left corner; a row's left, top and height
        QString text; // a row's cells joined by separator
        QFont font;
        int flags = 0; // a row's border
        QColor color;  // a row's shade
        QChar separator;
        QImage picture;
        std::shared_ptr<const RowStyle> style;
    };
    // A finished page is kept as records in the page store: its drawing,
    // then what was stamped on it later.
    struct Page
    {
        QList<PageStore::Record> records;
    };
    struct Table
    {
        QList<TableColumn> columns;
        QList<QStringList> header;
        QColor headerShade;
        QFont font;
        int border = BorderAll;
        bool rowOnPage = false; // a body row stands on the current page
        qreal top = 0;          // below the header rows repeated on a new page
    };

    // The items being drawn: the last page's, or those stamped on an earlier one.
    QList<Item> &target();
    QFont currentFont() const { return fontFor(m_fontName, m_fontSize, m_fontBold); }
    void addText(const QRectF &rect, const QString &text, const QFont &font, int flags,
                 const QColor &color = Qt::black);
    void addFill(const QRectF &rect, const QColor &color);
    void addFrame(const QRectF &rect);
    void drawPageHeader();
    QRectF lineRect(const QString &text, const QFont &font, Qt::Alignment align, qreal y) const;
    qreal bottomLimit() const { return pageHeight() - m_marginBottom; }
    bool parseFormat(const QString &format, QList<TableColumn> *columns);
    QList<QStringList> parseRows(const QString &text) const;
    qreal textHeight(const QString &text, qreal width, const QFont &font) const;
    qreal rowHeight(const QStringList &cells, const QList<TableColumn> &columns,
                    const QFont &font) const;
    // A cell's text as the lines it wraps to at that width.
    QStringList cellLines(const QString &text, qreal width, const QFont &font) const;
    // Room for body rows on a new page below the table's header rows.
    qreal tableRoom(const QList<TableColumn> &columns, const QFont &font) const;
    // A body row where it fits; on a new page when it does not and may move;
    // split line by line over pages when taller than a page.
    void placeRow(const QStringList &cells, const QList<TableColumn> &columns, const QFont &font,
                  const QColor &shade, bool mayBreak, const QList<QColor> &cellShades = {},
                  const QList<QColor> &cellColors = {});
    void drawRow(const QStringList &cells, const QList<TableColumn> &columns, const QFont &font,
                 const QColor &shade, int border, const QList<QColor> &cellShades = {},
                 const QList<QColor> &cellColors = {}, qreal height = -1);
    // The style of the current table's rows, shared while it stays the same.
    std::shared_ptr<const RowStyle> rowStyle(const QList<TableColumn> &columns,
                                             const QList<QColor> &cellShades,
                                             const QList<QColor> &cellColors);
    // The items a page (index from 0) draws, its rows drawn out as cells, in
    // drawing order.
    void forEachItem(int page, const std::function<void(const Item &)> &visit) const;
    QList<Item> pageItems(int page) const;
    // Items into the page store and back: fonts, row styles and pictures go
    // by their number in tables kept here, as few documents have many.
    void storeItems(int page, const QList<Item> &items);
    QByteArray writeItems(const QList<Item> &items);
    QList<Item> readItems(const QByteArray &bytes) const;
    int fontNumber(const QFont &font);
    int styleNumber(const std::shared_ptr<const RowStyle> &style);
    int pictureNumber(const QImage &picture);
    void startTablePage();

    QPageSize m_paper{QPageSize::A4};
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    qreal m_marginLeft = 720;
    qreal m_marginRight = 720;
    qreal m_marginTop = 1440;
    qreal m_marginBottom = 1440;

    QList<Page> m_pages;
    QList<Item> m_working;      // the last page's items, not yet stored
    QList<Item> m_overlayItems; // stamped on an earlier page, until it is closed
    PageStore m_store;
    QList<QFont> m_fonts;
    QList<std::shared_ptr<const RowStyle>> m_styles;
    QList<QImage> m_pictures;
    bool m_open = false;
    int m_overlay = -1; // page index being stamped, -1 for none
    int m_pageShown = 1;
    int m_zoom = 100;
    ZoomMode m_zoomMode = ZoomPercentage;

    QString m_fontName = QStringLiteral("新細明體");
    qreal m_fontSize = 10;
    bool m_fontBold = false;
    Qt::Alignment m_textAlign = Qt::AlignLeft;
    qreal m_x = 0;
    qreal m_y = 0;

    QString m_tableSeparators = QStringLiteral("|;");
    int m_tableBorder = BorderAll;
    bool m_tableActive = false;
    Table m_table;
    QString m_parsedFormat; // separators and format of m_table.columns
    QString m_parsedHeader;
    std::shared_ptr<const RowStyle> m_rowStyle;

    QString m_pageHeader;
    qreal m_headerFontSize = 12;
    mutable QString m_error;
};
