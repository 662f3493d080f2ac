// generate, BulkWriter (SQLite prepared inserts, PostgreSQL COPY), exec, scalar: writing a
// ticket plan into a suite's main database.

#include "generator.h"

#include "platform/dbconnection.h"
#include "schema.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <memory>

namespace generator {

namespace {

// Rows into one table, field by field, as fast as the database takes them.
class BulkWriter
{
public:
    virtual ~BulkWriter() = default;
    // Protocol: start names the table and columns, then each row is one text, number or null call
    // per column in that order followed by endRow, and finish closes the table; a false return
    // leaves the reason in error. run uses one writer for TK_C, TK_H and TK_I in turn.
    virtual bool start(const QByteArray &table, const QList<QByteArray> &columns) = 0;
    virtual void text(const QByteArray &value) = 0;
    virtual void number(qint64 value) = 0;
    virtual void null() = 0;
    virtual bool endRow() = 0;
    virtual bool finish() = 0;
    // Set by fail (and by CopyWriter::finish); run prefixes it with the table name.
    QString error;
};

// Writes through one prepared INSERT per table, binding fields by position and stepping once per
// row, inside whatever transaction the caller holds open.
class SqliteWriter : public BulkWriter
{
public:
    explicit SqliteWriter(sqlite3 *db) : m_db(db) {}
    ~SqliteWriter() override { sqlite3_finalize(m_stmt); }

    bool start(const QByteArray &table, const QList<QByteArray> &columns) override
    {
        // Columns {"A", "B"} on table T give "INSERT INTO T (A, B) VALUES (?, ?)".
        QByteArray sql = "INSERT INTO " + table + " (" + columns.join(", ") + ") VALUES (";
        for (qsizetype i = 0; i < columns.size(); ++i)
            sql += i == 0 ? "?" : ", ?";
        sql += ')';
        // Drops the previous table's statement so the same writer can start the next table;
        // finalizing a null statement does nothing.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &m_stmt, nullptr) !=
            SQLITE_OK)
            return fail();
        m_field = 0;
        return true;
    }
    void text(const QByteArray &value) override
    {
        // The pre-increment makes the first field index 1, as SQLite numbers parameters from 1;
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since values such as ticketNumber results
        // are temporaries.
        sqlite3_bind_text(m_stmt, ++m_field, value.constData(), int(value.size()),
                          SQLITE_TRANSIENT);
    }
    void number(qint64 value) override { sqlite3_bind_int64(m_stmt, ++m_field, value); }
    void null() override { sqlite3_bind_null(m_stmt, ++m_field); }
    bool endRow() override
    {
        // Each row binds every column again after the reset below, so no binding from an earlier
        // row survives into the next.
        m_field = 0;
        const int rc = sqlite3_step(m_stmt);
        sqlite3_reset(m_stmt);
        // Any result but SQLITE_DONE, such as a constraint error, records sqlite3_errmsg and fails
        // the row.
        return rc == SQLITE_DONE || fail();
    }
    // Rows are already stored by endRow, so finishing only releases the statement and cannot fail.
    bool finish() override
    {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        return true;
    }

private:
    bool fail()
    {
        error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return false;
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    int m_field = 0;
};

// COPY ... FROM STDIN in text format, sent in blocks of about a megabyte.
class CopyWriter : public BulkWriter
{
public:
    explicit CopyWriter(PGconn *conn) : m_conn(conn) {}

