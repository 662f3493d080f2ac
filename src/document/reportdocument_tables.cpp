// ReportDocument::addTable, renderGrid, setTableSeparators, placeRow: tables
// from format, header and body texts, and grids as they look, broken over
// pages, a row taller than a page included.

#include "reportdocument.h"

#include <algorithm>
#include <array>
#include <QAbstractItemModel>
#include <QBrush>
#include <QFontMetricsF>
#include <QHash>
#include <QTextLayout>

namespace {

constexpr qreal cellPadX = 45;
constexpr qreal cellPadY = 20;
const QColor gridHeaderShade(0xE0, 0xE0, 0xE0);

// A colour role holds a brush or a colour; nothing means the page's own.
QColor colourOf(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.metaType() == QMetaType::fromType<QColor>())
        return value.value<QColor>();
    return value.value<QBrush>().color();
}

QString cellText(const QString &text)
{
    // Most cells hold no line breaks: they are used as they are, uncopied.
    if (!text.contains(u'\r'))
        return text;
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

qreal cellWidth(qreal columnWidth)
{
    return qMax<qreal>(1, columnWidth - 2 * cellPadX);
}

} // namespace

void ReportDocument::setTableSeparators(const QString &separators)
{
    if (separators.size() >= 2 && separators[0] != separators[1])
        m_tableSeparators = separators.left(2);
}

bool ReportDocument::parseFormat(const QString &format, QList<TableColumn> *columns)
{
    const QChar colSep = m_tableSeparators[0];
    const QChar rowSep = m_tableSeparators[1];
    QString text = format.trimmed();
    if (text.endsWith(rowSep))
        text.chop(1);
    columns->clear();
    const QStringList specs = text.split(colSep);
    for (const QString &spec : specs) {
        TableColumn column;
        QString digits;
        for (const QChar c : spec) {
            if (c == u'<')
                column.align = Qt::AlignLeft;
            else if (c == u'^')
                column.align = Qt::AlignHCenter;
            else if (c == u'>')
                column.align = Qt::AlignRight;
            else if (c.isDigit() || c == u'.')
                digits += c;
            else if (!c.isSpace())
                digits += u'?';
        }
        bool ok = false;
        column.width = digits.toDouble(&ok);
        if (!ok || column.width <= 0) {
            m_error = QStringLiteral("table format: bad column \"%1\" in \"%2\"").arg(spec, format);
            return false;
        }
        columns->append(column);
    }
    return true;
}

QList<QStringList> ReportDocument::parseRows(const QString &text) const
{
    const QChar colSep = m_tableSeparators[0];
    const QChar rowSep = m_tableSeparators[1];
    QString body = text;
    if (body.endsWith(rowSep))
        body.chop(1);
    QList<QStringList> rows;
    if (body.isEmpty())
        return rows;
    const QStringList lines = body.split(rowSep);
    for (const QString &line : lines)
        rows.append(line.split(colSep));
    return rows;
}

