// LLVMFuzzerInitialize, LLVMFuzzerTestOneInput: the workbook appender's reading of any file
// (the compound file, no more than the file's size of streams, then the "Workbook" stream's
// records); with "--seed FILE" it writes a workbook to start a corpus from.
#include "workbook/cfb.h"
#include "workbook/workbookappender.h"
#include "workbook/xlsfile.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    for (int i = 1; i + 1 < *argc; ++i) {
        if (std::strcmp((*argv)[i], "--seed") != 0)
            continue;
        const QList<QStringList> rows = {
            {QStringLiteral("票券發行作業"), QStringLiteral("2024/03/05")},
            {QStringLiteral("20240305-001"), QStringLiteral("GT00001->GT00100\r\nGT00200")},
        };
        std::exit(xls::writeNewWorkbook(QString::fromLocal8Bit((*argv)[i + 1]),
                                        QStringLiteral("REPORT"), rows, 2)
                          .ok()
                      ? 0
                      : 1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    xls::cfb::Document doc;
    QString reason;
    if (!xls::cfb::read(file, doc, &reason))
        return 0;
    // No sector serves two streams, so what is read never exceeds the file.
    qint64 read = 0;
    for (const xls::cfb::Entry &e : std::as_const(doc.entries))
        read += e.content.size();
    if (read > file.size()) {
        std::fprintf(stderr, "%lld bytes of streams read from a file of %lld\n",
                     static_cast<long long>(read), static_cast<long long>(file.size()));
        std::abort();
    }
    const int index = xls::cfb::findRootStream(doc, QStringLiteral("Workbook"));
    if (index < 0)
        return 0;
    const QList<QStringList> rows = {{QStringLiteral("新增"), QStringLiteral("a\nb")}};
    const xls::AppendOutcome outcome =
        xls::appendRowsToStream(doc.entries[index].content, QStringLiteral("REPORT"), rows, 2);
    if (outcome.ok()) {
        // What was accepted once takes another row the same way.
        const xls::AppendOutcome again =
            xls::appendRowsToStream(outcome.stream, QStringLiteral("REPORT"), rows, 2);
        if (!again.ok()) {
            std::fprintf(stderr, "second append refused: %s\n", qPrintable(again.reason));
            std::abort();
        }
    }
    return 0;
}