    // After a successful COPY the server waits for data, and the connection takes no other command
    // until finish ends the copy.
    bool start(const QByteArray &table, const QList<QByteArray> &columns) override
    {
        const QByteArray sql = "COPY " + table + " (" + columns.join(", ") + ") FROM STDIN";
        PGresult *res = PQexec(m_conn, sql.constData());
        const bool ok = PQresultStatus(res) == PGRES_COPY_IN;
        PQclear(res);
        m_buffer.clear();
        m_first = true;
        return ok || fail();
    }
    void text(const QByteArray &value) override
    {
        separate();
        for (const char c : value) {
            // Backslash, tab, newline and carriage return are COPY text syntax, so each becomes a
            // backslash escape; a value a<TAB>b goes out as a\tb. Other bytes, including those of
            // UTF-8 characters, pass unchanged.
            switch (c) {
            case '\\':
                m_buffer += "\\\\";
                break;
            case '\t':
                m_buffer += "\\t";
                break;
            case '\n':
                m_buffer += "\\n";
                break;
            case '\r':
                m_buffer += "\\r";
                break;
            default:
                m_buffer += c;
            }
        }
    }
    void number(qint64 value) override
    {
        separate();
        m_buffer += QByteArray::number(value);
    }
    void null() override
    {
        separate();
        // \N is COPY's null marker; an empty text() field stays an empty string, and singleTickets
        // writes both kinds.
        m_buffer += "\\N";
    }
    bool endRow() override
    {
        m_buffer += '\n';
        m_first = true;
        // A block goes to the server once the buffer reaches 1 << 20 = 1048576 bytes; the check
        // comes only at row ends, so a block may exceed that by one row.
        return m_buffer.size() < (1 << 20) || flush();
    }
    bool finish() override
    {
        // Sends what is left, then ends the copy normally; rows the server rejects, for example by
        // a constraint, show up only in the results read below, never in endRow.
        if (!flush() || PQputCopyEnd(m_conn, nullptr) != 1)
            return fail();
        bool ok = true;
        // Results are read until PQgetResult returns null, which frees the connection for the next
        // command; the last failing result's message is kept.
        while (PGresult *res = PQgetResult(m_conn)) {
            if (PQresultStatus(res) != PGRES_COMMAND_OK) {
                ok = false;
                error = QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
            }
            PQclear(res);
        }
        return ok;
    }

private:
    void separate()
    {
        if (!m_first)
            m_buffer += '\t';
        m_first = false;
    }
    bool flush()
    {
        // An empty buffer is not sent; any return but 1 from PQputCopyData counts as failure.
        if (!m_buffer.isEmpty() &&
            PQputCopyData(m_conn, m_buffer.constData(), int(m_buffer.size())) != 1)
            return fail();
        m_buffer.clear();
        return true;
    }
    bool fail()
    {
        error = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        return false;
    }