namespace {

std::array<qreal, 0x250> filled(qreal value)
{
    std::array<qreal, 0x250> out;
    out.fill(value);
    return out;
}

// What tables measure of a font, kept per font: the advance of each Latin
// character, and the height of one line and of each further one. Most cells
// of numbers and codes fit on their lines, and adding advances is far cheaper
// than laying the text out; any other cell is laid out as before.
struct FontMeasures
{
    // By character below U+0250 (the only ones measured this way); -1 not yet.
    std::array<qreal, 0x250> advances = filled(-1);
    // Laid-out heights by width and text: names and titles come again and again.
    QHash<QPair<qreal, QString>, qreal> laidOut;
    qreal firstLine = 0;
    qreal nextLine = 0;
};

FontMeasures &measuresOf(const QFont &font, const QFontMetricsF &metrics)
{
    thread_local QHash<QString, FontMeasures> cache;
    // Tables write many rows in one font, and fonts of one face, size and
    // weight share their data, so the last one is compared first.
    thread_local QFont lastFont;
    thread_local FontMeasures *last = nullptr;
    if (last && font == lastFont)
        return *last;
    const QString key = font.key();
    auto it = cache.find(key);
    if (it == cache.end()) {
        FontMeasures m;
        const QRectF box(0, 0, 1e7, 1e7);
        m.firstLine = metrics.boundingRect(box, 0, QStringLiteral("Ag")).height();
        m.nextLine = metrics.boundingRect(box, 0, QStringLiteral("Ag\nAg")).height() - m.firstLine;
        it = cache.insert(key, m);
    }
    lastFont = font;
    last = &*it;
    return *it;
}

// The height of a text whose lines all fit the width unbroken, or -1 when
// one may not.
qreal unbrokenHeight(const QString &text, qreal width, const QFontMetricsF &metrics,
                     FontMeasures &m)
{
    // Shaping never makes a line much wider than its characters side by side.
    const qreal room = width * 0.97 - 1;
    int lines = 1;
    qreal line = 0;
    for (const QChar c : text) {
        if (c == u'\n') {
            ++lines;
            line = 0;
            continue;
        }
        // Other scripts come from fallback faces with lines of their own height.
        if (c.unicode() >= 0x250 || c.category() == QChar::Mark_NonSpacing)
            return -1;
        qreal &advance = m.advances[c.unicode()];
        if (advance < 0)
            advance = metrics.horizontalAdvance(QString(c));
        line += advance;
        if (line > room)
            return -1;
    }
    return m.firstLine + (lines - 1) * m.nextLine;
}

} // namespace

qreal ReportDocument::textHeight(const QString &text, qreal width, const QFont &font) const
{
    const QFontMetricsF metrics(font);
    FontMeasures &measures = measuresOf(font, metrics);
    qreal height = unbrokenHeight(text, width, metrics, measures);
    if (height >= 0)
        return height;
    const QPair<qreal, QString> key(width, text);
    auto it = measures.laidOut.constFind(key);
    if (it != measures.laidOut.constEnd())
        return *it;
    height = metrics.boundingRect(QRectF(0, 0, width, 1e7), Qt::TextWordWrap, text).height();
    if (measures.laidOut.size() > 20000)
        measures.laidOut.clear();
    measures.laidOut.insert(key, height);
    return height;
}

qreal ReportDocument::rowHeight(const QStringList &cells, const QList<TableColumn> &columns,
                                const QFont &font) const
{
    qreal height = QFontMetricsF(font).height();
    for (qsizetype i = 0; i < columns.size() && i < cells.size(); ++i) {
        const QString text = cellText(cells[i]);
        if (!text.isEmpty())
            height = qMax(height, textHeight(text, cellWidth(columns[i].width), font));
    }
    return height + 2 * cellPadY;
}

QStringList ReportDocument::cellLines(const QString &text, qreal width, const QFont &font) const
{
    QStringList out;
    const QFontMetricsF metrics(font);
    FontMeasures &measures = measuresOf(font, metrics);
    const QStringList blocks = cellText(text).split(u'\n');
    for (const QString &block : blocks) {
        // A line that surely fits stays whole, as a layout would leave it.
        if (unbrokenHeight(block, width, metrics, measures) >= 0) {
            out.append(block);
            continue;
        }
        // Wrapped as drawing wraps it, so the pieces drawn again stay one line each.
        QTextLayout layout(block, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        bool any = false;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            out.append(block.mid(line.textStart(), line.textLength()));
            any = true;
        }
        layout.endLayout();
        if (!any)
            out.append(QString());
    }
    return out;
}

namespace {

// A character no cell holds, to keep a row's cells in one text.
QChar separatorFor(const QStringList &cells, QChar preferred)
{
    const auto unused = [&](QChar c) {
        for (const QString &cell : cells) {
            if (cell.contains(c))
                return false;
        }
        return true;
    };
    if (unused(preferred))
        return preferred;
    for (char16_t c = 0xE000; c < 0xF8FF; ++c) {
        if (unused(QChar(c)))
            return QChar(c);
    }
    return preferred; // a dozen cells cannot hold six thousand characters each
}

} // namespace

