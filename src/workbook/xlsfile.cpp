// xls::writeNewWorkbook, appendToWorkbook: workbook files.
#include "xlsfile.h"

#include "biff.h"
#include "cfb.h"
#include "workbookappender.h"
#include "workbookwriter.h"

#include "platform/savefile.h"

#include <QFile>
#include <QSaveFile>

namespace xls {

namespace {

const QString workbookStream = QStringLiteral("Workbook");

Result failure(Status status, const QString &reason)
{
    return {status, reason};
}

Result save(const QString &fileName, const std::function<bool(QIODevice &)> &write)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return failure(Status::CannotCreate, file.errorString());
    if (!write(file))
        return failure(Status::WriteFailed, platform::saveFailure(file));
    QString why;
    if (!platform::commitSaveFile(file, &why))
        return failure(Status::WriteFailed, why);
    return {};
}

} // namespace

Result writeNewWorkbook(const QString &fileName, const QString &sheetName,
                        const QList<QStringList> &rows, int columns)
{
    if (columns > biff::SheetColumns)
        return failure(Status::TooManyColumns, QStringLiteral("more than 256 columns"));
    if (rows.size() > biff::SheetRows)
        return failure(Status::TooManyRows, QStringLiteral("more than 65536 rows"));
    const NewWorkbookStream stream(sheetName, rows, columns);
    return save(fileName, [&stream](QIODevice &out) {
        return cfb::writeSingleStream(out, workbookStream, stream.size(),
                                      [&stream](QIODevice &d) { return stream.writeTo(d); });
    });
}

Result appendToWorkbook(const QString &fileName, const QString &sheetName,
                        const QList<QStringList> &rows, int columns, const QString &sourceName)
{
    QFile file(sourceName.isEmpty() ? fileName : sourceName);
    if (!file.open(QIODevice::ReadOnly))
        return failure(Status::Unreadable, file.errorString());
    const QByteArray bytes = file.readAll();
    file.close();

    cfb::Document doc;
    QString reason;
    if (!cfb::read(bytes, doc, &reason))
        return failure(Status::Damaged, reason);
    const int workbook = cfb::findRootStream(doc, workbookStream);
    if (workbook < 0) {
        // BIFF5 and BIFF7 workbooks keep their records in "Book".
        if (cfb::findRootStream(doc, QStringLiteral("Book")) >= 0)
            return failure(Status::OlderThanBiff8, QStringLiteral("BIFF5 workbook"));
        return failure(Status::Damaged, QStringLiteral("no workbook stream"));
    }
    AppendOutcome appended =
        appendRowsToStream(doc.entries.at(workbook).content, sheetName, rows, columns);
    if (!appended.ok())
        return appended;
    if (rows.isEmpty() || columns <= 0) {
        // Nothing to add: the result is the workbook as it was read.
        if (sourceName.isEmpty())
            return {};
        return save(fileName,
                    [&bytes](QIODevice &out) { return out.write(bytes) == bytes.size(); });
    }
    doc.entries[workbook].content = std::move(appended.stream);
    // A workbook saved with an Excel 5.0/95 copy beside it keeps that copy in
    // "Book", which some readers take first; it would not show the new rows,
    // so it goes and the file is a plain Excel 97-2003 workbook.
    const int staleCopy = cfb::findRootStream(doc, QStringLiteral("Book"));
    if (staleCopy >= 0)
        cfb::removeRootStream(doc, staleCopy);
    return save(fileName, [&doc](QIODevice &out) { return cfb::write(doc, out); });
}

} // namespace xls