    PGconn *m_conn;
    QByteArray m_buffer;
    bool m_first = true;
};

// Contact fields for a made-up customer, kept as UTF-8 bytes ready for text().
struct Customer
{
    QByteArray name, tel1, tel2, mobile, zip, addr1, addr2;
};

// Builds the same 1000 customers on every call, each field derived from its index i by fixed
// modular formulas.
QList<Customer> customers()
{
    static const char *const companies[] = {
        "台灣電子股份有限公司", "大同貿易有限公司", "永豐建設", "新光實業",
        "福利委員會",           "中華物流"};
    static const char *const surnames[] = {"王", "林", "陳", "張", "李", "黃", "吳", "劉"};
    static const char *const given[] = {"小明", "美華", "大同", "志強", "淑芬", "建國", "雅婷"};
    static const char *const cities[][2] = {{"100", "台北市"}, {"220", "新北市"},
                                            {"300", "新竹市"}, {"400", "台中市"},
                                            {"700", "台南市"}, {"800", "高雄市"}};
    QList<Customer> list;
    for (int i = 0; i < 1000; ++i) {
        Customer c;
        // Every fifth index is a company, the rest a surname plus a given name; i = 3 takes
        // surnames[3] and given[0], i = 10 takes companies[4].
        c.name = i % 5 == 0 ? QByteArray(companies[i % 6])
                            : QByteArray(surnames[i % 8]) + given[(i / 8) % 7];
        const auto &city = cities[i % 6];
        // For i = 3 this gives 0 + 5, 2000 + 21 and 1000 + 39, so "05-2021-1039"; the middle part
        // stays within 2000..9999 and the last within 1000..9999.
        c.tel1 = QByteArray("0") + QByteArray::number(2 + i % 7) + '-' +
                 QByteArray::number(2000 + i * 7 % 8000) + '-' +
                 QByteArray::number(1000 + i * 13 % 9000);
        // Only every third customer has a second number, and it repeats the first.
        c.tel2 = i % 3 == 0 ? c.tel1 : QByteArray();
        c.mobile = "09" + QByteArray::number(10 + i % 90) + '-' +
                   QByteArray::number(100 + i * 31 % 900) + '-' +
                   QByteArray::number(100 + i * 17 % 900);
        c.zip = city[0];
        c.addr1 = city[1];
        c.addr2 = QByteArray("中正路") + QByteArray::number(1 + i % 300) + "號";
        list.append(c);
    }
    return list;
}

// Indexed by IssueBatch::remark; half the entries are empty, and the quote in the last needs no
// escaping because neither writer builds SQL from values.
const char *const remarks[] = {"", "", "", "", "週年慶", "年終禮券", "員工福利", "客戶贈品 'VIP'"};

// Caches each date's yyyy-MM-dd text by Julian day, so a date repeated across many rows is
// formatted once.
class DateTexts
{
public:
    QByteArray day(const QDate &date)
    {
        auto it = m_days.find(date.toJulianDay());
        if (it == m_days.end())
            it = m_days.insert(date.toJulianDay(),
                               date.toString(QStringLiteral("yyyy-MM-dd")).toLatin1());
        return *it;
    }
    QByteArray at(const QDate &date, const char *time) { return day(date) + ' ' + time; }

private:
    QHash<qint64, QByteArray> m_days;
};

// Values go bound, or written for the server (db::Connection::select), never
// pasted in. Statements without values run as they are: PostgreSQL prepares
// no TRUNCATE, DDL or ANALYZE.
bool exec(db::Connection &conn, const QString &sql, const QVariantList &values, QString *error,
          QSqlQuery *out = nullptr)
{
    QSqlQuery q;
    ErrInfo err;
    const bool ok =
        values.isEmpty() ? conn.select(sql, q, &err) : conn.select(sql, values, q, &err);
    // The error is the driver's description, a newline, then the failing SQL; out is only filled
    // on success.
    if (!ok) {
        *error = err.description + QStringLiteral("\n") + sql;
        return false;
    }
    if (out)
        *out = std::move(q);
    return true;
}

qint64 scalar(db::Connection &conn, const QString &sql, QString *error, bool *ok,
              const QVariantList &values = {})
{
    QSqlQuery q;
    *ok = exec(conn, sql, values, error, &q) && q.next();
    return *ok ? q.value(0).toLongLong() : 0;
}

class Writer
{
public:
    Writer(db::Connection &connection, const TicketPlan &plan, const Options &options,
           const Progress &progress)
        : m_connection(connection), m_db(connection.database()), m_plan(plan), m_options(options),
          m_progress(progress), m_kind(schema::kindOf(connection)),
          m_rng(options.scale.seed ^ 0x5EED5EEDULL)
    {
    }

    bool run(Result *result, QString *error);

private:
    bool statement(const QString &sql, QString *error)
    {
        return exec(m_connection, sql, {}, error);
    }
    bool codesAndStores(QString *error);
    bool issueBatches(BulkWriter &out);
    bool salesBatches(BulkWriter &out);
    bool singleTickets(BulkWriter &out);
    bool counters(QString *error);
    void step(const QString &what)
    {
        // Reports elapsed time with one decimal: 12345 ms gives "what (12.3 s)".
        if (m_progress)
            m_progress(
                QStringLiteral("%1 (%2 s)").arg(what).arg(m_clock.elapsed() / 1000.0, 0, 'f', 1));
    }