std::shared_ptr<const ReportDocument::RowStyle>
ReportDocument::rowStyle(const QList<TableColumn> &columns, const QList<QColor> &cellShades,
                         const QList<QColor> &cellColors)
{
    const auto sameColumns = [&](const QList<TableColumn> &other) {
        if (other.size() != columns.size())
            return false;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (other[i].width != columns[i].width || other[i].align != columns[i].align)
                return false;
        }
        return true;
    };
    if (!m_rowStyle || !sameColumns(m_rowStyle->columns) || m_rowStyle->cellShades != cellShades ||
        m_rowStyle->cellColors != cellColors) {
        auto style = std::make_shared<RowStyle>();
        style->columns = columns;
        style->cellShades = cellShades;
        style->cellColors = cellColors;
        m_rowStyle = std::move(style);
    }
    return m_rowStyle;
}

void ReportDocument::drawRow(const QStringList &cells, const QList<TableColumn> &columns,
                             const QFont &font, const QColor &shade, int border,
                             const QList<QColor> &cellShades, const QList<QColor> &cellColors,
                             qreal height)
{
    if (height < 0)
        height = rowHeight(cells, columns, font);
    qreal width = 0;
    for (const TableColumn &column : columns)
        width += column.width;
    Item item;
    item.kind = Item::Row;
    item.rect = QRectF(m_marginLeft, m_y, width, height);
    item.separator = separatorFor(cells, m_tableSeparators[0]);
    item.text = cells.join(item.separator);
    item.font = font;
    item.flags = border;
    item.color = shade;
    item.style = rowStyle(columns, cellShades, cellColors);
    target().append(item);
    m_y += height;
}

void ReportDocument::forEachItem(int page, const std::function<void(const Item &)> &visit) const
{
    const QList<Item> items = pageItems(page);
    for (const Item &item : items) {
        if (item.kind != Item::Row) {
            visit(item);
            continue;
        }
        // The cells as drawing them one by one would have placed them.
        const RowStyle &style = *item.style;
        const QStringList cells = item.text.split(item.separator);
        const qreal left = item.rect.left(), top = item.rect.top(), height = item.rect.height();
        qreal x = left;
        for (qsizetype i = 0; i < style.columns.size(); ++i) {
            const QRectF cell(x, top, style.columns[i].width, height);
            const QColor fill =
                style.cellShades.value(i).isValid() ? style.cellShades.value(i) : item.color;
            if (fill.isValid()) {
                Item part;
                part.kind = Item::Fill;
                part.rect = cell;
                part.color = fill;
                visit(part);
            }
            if (item.flags == BorderAll) {
                Item part;
                part.kind = Item::Frame;
                part.rect = cell;
                part.color = Qt::black;
                visit(part);
            }
            const QString text = cellText(cells.value(i));
            if (!text.isEmpty()) {
                Item part;
                part.kind = Item::Text;
                part.rect = cell.adjusted(cellPadX, cellPadY, -cellPadX, -cellPadY);
                part.text = text;
                part.font = item.font;
                part.flags = int(style.columns[i].align) | Qt::AlignTop | Qt::TextWordWrap;
                part.color =
                    style.cellColors.value(i).isValid() ? style.cellColors.value(i) : Qt::black;
                visit(part);
            }
            x += style.columns[i].width;
        }
        if (item.flags != BorderAll && item.flags != BorderNone) {
            Item part;
            part.kind = Item::Frame;
            part.rect = QRectF(left, top, x - left, height);
            part.color = Qt::black;
            visit(part);
        }
    }
}

// A new page for a table that runs on: its header rows come first.
void ReportDocument::startTablePage()
{
    newPage();
    for (const QStringList &row : std::as_const(m_table.header))
        drawRow(row, m_table.columns, m_table.font, m_table.headerShade, m_table.border);
    m_table.top = m_y;
}

