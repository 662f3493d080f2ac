// Writes 65,000 rows of 15 Traditional Chinese cells as a workbook through
// Save2XLS and as CSV, and prints the times and their ratio (aim: under 3).

#include "reports/save2xls.h"

#include "scriptedplatform.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

// Each entry is three characters plus the terminating null that fromUtf16 stops at, which is why
// the inner size is 4.
const char16_t stores[][4] = {u"台北店", u"新竹店", u"台中店", u"高雄店", u"花蓮店"};
const char16_t kinds[][4] = {u"禮券", u"折價券", u"提貨券"};

// A stock-report-like table: most cells unique, some repeated, one column of
// ranges on several lines.
QList<QStringList> reportRows(int rows, int columns)
{
    QList<QStringList> out;
    out.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            // Columns repeat in groups of five. Column 0 cycles the kind every row. Column 1
            // changes store every 7 rows and appends the column number. Column 2 is a two-line
            // range. Columns 3 and 4 hold generated text that is mostly unique.
            switch (c % 5) {
            case 0:
                row.append(QString::fromUtf16(kinds[r % 3]));
                break;
            case 1:
                row.append(QString::fromUtf16(stores[(r / 7) % 5]) + QString::number(c));
                break;
            case 2:
                // Example: row 1, column 2 gives "A000102->A000152\r\nB000102->B000152". The CR LF
                // forces quoting in the CSV.
                row.append(QStringLiteral("A%1->A%2\r\nB%1->B%2")
                               .arg(r * 100 + c, 6, 10, QLatin1Char('0'))
                               .arg(r * 100 + c + 50, 6, 10, QLatin1Char('0')));
                break;
            default: {
                QString s = QStringLiteral("票券第");
                // v starts at r*columns+c, and its six base-7 digits pick six characters. Example:
                // row 0, column 3 gives v 3, so the first character is 0x4E00+933. Every later
                // digit is 0 and gives 0x4E00+k*97.
                for (int k = 0, v = r * columns + c; k < 6; ++k, v /= 7)
                    s.append(QChar(char16_t(0x4E00 + (v % 7) * 311 + k * 97)));
                s.append(QStringLiteral("號"));
                row.append(s);
            }
            }
        }
        out.append(row);
    }
    return out;
}

// A plain CSV writer: fields quoted only when they hold a comma, a quote or a
// line break; UTF-8, converted in large pieces.
void appendCsvField(QString &line, const QString &text)
{
    bool quote = false;
    for (QChar ch : text) {
        // One comma, quote, CR or LF is enough to quote the whole field. Inside quotes, each quote
        // is written twice.
        if (ch == u',' || ch == u'"' || ch == u'\n' || ch == u'\r') {
            quote = true;
            break;
        }
    }
    if (!quote) {
        line.append(text);
        return;
    }
    line.append(u'"');
    for (QChar ch : text) {
        if (ch == u'"')
            line.append(u'"');
        line.append(ch);
    }
    line.append(u'"');
}

bool writeCsv(const QList<QStringList> &rows, const QString &fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QString text;
    text.reserve(1 << 20);
    for (const QStringList &row : rows) {
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c > 0)
                text.append(u',');
            appendCsvField(text, row.at(c));
        }
        text.append(QStringLiteral("\r\n"));
        // The text is converted and written once it passes 2^19 characters. The reserve of 2^20
        // leaves room for the row that crosses that mark.
        if (text.size() > (1 << 19)) {
            file.write(text.toUtf8());
            text.clear();
        }
    }
    file.write(text.toUtf8());
    // QSaveFile only replaces the target on a successful commit. A failed write therefore returns
    // false without leaving a partial CSV.
    return file.commit();
}

// Returns the fastest run in milliseconds, or -1 as soon as any run reports failure. With zero
// runs it returns 1e300.
template <typename F> double bestOf(int runs, F &&run)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        if (!run())
            return -1;
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main()
{
    ScriptedPlatform platform;
    const int rows = 65000, columns = 15;
    const QList<QStringList> data = reportRows(rows, columns);
    const QString xls = platform.tempPath() + QStringLiteral("/bench.xls");
    const QString csv = platform.tempPath() + QStringLiteral("/bench.csv");

    const double csvMs = bestOf(3, [&] { return writeCsv(data, csv); });
    const double xlsMs = bestOf(3, [&] { return Save2XLS(data, columns, xls); });
    if (csvMs < 0 || xlsMs < 0) {
        std::fprintf(stderr, "writing failed\n");
        return 1;
    }
    std::printf("%d rows x %d columns of Chinese text\n", rows, columns);
    std::printf("CSV  %8.1f ms  %10lld bytes\n", csvMs, qlonglong(QFileInfo(csv).size()));
    std::printf("XLS  %8.1f ms  %10lld bytes\n", xlsMs, qlonglong(QFileInfo(xls).size()));
    // Both times are the best of three runs, so the ratio compares the fastest write of each
    // format.
    std::printf("ratio XLS/CSV: %.2f (aim: under 3)\n", xlsMs / csvMs);
    return 0;
}
