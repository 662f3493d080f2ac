// ReportDocument::storeItems, pageItems, writeItems, readItems, fontNumber,
// styleNumber, pictureNumber: finished pages kept in the page store.

#include "reportdocument.h"

#include <cstring>

namespace {

// Plain values appended as their bytes: the records are read back by this
// same program only, while it runs.
class ItemWriter
{
public:
    explicit ItemWriter(QByteArray &out) : m_out(out) {}
    // Copies the value's bytes exactly as they sit in memory, in the host's byte order and layout,
    // so any change to a field's type changes the record format that ItemReader expects.
    template <typename T> void put(const T &value)
    {
        m_out.append(reinterpret_cast<const char *>(&value), sizeof value);
    }
    void putText(const QString &text)
    {
        // A UTF-16 unit count comes first, then the units themselves: "ab" becomes a 4-byte count
        // of 2 followed by 4 bytes of text.
        put(qint32(text.size()));
        m_out.append(reinterpret_cast<const char *>(text.constData()),
                     text.size() * qsizetype(sizeof(QChar)));
    }

private:
    QByteArray &m_out;
};

// Reads fields in the same order ItemWriter wrote them. The first read that runs past the end sets
// the failed flag for good, and every later read then returns a default value.
class ItemReader
{
public:
    explicit ItemReader(const QByteArray &in) : m_in(in) {}
    bool atEnd() const { return m_pos >= m_in.size(); }
    bool failed() const { return m_failed; }
    template <typename T> T get()
    {
        // The value starts zeroed, so a read that fails yields 0 rather than stray bytes.
        T value{};
        if (!take(sizeof value))
            return value;
        // take() has already moved the position past the value, so the copy starts sizeof bytes
        // back.
        std::memcpy(&value, m_in.constData() + m_pos - sizeof value, sizeof value);
        return value;
    }
    QString getText()
    {
        const qint32 length = get<qint32>();
        // A length of 3 needs 6 bytes.
        const qsizetype bytes = qsizetype(qMax(0, length)) * qsizetype(sizeof(QChar));
        if (!take(bytes))
            return {};
        QString text(length, Qt::Uninitialized);
        std::memcpy(text.data(), m_in.constData() + m_pos - bytes, size_t(bytes));
        return text;
    }

private:
    bool take(qsizetype bytes)
    {
        // Comparing against the bytes that remain, rather than adding to the position, keeps the
        // check from overflowing.
        if (m_failed || bytes > m_in.size() - m_pos) {
            m_failed = true;
            return false;
        }
        m_pos += bytes;
        return true;
    }

    const QByteArray &m_in;
    qsizetype m_pos = 0;
    bool m_failed = false;
};

} // namespace

void ReportDocument::storeItems(int page, const QList<Item> &items)
{
    // Each call adds one more record to the page, so a page can hold several records, which are
    // read back in order.
    if (page < 0 || page >= m_pages.size() || items.isEmpty())
        return;
    m_pages[page].records.append(m_store.append(writeItems(items)));
}

QList<ReportDocument::Item> ReportDocument::pageItems(int page) const
{
    // Stored records come first, then the unfinished working items (on the last page only), then
    // the overlay items. This order is the drawing order.
    QList<Item> items;
    if (page < 0 || page >= m_pages.size())
        return items;
    for (const PageStore::Record &record : m_pages[page].records)
        items += readItems(m_store.read(record));
    if (page == m_pages.size() - 1)
        items += m_working;
    if (page == m_overlay)
        items += m_overlayItems;
    return items;
}

QByteArray ReportDocument::writeItems(const QList<Item> &items)
{
    QByteArray bytes;
    ItemWriter out(bytes);
    // Each item becomes a fixed sequence of fields that readItems must mirror exactly. Fonts,
    // styles and pictures are stored as indices into the document's tables, with -1 meaning none.
    for (const Item &item : items) {
        out.put(quint8(item.kind));
        out.put(item.rect.x());
        out.put(item.rect.y());
        out.put(item.rect.width());
        out.put(item.rect.height());
        out.put(qint32(item.flags));
        out.put(quint8(item.color.isValid()));
        out.put(item.color.rgba64());
        out.put(item.separator.unicode());
        out.put(
            qint32(item.kind == Item::Text || item.kind == Item::Row ? fontNumber(item.font) : -1));
        out.put(qint32(item.style ? styleNumber(item.style) : -1));
        out.put(qint32(item.kind == Item::Picture ? pictureNumber(item.picture) : -1));
        out.putText(item.text);
    }
    return bytes;
}

QList<ReportDocument::Item> ReportDocument::readItems(const QByteArray &bytes) const
{
    QList<Item> items;
    ItemReader in(bytes);
    // A truncated record stops reading; the items already read are still returned.
    while (!in.atEnd()) {
        Item item;
        item.kind = Item::Kind(in.get<quint8>());
        const qreal x = in.get<qreal>(), y = in.get<qreal>();
        const qreal width = in.get<qreal>(), height = in.get<qreal>();
        item.rect = QRectF(x, y, width, height);
        item.flags = in.get<qint32>();
        const bool colorValid = in.get<quint8>();
        const QRgba64 rgba = in.get<QRgba64>();
        if (colorValid)
            item.color = QColor(rgba);
        item.separator = QChar(in.get<char16_t>());
        const qint32 font = in.get<qint32>();
        const qint32 style = in.get<qint32>();
        const qint32 picture = in.get<qint32>();
        item.text = in.getText();
        if (in.failed())
            break;
        // An index outside a table leaves the item's default font, style or picture.
        if (font >= 0 && font < m_fonts.size())
            item.font = m_fonts.at(font);
        if (style >= 0 && style < m_styles.size())
            item.style = m_styles.at(style);
        if (picture >= 0 && picture < m_pictures.size())
            item.picture = m_pictures.at(picture);
        // A row without its style cannot be drawn; nothing else is lost.
        if (item.kind == Item::Row && !item.style)
            continue;
        items.append(item);
    }
    return items;
}

int ReportDocument::fontNumber(const QFont &font)
{
    // Most items share the font of the one before.
    if (!m_fonts.isEmpty() && m_fonts.last() == font)
        return int(m_fonts.size()) - 1;
    // The tables only grow, so an index stays valid for every record already written.
    const qsizetype known = m_fonts.indexOf(font);
    if (known >= 0)
        return int(known);
    m_fonts.append(font);
    return int(m_fonts.size()) - 1;
}

int ReportDocument::styleNumber(const std::shared_ptr<const RowStyle> &style)
{
    // The newest style is searched first because rowStyle usually hands back the one it returned
    // last. The match is on pointer identity, not on contents.
    for (qsizetype i = m_styles.size() - 1; i >= 0; --i) {
        if (m_styles.at(i) == style)
            return int(i);
    }
    m_styles.append(style);
    return int(m_styles.size()) - 1;
}

int ReportDocument::pictureNumber(const QImage &picture)
{
    // The same logo stamped on every page is one image.
    for (qsizetype i = 0; i < m_pictures.size(); ++i) {
        // Copies of one QImage share a cache key, but equal images loaded separately do not, so
        // each of those is stored again.
        if (m_pictures.at(i).cacheKey() == picture.cacheKey())
            return int(i);
    }
    m_pictures.append(picture);
    return int(m_pictures.size()) - 1;
}