qreal ReportDocument::tableRoom(const QList<TableColumn> &columns, const QFont &font) const
{
    qreal top = m_marginTop;
    for (const QStringList &row : m_table.header)
        top += rowHeight(row, columns, font);
    return bottomLimit() - top;
}

void ReportDocument::placeRow(const QStringList &cells, const QList<TableColumn> &columns,
                              const QFont &font, const QColor &shade, bool mayBreak,
                              const QList<QColor> &cellShades, const QList<QColor> &cellColors)
{
    const int border = m_table.border;
    const qreal height = rowHeight(cells, columns, font);
    if (m_overlay >= 0 || m_y + height <= bottomLimit()) {
        drawRow(cells, columns, font, shade, border, cellShades, cellColors, height);
        return;
    }
    if (mayBreak && height <= tableRoom(columns, font)) {
        startTablePage();
        drawRow(cells, columns, font, shade, border, cellShades, cellColors, height);
        return;
    }

    // Taller than a page, or right below the header: its lines run on over
    // as many pages as they need, each page's part a row of its own under the
    // repeated header.
    QList<QStringList> lines;
    QList<qsizetype> next(columns.size(), 0);
    for (qsizetype i = 0; i < columns.size(); ++i)
        lines.append(i < cells.size() && !cells[i].isEmpty()
                         ? cellLines(cells[i], cellWidth(columns[i].width), font)
                         : QStringList());
    auto partHeight = [&](qsizetype column, qsizetype count) {
        const QStringList part = lines[column].mid(next[column], count);
        return textHeight(part.join(u'\n'), cellWidth(columns[column].width), font);
    };
    for (;;) {
        const qreal room = bottomLimit() - m_y - 2 * cellPadY;
        const bool freshPage = m_y <= m_table.top + 1;
        QStringList part(columns.size());
        QList<qsizetype> taken(columns.size(), 0);
        bool anyTaken = false;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const qsizetype left = lines[i].size() - next[i];
            // The most lines that fit, found by halving.
            qsizetype low = 0, high = left;
            while (low < high) {
                const qsizetype mid = (low + high + 1) / 2;
                if (partHeight(i, mid) <= room)
                    low = mid;
                else
                    high = mid - 1;
            }
            // A line taller than a whole page still goes somewhere.
            if (low == 0 && left > 0 && freshPage)
                low = 1;
            taken[i] = low;
            anyTaken = anyTaken || low > 0;
        }
        if (!anyTaken && !freshPage) {
            startTablePage();
            continue;
        }
        bool done = true;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            part[i] = lines[i].mid(next[i], taken[i]).join(u'\n');
            next[i] += taken[i];
            done = done && next[i] >= lines[i].size();
        }
        drawRow(part, columns, font, shade, border, cellShades, cellColors);
        if (done)
            return;
        startTablePage();
    }
}

bool ReportDocument::addTable(const QString &format, const QString &header, const QString &body,
                              const QColor &headerShade, const QColor &bodyShade, bool append)
{
    return addTableRows(format, header, parseRows(body), headerShade, bodyShade, append);
}

