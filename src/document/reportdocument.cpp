// ReportDocument: paper and margins, start and end of the document, pages,
// overlays, fonts, texts, paragraphs, pictures, page header, zoom.

#include "reportdocument.h"

#include <QFontMetricsF>
#include <QHash>
#include <QTextLayout>

namespace {

// Ming and Kai faces of the suite's Windows fonts, as Debian ships them.
QString chineseFace(const QString &name)
{
    // Chinese names must match exactly, Latin names in any case; any other name, an empty one too,
    // is returned unchanged.
    if (name == QStringLiteral("標楷體") ||
        name.compare(QLatin1String("DFKai-SB"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("AR PL UKai TW");
    if (name == QStringLiteral("新細明體") || name == QStringLiteral("細明體") ||
        name.compare(QLatin1String("PMingLiU"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("MingLiU"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("AR PL UMing TW");
    return name;
}

} // namespace

ReportDocument::ReportDocument(QObject *parent) : QObject(parent) {}

ReportDocument::~ReportDocument() = default;

// In twips, 20 per point, with width and height swapped in landscape: paper 600 points wide is
// 12000 twips wide in portrait.
qreal ReportDocument::pageWidth() const
{
    const QSizeF points = m_paper.size(QPageSize::Point);
    return 20 * (m_orientation == QPageLayout::Landscape ? points.height() : points.width());
}

qreal ReportDocument::pageHeight() const
{
    const QSizeF points = m_paper.size(QPageSize::Point);
    return 20 * (m_orientation == QPageLayout::Landscape ? points.width() : points.height());
}

QFont ReportDocument::fontFor(const QString &name, qreal points, bool bold)
{
    // One font object per face, size and weight: items share it, and text
    // measuring finds its engines at once instead of resolving them again.
    // Per thread, as every cache here: a report may be laid out on a thread
    // beside the one reading its data.
    thread_local QHash<QString, QFont> fonts;
    // Tables ask for the same font row after row.
    thread_local QString lastName;
    thread_local qreal lastPoints = -1;
    thread_local bool lastBold = false;
    thread_local QFont lastFont;
    // Checked before the key is built, so a run of calls with the same font skips building the
    // string and looking it up.
    if (points == lastPoints && bold == lastBold && name == lastName)
        return lastFont;
    // For a name N at 10 points in bold, the key is "N|10B"; the same at regular weight is
    // "N|10R".
    const QString key = name + u'|' + QString::number(points) + (bold ? u'B' : u'R');
    auto it = fonts.constFind(key);
    if (it != fonts.constEnd()) {
        lastName = name;
        lastPoints = points;
        lastBold = bold;
        lastFont = *it;
        return *it;
    }
    QFont font;
    QStringList families{QStringLiteral("DejaVu Sans")};
    const QString face = chineseFace(name);
    // The mapped face is added only when it is not empty and differs from the Latin face, and a
    // fixed fallback face always comes last.
    if (!face.isEmpty() && face != families.first())
        families << face;
    families << QStringLiteral("Noto Sans CJK TC");
    font.setFamilies(families);
    // Sizes in twips, so one layout serves every device.
    font.setPixelSize(qMax(1, qRound(points * 20)));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    fonts.insert(key, font);
    return font;
}

// Clears the page store together with the font, style and picture tables, since stored pages refer
// to those by number; m_overlay is reset before newPage, which does nothing while a page is being
// stamped.
void ReportDocument::startDoc()
{
    m_pages.clear();
    m_working.clear();
    m_overlayItems.clear();
    m_store.clear();
    m_fonts.clear();
    m_styles.clear();
    m_pictures.clear();
    m_overlay = -1;
    m_tableActive = false;
    m_open = true;
    newPage();
    setPageShown(1);
}

// A second call does nothing, so documentEnded is emitted once per document.
void ReportDocument::endDoc()
{
    if (!m_open)
        return;
    m_open = false;
    m_tableActive = false;
    emit documentEnded();
}

// While stamping a finished page, no page is started; otherwise the last page's items go to the
// store under its index before the next page is added.
void ReportDocument::newPage()
{
    if (m_overlay >= 0)
        return;
    // The page before is finished: only the store holds it from now on.
    if (!m_pages.isEmpty())
        storeItems(int(m_pages.size()) - 1, m_working);
    m_working.clear();
    m_pages.append(Page());
    m_x = m_marginLeft;
    m_y = m_marginTop;
    m_table.rowOnPage = false;
    drawPageHeader();
    emit pagesChanged(pageCount());
}

// Drawing before startDoc starts a document. Stamps on the last page go straight into m_working,
// as that page is not stored yet: with 3 pages, openPage(3) sets m_overlay to 2, which is size -
// 1.
QList<ReportDocument::Item> &ReportDocument::target()
{
    if (m_pages.isEmpty())
        startDoc();
    const bool earlierPage = m_overlay >= 0 && m_overlay < m_pages.size() - 1;
    return earlierPage ? m_overlayItems : m_working;
}

void ReportDocument::setPageShown(int page)
{
    // With 5 pages, page 9 becomes 5, and with no pages any request becomes 1; nothing is emitted
    // when the page does not change.
    page = qBound(1, page, qMax(1, pageCount()));
    if (page == m_pageShown)
        return;
    m_pageShown = page;
    emit pageShownChanged(page);
}

void ReportDocument::setZoom(int percent)
{
    // Clamped to 10 to 1000 percent; zoomChanged is emitted even when the value stays the same.
    m_zoom = qBound(10, percent, 1000);
    emit zoomChanged();
}

void ReportDocument::setZoomMode(ZoomMode mode)
{
    m_zoomMode = mode;
    emit zoomChanged();
}

bool ReportDocument::openPage(int page)
{
    if (page < 1 || page > pageCount()) {
        m_error = QStringLiteral("no page %1 of %2").arg(page).arg(pageCount());
        return false;
    }
    // Closes any page opened before, so its stamps are stored first.
    closePage();
    m_overlay = page - 1;
    return true;
}

void ReportDocument::closePage()
{
    // Stamps on the last page went into m_working, so in that case there is nothing here to store.
    if (m_overlay >= 0 && !m_overlayItems.isEmpty())
        storeItems(m_overlay, m_overlayItems);
    m_overlayItems.clear();
    m_overlay = -1;
}

void ReportDocument::addText(const QRectF &rect, const QString &text, const QFont &font, int flags,
                             const QColor &color)
{
    Item item;
    item.kind = Item::Text;
    item.rect = rect;
    item.text = text;
    item.font = font;
    item.flags = flags;
    item.color = color;
    target().append(item);
}

void ReportDocument::addFill(const QRectF &rect, const QColor &color)
{
    Item item;
    item.kind = Item::Fill;
    item.rect = rect;
    item.color = color;
    target().append(item);
}

void ReportDocument::addFrame(const QRectF &rect)
{
    Item item;
    item.kind = Item::Frame;
    item.rect = rect;
    item.color = Qt::black;
    target().append(item);
}

QRectF ReportDocument::lineRect(const QString &text, const QFont &font, Qt::Alignment align,
                                qreal y) const
{
    // Page stamps write the same texts on every page: their widths are kept.
    struct Measured
    {
        QFont font;
        QString text;
        qreal advance = 0;
        qreal height = 0;
    };
    // The 16 most recent texts and their sizes; past that, the oldest is dropped.
    thread_local QList<Measured> recent;
    qreal advance = -1, height = 0;
    for (const Measured &m : std::as_const(recent)) {
        if (m.text == text && m.font == font) {
            advance = m.advance;
            height = m.height;
            break;
        }
    }
    if (advance < 0) {
        const QFontMetricsF metrics(font);
        // One twip is added to the width; text() takes it back when it moves x.
        advance = metrics.horizontalAdvance(text) + 1;
        height = metrics.height();
        if (recent.size() >= 16)
            recent.removeFirst();
        recent.append({font, text, advance, height});
    }
    const qreal left = m_marginLeft;
    const qreal right = pageWidth() - m_marginRight;
    // A rectangle around the text itself, so reading order follows the page.
    if (align & Qt::AlignHCenter)
        return QRectF((left + right - advance) / 2, y, advance, height);
    if (align & Qt::AlignRight)
        return QRectF(right - advance, y, advance, height);
    // Left-aligned text starts at the current x, not at the left margin.
    return QRectF(m_x, y, advance, height);
}

void ReportDocument::text(const QString &text)
{
    const QFont font = currentFont();
    // Centre or right alignment is kept, without any vertical bits; anything else is drawn
    // left-aligned.
    const Qt::Alignment align = m_textAlign & (Qt::AlignHCenter | Qt::AlignRight)
                                    ? m_textAlign & Qt::AlignHorizontal_Mask
                                    : Qt::AlignLeft;
    const QRectF rect = lineRect(text, font, align, m_y);
    addText(rect, text, font, int(align) | Qt::AlignTop);
    if (align == Qt::AlignLeft)
        m_x += rect.width() - 1;
}

void ReportDocument::paragraph(const QString &text)
{
    const QFont font = currentFont();
    const qreal width = pageWidth() - m_marginLeft - m_marginRight;
    int flags = Qt::AlignLeft;
    if (m_textAlign & Qt::AlignHCenter)
        flags = Qt::AlignHCenter;
    else if (m_textAlign & Qt::AlignRight)
        flags = Qt::AlignRight;
    QString plain = text;
    // Each line break starts a block of its own; an empty block still gets one empty line, so
    // blank lines move the position down.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList blocks = plain.split(u'\n');
    for (const QString &block : blocks) {
        // Line by line, so a long paragraph continues on the next page.
        QTextLayout layout(block, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QList<QPair<int, int>> lines;
        // Every line of a block gets the greatest height among the font's height and those of its
        // lines.
        qreal lineHeight = QFontMetricsF(font).height();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines.append({line.textStart(), line.textLength()});
            lineHeight = qMax(lineHeight, line.height());
        }
        layout.endLayout();
        if (lines.isEmpty())
            lines.append({0, 0});
        for (const auto &[start, length] : std::as_const(lines)) {
            // A line that does not fit starts a new page, but not at the top of a page (a line
            // taller than the page would start pages without end), and never while stamping.
            if (m_y + lineHeight > bottomLimit() && m_y > m_marginTop && m_overlay < 0)
                newPage();
            addText(QRectF(m_marginLeft, m_y, width, lineHeight),
                    block.mid(start, length).trimmed(), font, flags | Qt::AlignTop);
            m_y += lineHeight;
        }
    }
    m_x = m_marginLeft;
}

void ReportDocument::drawPicture(const QImage &picture, const QRectF &twips)
{
    // A null image adds nothing.
    if (picture.isNull())
        return;
    Item item;
    item.kind = Item::Picture;
    item.rect = twips;
    item.picture = picture;
    target().append(item);
}

void ReportDocument::drawPageHeader()
{
    if (m_pageHeader.isEmpty())
        return;
    // Up to 3 parts for left, centre and right: "A||C" puts A on the left and C on the right, and
    // parts past the third are ignored.
    const QStringList parts = m_pageHeader.split(u'|');
    const QFont font = fontFor(m_fontName, m_headerFontSize, false);
    // Above the top margin by the font's height plus 120 twips, but never above the page's edge.
    const qreal y = qMax<qreal>(0, m_marginTop - QFontMetricsF(font).height() - 120);
    const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    // lineRect places left-aligned text at m_x, so x is set to the margin for the header and
    // restored after it.
    const qreal x = m_x;
    m_x = m_marginLeft;
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        if (!parts[i].isEmpty())
            addText(lineRect(parts[i], font, aligns[i], y), parts[i], font,
                    int(aligns[i]) | Qt::AlignTop);
    }
    m_x = x;
}