    db::Connection &m_connection;
    QSqlDatabase m_db;
    // Plan, options and progress are held by reference; in generate they outlive the Writer.
    const TicketPlan &m_plan;
    const Options &m_options;
    const Progress &m_progress;
    schema::Kind m_kind;
    Random m_rng;
    DateTexts m_dates;
    QList<Customer> m_customers = customers();
    // Sale batch number per sale run index, filled by salesBatches and read by singleTickets, so
    // TK_H must be written before TK_I.
    std::vector<QByteArray> m_saleNumbers;
    QElapsedTimer m_clock;
    qint64 m_returned = 0;
};

bool Writer::codesAndStores(QString *error)
{
    // One timestamp for every code and store row this call inserts.
    const QString now =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    bool ok = true;
    for (const TicketTypeCode &t : m_plan.types) {
        const qint64 n = scalar(m_connection,
                                QStringLiteral("SELECT count(*) FROM xxCODE WHERE CodeType = "
                                               "'TKType' AND Code = ?"),
                                error, &ok, {t.code});
        if (!ok)
            return false;
        // Only missing codes are inserted; an existing TKType row keeps its description, so reruns
        // add nothing twice.
        if (n == 0 &&
            !exec(m_connection,
                  QStringLiteral("INSERT INTO xxCODE (CodeType, Code, Dscp, Remark, FileDate) "
                                 "VALUES ('TKType', ?, ?, '', ?)"),
                  {t.code, t.name, now}, error))
            return false;
    }
    for (const StoreRow &s : m_plan.stores) {
        const qint64 n =
            scalar(m_connection, QStringLiteral("SELECT count(*) FROM store WHERE StoreID = ?"),
                   error, &ok, {s.id});
        if (!ok)
            return false;
        // Likewise for stores: an existing StoreID is left as it is.
        if (n == 0 && !exec(m_connection,
                            QStringLiteral("INSERT INTO store (StoreID, StoreName, ZoneNo, ListNo, "
                                           "FileDate) VALUES (?, ?, ?, ?, ?)"),
                            {s.id, s.name, s.zone, s.listNo, now}, error))
            return false;
    }
    return true;
}

bool Writer::issueBatches(BulkWriter &out)
{
    // One TK_C row per issue batch, with fields written in exactly the column order given here.
    if (!out.start("TK_C",
                   {"CSNO", "TKType", "TKDscp", "TKNoB", "TKNoE", "TKDate", "TKValidDate",
                    "TKCount", "TKCountU", "TKCountD", "TKPrice", "StoreID", "Remark", "FileDate"}))
        return false;
    for (const IssueBatch &b : m_plan.batches) {
        const TicketTypeCode &type = m_plan.types[b.type];
        out.text(b.csno.toLatin1());
        out.text(type.code.toLatin1());
        out.text(type.name.toUtf8());
        out.text(ticketNumber(b.prefix, b.firstSeq, m_plan.seqLens));
        // The batch covers firstSeq through firstSeq + count - 1: firstSeq 1 and count 500 give
        // the numbers for 1 and 500.
        out.text(ticketNumber(b.prefix, b.firstSeq + b.count - 1, m_plan.seqLens));
        out.text(m_dates.day(b.date));
        out.text(m_dates.day(b.validDate));
        out.number(b.count);
        // TKCountU, TKCountD and TKPrice start at 0 for an issue batch.
        out.number(0);
        out.number(0);
        out.number(0);
        out.text(m_plan.stores[b.store].id.toLatin1());
        out.text(QByteArray(remarks[b.remark]));
        out.text(m_dates.at(b.date, "09:30:00"));
        if (!out.endRow())
            return false;
    }
    return out.finish();
}

bool Writer::salesBatches(BulkWriter &out)
{
    // Sales batch numbers count up per sale day, in the order the runs are written.
    QHash<qint64, int> perDay;
    m_saleNumbers.resize(m_plan.sales.size());
    if (!out.start("TK_H",
                   {"CSNO",    "TKBatch",     "TKType",  "TKDscp",  "TKNoB", "TKNoE",  "TKDateS",
                    "StoreID", "TKValidDate", "TKCount", "TKPrice", "TKAmt", "TKCust", "TEL1",
                    "TEL2",    "Mobile",      "ZIP",     "ADDR1",   "ADDR2", "Remark", "FileDate"}))
        return false;
    for (const IssueBatch &b : m_plan.batches) {
        const TicketTypeCode &type = m_plan.types[b.type];
        // A batch's sale runs are the contiguous range firstSale .. firstSale + saleCount - 1 of
        // m_plan.sales.
        for (int r = b.firstSale; r < b.firstSale + b.saleCount; ++r) {
            const SaleRun &run = m_plan.sales[r];
            const QDate day = b.date.addDays(run.dayOffset);
            // perDay counts runs per sale day: the third run on a day gets n = 3 and the number
            // S<yyyyMMdd>-0003; rightJustified pads but never cuts, so a 10000th run gets five
            // digits.
            const int n = ++perDay[day.toJulianDay()];
            m_saleNumbers[r] = 'S' + day.toString(QStringLiteral("yyyyMMdd")).toLatin1() + '-' +
                               QByteArray::number(n).rightJustified(4, '0');
            const Customer &c = m_customers[run.customer];
            out.text(b.csno.toLatin1());
            out.text(m_saleNumbers[r]);
            out.text(type.code.toLatin1());
            out.text(type.name.toUtf8());
            out.text(ticketNumber(b.prefix, run.firstSeq, m_plan.seqLens));
            out.text(ticketNumber(b.prefix, run.firstSeq + run.count - 1, m_plan.seqLens));
            out.text(m_dates.day(day));
            out.text(m_plan.stores[run.store].id.toLatin1());
            out.text(m_dates.day(b.validDate));
            out.number(run.count);
            out.number(type.price);
            // TKAmt is count times unit price: 20 tickets at 500 give 10000.
            out.number(run.count * type.price);
            out.text(c.name);
            out.text(c.tel1);
            out.text(c.tel2);
            out.text(c.mobile);
            out.text(c.zip);
            out.text(c.addr1);
            out.text(c.addr2);
            // Every fourth customer index is labelled as a company purchase.
            out.text(run.customer % 4 == 0 ? QByteArray("公司採購") : QByteArray());
            out.text(m_dates.at(day, "14:00:00"));
            if (!out.endRow())
                return false;
        }
    }
    return out.finish();
}

bool Writer::singleTickets(BulkWriter &out)
{
    if (!out.start("TK_I", {"TKNo", "CSNO", "TKBatch", "TKType", "TKDateS", "StoreID", "TKDateU",
                            "UStoreID", "DelMark", "TKRemark", "TKPrice", "FileDate", "UpdDate"}))
        return false;
    // Exactly the asked share taken back, chosen as the tickets stream by.
    qint64 ticketsLeft = m_options.scale.tickets;
    qint64 returnsLeft = m_plan.returned;
    const int stores = int(m_plan.stores.size());
    for (const IssueBatch &b : m_plan.batches) {
        const TicketTypeCode &type = m_plan.types[b.type];
        const QByteArray csno = b.csno.toLatin1();
        const QByteArray code = type.code.toLatin1();
        for (int r = b.firstSale; r < b.firstSale + b.saleCount; ++r) {
            const SaleRun &run = m_plan.sales[r];
            const QDate day = b.date.addDays(run.dayOffset);
            // These values are the same for every ticket of the run, so they are computed once per
            // run.
            const QByteArray saleDay = m_dates.day(day);
            const QByteArray saleStore = m_plan.stores[run.store].id.toLatin1();
            const QByteArray fileDate = m_dates.at(day, "14:00:00");
            for (qint64 seq = run.firstSeq; seq < run.firstSeq + run.count; ++seq) {
                const bool returned = m_rng.below(ticketsLeft) < returnsLeft;
                --ticketsLeft;
                out.text(ticketNumber(b.prefix, seq, m_plan.seqLens));
                out.text(csno);
                out.text(m_saleNumbers[r]);
                out.text(code);
                out.text(saleDay);
                out.text(saleStore);
                QDate back;
                if (returned) {
                    --returnsLeft;
                    ++m_returned;
                    // A returned ticket gets a return day between(1, 90) days after the sale, a
                    // random store, and an UpdDate at 18:00 that day.
                    back = day.addDays(m_rng.between(1, 90));
                    out.text(m_dates.day(back));
                    out.text(m_plan.stores[m_rng.below(stores)].id.toLatin1());
                } else {
                    // Unreturned: TKDateU is null while UStoreID is an empty string, and UpdDate
                    // below is null.
                    out.null();
                    out.text(QByteArray(""));
                }
                out.text(QByteArray(""));
                out.text(QByteArray(""));
                out.number(type.price);
                out.text(fileDate);
                if (returned)
                    out.text(m_dates.at(back, "18:00:00"));
                else
                    out.null();
                if (!out.endRow())
                    return false;
            }
        }
    }
    return out.finish();
}

bool Writer::counters(QString *error)
{
    const QString now =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // For each day's batch count, the TK_C counter row for that yyyyMMdd key is deleted and
    // written again with NoNext = count + 1, e.g. 3 batches give 4; deleting first keeps one row
    // per day.
    for (const auto &[day, count] : m_plan.batchesPerDay) {
        const QString key = day.toString(QStringLiteral("yyyyMMdd"));
        if (!exec(m_connection,
                  QStringLiteral("DELETE FROM xxNO WHERE NoCode = 'TK_C' AND NoBy = ?"), {key},
                  error) ||
            !exec(m_connection,
                  QStringLiteral("INSERT INTO xxNO (NoCode, NoBy, NoNext, FileDate, UpdDate) "
                                 "VALUES ('TK_C', ?, ?, ?, ?)"),
                  {key, count + 1, now, now}, error))
            return false;
    }
    return true;
}

bool Writer::run(Result *result, QString *error)
{
    m_clock.start();
    // The CREATE INDEX statements of the tickets script are kept, to be dropped before loading and
    // recreated after it.
    const QStringList tickets =
        schema::statementsOf(schema::scriptText(m_kind, QStringLiteral("tickets")));
    QStringList createIndexes;
    for (const QString &s : tickets) {
        if (s.startsWith(QLatin1String("CREATE INDEX"), Qt::CaseInsensitive))
            createIndexes.append(s);
    }

    // Everything from emptying the tables to recreating the indexes runs in this one transaction;
    // ANALYZE runs after commit.
    db::Transaction transaction(m_connection);
    ErrInfo err;
    if (!transaction.begin(&err)) {
        *error = err.description;
        return false;
    }
    if (m_options.replace) {
        // PostgreSQL empties all three tables in one TRUNCATE; SQLite deletes TK_I, TK_H, then
        // TK_C, each only if the previous one succeeded. The TK_C counters in xxNO go too.
        const bool ok =
            m_kind == schema::Kind::PostgreSQL
                ? statement(QStringLiteral("TRUNCATE TK_I, TK_H, TK_C RESTART IDENTITY"), error)
                : statement(QStringLiteral("DELETE FROM TK_I"), error) &&
                      statement(QStringLiteral("DELETE FROM TK_H"), error) &&
                      statement(QStringLiteral("DELETE FROM TK_C"), error);
        if (!ok || !statement(QStringLiteral("DELETE FROM xxNO WHERE NoCode = 'TK_C'"), error))
            return false;
    }
    // Loading into bare tables and indexing afterwards is several times
    // faster; the index statements come from the schema itself.
    static const QRegularExpression indexName(QStringLiteral("EXISTS\\s+(\\w+)\\s+ON"),
                                              QRegularExpression::CaseInsensitiveOption);
    for (const QString &create : std::as_const(createIndexes)) {
        // Captures the word between EXISTS and ON: "CREATE INDEX IF NOT EXISTS ix_tk ON TK_I
        // (TKNo)" gives ix_tk; a statement without that pattern gives an empty name and nothing is
        // dropped.
        const QString name = indexName.match(create).captured(1);
        if (!name.isEmpty() && !statement(QStringLiteral("DROP INDEX IF EXISTS ") + name, error))
            return false;
    }
    if (!codesAndStores(error))
        return false;
    step(QStringLiteral("codes and stores"));

    std::unique_ptr<BulkWriter> out;
    const QVariant handle = m_db.driver()->handle();
    if (m_kind == schema::Kind::PostgreSQL) {
        // The QVariant stores the pointer itself, so data() points to a PGconn pointer that is
        // read out; the type name is accepted under both spellings, PGconn* and pg_conn*.
        PGconn *pg = (qstrcmp(handle.typeName(), "PGconn*") == 0 ||
                      qstrcmp(handle.typeName(), "pg_conn*") == 0)
                         ? *static_cast<PGconn *const *>(handle.data())
                         : nullptr;
        if (pg)
            out = std::make_unique<CopyWriter>(pg);
    } else {
        sqlite3 *lite = qstrcmp(handle.typeName(), "sqlite3*") == 0
                            ? *static_cast<sqlite3 *const *>(handle.data())
                            : nullptr;
        if (lite)
            out = std::make_unique<SqliteWriter>(lite);
    }
    if (!out) {
        *error = QStringLiteral("no native handle for driver ") + m_db.driverName() +
                 QStringLiteral(" (") + QString::fromLatin1(handle.typeName()) + u')';
        return false;
    }
    // Each table's failure is reported with the table name in front of the writer's own message.
    if (!issueBatches(*out)) {
        *error = QStringLiteral("TK_C: ") + out->error;
        return false;
    }
    step(QStringLiteral("TK_C: %1 issue batches").arg(m_plan.batches.size()));
    if (!salesBatches(*out)) {
        *error = QStringLiteral("TK_H: ") + out->error;
        return false;
    }
    step(QStringLiteral("TK_H: %1 sales batches").arg(m_plan.sales.size()));
    if (!singleTickets(*out)) {
        *error = QStringLiteral("TK_I: ") + out->error;
        return false;
    }
    step(QStringLiteral("TK_I: %1 single tickets, %2 taken back")
             .arg(m_options.scale.tickets)
             .arg(m_returned));
    // Releases the writer before the remaining statements run through the Qt connection.
    out.reset();
    if (!counters(error))
        return false;
    // Indexes are rebuilt once, over the loaded rows, still inside the transaction.
    for (const QString &create : std::as_const(createIndexes)) {
        if (!statement(create, error))
            return false;
    }
    step(QStringLiteral("counters and indexes"));
    if (!transaction.commit(&err)) {
        *error = err.description;
        return false;
    }
    // Statistics are gathered after commit, on PostgreSQL for the three ticket tables only; if
    // this fails, the loaded rows stay committed although run returns false.
    if (!statement(m_kind == schema::Kind::PostgreSQL ? QStringLiteral("ANALYZE TK_C, TK_H, TK_I")
                                                      : QStringLiteral("ANALYZE"),
                   error))
        return false;
    step(QStringLiteral("statistics"));

    result->batches = qint64(m_plan.batches.size());
    result->sales = qint64(m_plan.sales.size());
    result->tickets = m_options.scale.tickets;
    result->returned = m_returned;
    result->issued = m_plan.issued;
    result->seqLens = m_plan.seqLens;
    result->seconds = m_clock.elapsed() / 1000.0;
    return true;
}

} // namespace

bool generate(db::Connection &connection, const Options &options, Result *result, QString *error,
              const Progress &progress)
{
    QString ignored;
    // Null error or result pointers are replaced by locals, so every later step can write through
    // them.
    if (!error)
        error = &ignored;
    Result local;
    if (!result)
        result = &local;
    // The writers use the native handles of Qt's own two drivers.
    const db::Dialect::Kind kind = connection.dialect().kind();
    if (kind != db::Dialect::Kind::SQLite && kind != db::Dialect::Kind::PostgreSQL) {
        *error = QStringLiteral("SQLite or PostgreSQL only, not ") + connection.driverName();
        return false;
    }
    bool ok = false;
    // The set-up's "already exists" notices are no news here.
    if (kind == db::Dialect::Kind::PostgreSQL)
        exec(connection, QStringLiteral("SET client_min_messages = warning"), {}, error);
    // A count on xxPARAM fails when the table is absent, which marks a database that is not a
    // suite main database.
    scalar(connection, QStringLiteral("SELECT count(*) FROM xxPARAM"), error, &ok);
    if (!ok) {
        *error = QStringLiteral("not a suite main database (no xxPARAM): ") + *error;
        return false;
    }
    // The ticket tables as the schema wants them now (PostgreSQL: collations).
    if (!schema::apply(connection, QStringLiteral("tickets"), error))
        return false;
    // Without replace, loading into tables that already hold rows is refused, with the row count
    // in the message.
    if (!options.replace) {
        const qint64 held = scalar(connection,
                                   QStringLiteral("SELECT (SELECT count(*) FROM TK_C) + (SELECT "
                                                  "count(*) FROM TK_H) + (SELECT count(*) FROM "
                                                  "TK_I)"),
                                   error, &ok);
        if (!ok)
            return false;
        if (held > 0) {
            *error = QStringLiteral("the ticket tables already hold %1 rows; --replace empties "
                                    "them first")
                         .arg(held);
            return false;
        }
    }
    QSqlQuery q;
    int seqLens = 0;
    // TKSeqLens comes from xxPARAM as trimmed text; a missing row, a failed query, non-numeric
    // text or a value of 0 or less all fall back to 5.
    if (exec(connection,
             QStringLiteral("SELECT ParamValue FROM xxPARAM WHERE ParamID = 'TKSeqLens'"), {},
             error, &q) &&
        q.next())
        seqLens = q.value(0).toString().trimmed().toInt();
    q = QSqlQuery();
    if (seqLens <= 0)
        seqLens = 5;

    TicketPlan plan;
    // The plan fixes every batch, sale run and the returned count before anything is written.
    if (!makeTicketPlan(options.scale, seqLens, &plan, error))
        return false;
    Writer writer(connection, plan, options, progress);
    return writer.run(result, error);
}

} // namespace generator