bool ReportDocument::addTableRows(const QString &format, const QString &header,
                                  const QList<QStringList> &rows, const QColor &headerShade,
                                  const QColor &bodyShade, bool append)
{
    // A report appends row after row in one format under one header.
    QList<TableColumn> columns;
    QList<QStringList> headerRows;
    const QString formatKey = m_tableSeparators + format;
    if (m_tableActive && formatKey == m_parsedFormat && header == m_parsedHeader) {
        columns = m_table.columns;
        headerRows = m_table.header;
    } else {
        if (!parseFormat(format, &columns))
            return false;
        headerRows = parseRows(header);
        m_parsedFormat = formatKey;
        m_parsedHeader = header;
    }
    const QFont font = currentFont();
    const bool continuing = append && m_tableActive && m_overlay < 0;
    m_table.columns = columns;
    m_table.header = headerRows;
    m_table.headerShade = headerShade;
    m_table.border = m_tableBorder;
    m_table.font = font;
    m_tableActive = true;
    target(); // a document to write into
    if (!continuing) {
        // The header goes with the first row, never alone at a page's foot.
        m_table.rowOnPage = false;
        m_x = m_marginLeft;
        qreal height = rows.isEmpty() ? 0 : rowHeight(rows.first(), columns, font);
        // A first row taller than a page starts here with its first line.
        if (height > tableRoom(columns, font))
            height = QFontMetricsF(font).height() + 2 * cellPadY;
        for (const QStringList &row : headerRows)
            height += rowHeight(row, columns, font);
        if (m_overlay < 0 && m_y + height > bottomLimit() && m_y > m_marginTop)
            newPage();
        for (const QStringList &row : headerRows)
            drawRow(row, columns, font, headerShade, m_tableBorder);
        m_table.top = m_y;
    }
    for (const QStringList &row : rows) {
        placeRow(row, columns, font, bodyShade,
                 m_table.rowOnPage || (continuing && m_y > m_table.top));
        m_table.rowOnPage = true;
    }
    m_x = m_marginLeft;
    return true;
}

void ReportDocument::renderGrid(const QAbstractItemModel &model, const QList<GridColumn> &columns)
{
    QList<TableColumn> layout;
    QList<int> modelColumns;
    qreal total = 0;
    for (const GridColumn &c : columns) {
        if (c.width <= 0 || c.column < 0 || c.column >= model.columnCount())
            continue;
        TableColumn column;
        column.width = c.width;
        const QVariant align = model.index(0, c.column).data(Qt::TextAlignmentRole);
        const QVariant headerAlign =
            model.headerData(c.column, Qt::Horizontal, Qt::TextAlignmentRole);
        const int flags = align.isValid()         ? align.toInt()
                          : headerAlign.isValid() ? headerAlign.toInt()
                                                  : int(Qt::AlignLeft);
        column.align = Qt::Alignment(flags) & Qt::AlignHorizontal_Mask;
        layout.append(column);
        modelColumns.append(c.column);
        total += c.width;
    }
    if (layout.isEmpty())
        return;
    const qreal room = pageWidth() - m_marginLeft - m_marginRight;
    const qreal shrink = total > room ? room / total : 1.0;
    for (TableColumn &c : layout)
        c.width *= shrink;

    QStringList header;
    for (int column : std::as_const(modelColumns))
        header << model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    m_parsedFormat.clear();
    m_table.columns = layout;
    m_table.header = {header};
    m_table.headerShade = gridHeaderShade;
    m_table.border = BorderAll;
    m_tableActive = true;
    target();
    // The text shrinks with the columns, so a grid wider than the page keeps
    // every value whole instead of cutting codes and dates.
    const QFont font = shrink < 1.0
                           ? fontFor(m_fontName, std::max(4.0, m_fontSize * shrink), m_fontBold)
                           : currentFont();
    m_table.font = font;
    m_x = m_marginLeft;
    if (m_overlay < 0 && m_y + 2 * rowHeight(header, layout, font) > bottomLimit() &&
        m_y > m_marginTop)
        newPage();
    drawRow(header, layout, font, gridHeaderShade, BorderAll);
    m_table.top = m_y;
    m_table.rowOnPage = false;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        QList<QColor> shades, colors;
        for (int column : std::as_const(modelColumns)) {
            const QModelIndex index = model.index(row, column);
            cells << index.data(Qt::DisplayRole).toString();
            shades << colourOf(index.data(Qt::BackgroundRole));
            colors << colourOf(index.data(Qt::ForegroundRole));
        }
        placeRow(cells, layout, font, QColor(), m_table.rowOnPage, shades, colors);
        m_table.rowOnPage = true;
    }
    m_tableActive = false;
    m_x = m_marginLeft;
}
