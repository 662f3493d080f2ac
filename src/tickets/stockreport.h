#pragma once

// StockRangeWalk, StockBatch, StockLine, stock report texts and statements:
// the ticket stock report without a window.

#include <QList>
#include <QString>
#include <QStringList>

namespace stockreport {

inline const QString reportTitle = QStringLiteral("票卷庫存統計表");
inline const QString tableSeparators = QStringLiteral("|;");
inline const QString tableFormat =
    QStringLiteral("1300|900|900|2000|1100|1100|1100|1100|>900|>900|>900|2800;");
inline const QString columnTitles = QStringLiteral(
    "批次號|分店別|票券類型|票券名稱|票券起號|票券迄號|發行日期|有效日期|發行張數|售出張數|"
    "庫存張數|庫存編號");
// The export grid of the preview is given more columns than a line has cells.
constexpr int exportColumns = 15;
constexpr int lineCells = 12;
constexpr int fontSize = 9;

struct Column
{
    QString title;
    int width = 0; // twips
    bool rightAligned = false;
};
// The twelve columns as the table format and the titles give them.
QList<Column> columns();

// The ticket number split of the batch list: prefix, then seqLens digits.
QString plusTicket(const QString &ticketNo, int seqLens);
QString minusTicket(const QString &ticketNo, int seqLens);

// Walks the sold numbers of one batch in ascending text order and builds its
// stock ranges as it goes; only the previous number is kept.
class StockRangeWalk
{
public:
    StockRangeWalk(const QString &first, const QString &last, int seqLens);

    // False once a range end had to be computed from a number shorter than
    // the sequence length; the report is then abandoned.
    bool add(const QString &sold);
    // Closes the walk; false when it failed.
    bool finish();

    qint64 seen() const { return m_seen; }
    // The ranges "A->B", one per line (CR LF between them).
    QString ranges() const { return m_ranges; }
    bool failed() const { return !m_error.isEmpty(); }
    QString errorString() const { return m_error; }

private:
    void addRange(const QString &from, const QString &to);
    bool end(const QString &ticketNo, int step, QString *out);

    QString m_first;
    QString m_last;
    int m_seqLens;
    QString m_previous;
    qint64 m_previousSeq = 0;
    qint64 m_seen = 0;
    QString m_ranges;
    QString m_error;
    bool m_finished = false;
};

// The nine cells of a batch list row the report reads (columns 1 to 9, as
// displayed).
struct StockBatch
{
    QString csno;
    QString storeId;
    QString tkType;
    QString tkDscp;
    QString tkNoB;
    QString tkNoE;
    QString tkDate;
    QString tkValidDate;
    QString tkCount;

    // From a list row's cells in list order (column 0 is the record number).
    static StockBatch fromListRow(const QStringList &cells);
};

// One report line: the twelve cells of a batch.
struct StockLine
{
    QStringList cells;

    // "c1|c2|...|c12;" in the table separators.
    QString text() const;
};

// The line of a batch; false when the issued count is not a number.
bool makeStockLine(const StockBatch &batch, qint64 sold, const QString &ranges, StockLine *line,
                   QString *error);

// The two statements per batch: the sold count (column TKCountS) and the
// sold numbers in ascending order.
QString soldCountSql(const StockBatch &batch);
QString soldNumbersSql(const StockBatch &batch);

} // namespace stockreport
