// ReportDocument::renderPage, print, writePdf, pageText: a document's pages
// on a painter, a paged device, a PDF file, and as text.

#include "reportdocument.h"

#include "platform/savefile.h"

#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>

void ReportDocument::renderPage(QPainter &painter, int page, const QRectF &target) const
{
    if (page < 1 || page > pageCount())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(target.topLeft());
    painter.scale(target.width() / pageWidth(), target.height() / pageHeight());
    painter.fillRect(QRectF(0, 0, pageWidth(), pageHeight()), Qt::white);
    const QPen rule(Qt::black, 10);
    forEachItem(page - 1, [&](const Item &item) {
        switch (item.kind) {
        case Item::Fill:
            painter.fillRect(item.rect, item.color);
            break;
        case Item::Frame:
            painter.setPen(rule);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(item.rect);
            break;
        case Item::Text:
            painter.setFont(item.font);
            painter.setPen(item.color);
            painter.drawText(item.rect, item.flags, item.text);
            break;
        case Item::Picture:
            painter.drawImage(item.rect, item.picture);
            break;
        case Item::Row:
            break;
        }
    });
    painter.restore();
}

bool ReportDocument::print(QPagedPaintDevice &device, int from, int to) const
{
    if (to < 0 || to > pageCount())
        to = pageCount();
    from = qMax(1, from);
    if (from > to) {
        m_error = QStringLiteral("no pages to print");
        return false;
    }
    device.setPageLayout(QPageLayout(m_paper, m_orientation, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&device)) {
        m_error = QStringLiteral("cannot start printing");
        return false;
    }
    // The painter starts at the printable area (a printer's own margins);
    // our positions count from the paper's corner.
    const QPageLayout layout = device.pageLayout();
    const int dpi = device.logicalDpiX();
    const QRect paint = layout.paintRectPixels(dpi);
    const QRect full = layout.fullRectPixels(dpi);
    const QRectF page(full.left() - paint.left(), full.top() - paint.top(), full.width(),
                      full.height());
    for (int p = from; p <= to; ++p) {
        if (p > from && !device.newPage()) {
            m_error = QStringLiteral("cannot start page %1").arg(p);
            return false;
        }
        renderPage(painter, p, page);
    }
    if (!painter.end()) {
        m_error = QStringLiteral("cannot finish printing");
        return false;
    }
    return true;
}

bool ReportDocument::writePdf(const QString &fileName, QString *error) const
{
    // Into a temporary file beside the target, renamed over it only when the
    // whole document is written: a full disk leaves the old file as it was.
    QSaveFile file(fileName);
    bool ok = file.open(QIODevice::WriteOnly);
    if (!ok) {
        m_error = file.errorString();
    } else {
        QPdfWriter writer(&file);
        writer.setResolution(1200);
        writer.setCreator(QStringLiteral("QV310"));
        ok = print(writer, 1, -1);
    }
    // A write that failed on the way (a full disk) is the reason to give,
    // whatever the painter made of it.
    if (file.isOpen() && file.error() != QFileDevice::NoError) {
        m_error = platform::saveFailure(file);
        ok = false;
    }
    if (ok && !platform::commitSaveFile(file, &m_error))
        ok = false;
    if (!ok && error)
        *error = m_error;
    return ok;
}

QString ReportDocument::pageText(int page) const
{
    if (page < 1 || page > pageCount())
        return {};
    struct PlacedText
    {
        QRectF rect;
        QString text;
    };
    QList<PlacedText> texts;
    forEachItem(page - 1, [&](const Item &item) {
        if (item.kind == Item::Text && !item.text.isEmpty())
            texts.append({item.rect, item.text});
    });
    std::stable_sort(texts.begin(), texts.end(), [](const PlacedText &a, const PlacedText &b) {
        const qint64 ta = qRound64(a.rect.top()), tb = qRound64(b.rect.top());
        return ta != tb ? ta < tb : a.rect.left() < b.rect.left();
    });
    QString out;
    qint64 lineTop = -1;
    for (const PlacedText &item : std::as_const(texts)) {
        if (!out.isEmpty())
            out += qRound64(item.rect.top()) == lineTop ? u'\t' : u'\n';
        lineTop = qRound64(item.rect.top());
        out += item.text;
    }
    return out;
}
