// db::Connection, db::Transaction, withValues, statementsRun: connections opened from suite
// connection strings, and the statements run on them.
#include "dbconnection.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QStringList>
#include <QThread>

#include <atomic>

namespace db {

namespace {

// Connections are opened and used in worker threads too.
std::atomic<int> g_connectionCounter = 0;
// Incremented by every call of Connection::run, including calls that fail or are refused because
// the connection was lost. callProcedure does not go through run, so procedure calls are not
// counted.
std::atomic<quint64> g_statements = 0;
// setServerTimeout clamps this to 0 or more. Connection::open reads it only when it is given a
// negative serverTimeout.
int g_serverTimeout = DefaultServerTimeoutSeconds;

// A function-local static, built on first use. While it holds an empty std::function,
// reconnectIfLost tells no one.
ReconnectReporter &reconnectReporter()
{
    static ReconnectReporter reporter;
    return reporter;
}

} // namespace

namespace {

// Gives one value as SQL text for withValues. Invalid and null variants of any type both become
// NULL rather than a typed literal.
QString valueLiteral(const QVariant &value, TextQuoting quoting)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Not-a-number and the infinities have no digits; the server reads them as texts.
        if (!qIsFinite(d))
            return textLiteral(value.toString(), quoting);
        // Seventeen significant digits let any double read back as the same value, so 0.1 is
        // written as 0.10000000000000001.
        return QString::number(d, 'g', 17);
    }
    case QMetaType::QDate:
        return textLiteral(value.toDate().toString(Qt::ISODate), quoting);
    case QMetaType::QTime:
        return textLiteral(value.toTime().toString(QStringLiteral("HH:mm:ss.zzz")), quoting);
    case QMetaType::QDateTime:
        // Times and stamps keep their milliseconds. A QDateTime is written in its own time, with
        // no zone mark.
        return textLiteral(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
                           quoting);
    case QMetaType::QByteArray:
        // The bytes are read as UTF-8 and quoted like any text, not as a binary literal.
        return textLiteral(QString::fromUtf8(value.toByteArray()), quoting);
    default:
        return textLiteral(value.toString(), quoting);
    }
}

// The length of the dollar quote ("$$", "$tag$") that starts at i, or 0.
qsizetype dollarQuote(const QString &sql, qsizetype i)
{
    // Not after a name's character: "a$1" and the like are names.
    if (i > 0 && (sql[i - 1].isLetterOrNumber() || sql[i - 1] == u'_'))
        return 0;
    // Tag characters are letters and underscores, with digits allowed only after the first. For
    // "$1" the scan stops at once on the digit and, finding no "$" there, returns 0, so the text
    // stays a plain parameter. For "$tag$" at 0, j stops at 4 and the length is 5.
    qsizetype j = i + 1;
    while (j < sql.size() &&
           (sql[j].isLetter() || sql[j] == u'_' || (j > i + 1 && sql[j].isDigit())))
        ++j;
    return j < sql.size() && sql[j] == u'$' ? j - i + 1 : 0;
}

} // namespace

// Copies sql character by character, taking quoted texts and comments whole so that a "?" inside
// them stays as written. With values {5}, "a = ? AND b = '?'" gives "a = 5 AND b = '?'". A
// literal, quoted name, dollar text or block comment left open runs to the end of the statement.
QString withValues(const QString &sql, const QVariantList &values, TextQuoting quoting, bool *ok)
{
    QString out;
    // Sixteen characters per value is only an estimate of a literal's length; the string grows
    // past it as needed.
    out.reserve(sql.size() + 16 * values.size());
    qsizetype next = 0;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // A literal or a quoted name, the closing quote doubled inside; in
            // an E literal a backslash takes the next character along.
            const bool escapes = c == u'\'' && i > 0 &&
                                 (sql[i - 1] == u'E' || sql[i - 1] == u'e') &&
                                 (i < 2 || !(sql[i - 2].isLetterOrNumber() || sql[i - 2] == u'_'));
            qsizetype j = i + 1;
            while (j < n) {
                // An E prefix counts only when it stands alone. In E'a\'b' the backslash takes the
                // quote after it, while in NAME'x' the E ends a name, so escapes is false. A
                // backslash at the very end pushes j past n, and the qMin below pulls it back.
                if (escapes && sql[j] == u'\\') {
                    j += 2;
                    continue;
                }
                if (sql[j] == c) {
                    // A doubled quote, as in 'it''s', belongs to the text and does not end it.
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            j = qMin(j + 1, n);
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == u'$' && dollarQuote(sql, i) > 0) {
            // A dollar-quoted text ($$...$$, $tag$...$tag$).
            const QString tag = sql.mid(i, dollarQuote(sql, i));
            // The search starts after the opening tag, so "$$" cannot match itself. The closing
            // tag must be the same text, so "$a$ x $b$ y $a$" ends only at the second "$a$".
            qsizetype j = sql.indexOf(tag, i + tag.size());
            j = j < 0 ? n : j + tag.size();
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // The newline itself is left for the last branch to copy on the next pass.
            qsizetype j = sql.indexOf(u'\n', i);
            j = j < 0 ? n : j;
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == u'?') {
            // More marks than values fails at once, leaving the rest of the statement unread.
            if (next >= values.size()) {
                if (ok)
                    *ok = false;
                return {};
            }
            out += valueLiteral(values.at(next++), quoting);
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    // Fewer marks than values also fails, but only after the whole statement has been read.
    if (ok)
        *ok = next == values.size();
    return next == values.size() ? out : QString();
}

void setServerTimeout(int seconds)
{
    // Negative seconds become 0. Only connections opened afterwards take the new value.
    g_serverTimeout = qMax(0, seconds);
}

int serverTimeout()
{
    return g_serverTimeout;
}

void setReconnectReporter(ReconnectReporter reporter)
{
    reconnectReporter() = std::move(reporter);
}

quint64 statementsRun()
{
    return g_statements;
}

// The handle is emptied before removeDatabase because Qt wants no QSqlDatabase still using a name
// when it is removed. Copies returned by database() must be gone by then as well. This also runs
// when open fails, which unregisters the name.
Connection::~Connection()
{
    if (m_db.isOpen())
        m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

std::unique_ptr<Connection> Connection::open(const QString &connectionString, int connectTimeout,
                                             int commandTimeout, ErrInfo *err, int serverTimeout)
{
    const ConnectionTarget target = resolveConnectionString(connectionString);
    const Dialect &dialect = Dialect::forDriver(target.driver);
    auto fail = [err](int number, const QString &text) {
        if (err)
            *err = {number, text};
        return std::unique_ptr<Connection>();
    };

    // checkTarget fills err itself when it refuses the target.
    if (!dialect.checkTarget(target, err))
        return {};
    if (!QSqlDatabase::isDriverAvailable(target.driver))
        return fail(3706, QStringLiteral("找不到資料庫驅動程式: ") + target.driver);

    std::unique_ptr<Connection> c(new Connection);
    // Pre-incrementing the shared atomic counter gives each connection, in any thread, its own Qt
    // connection name, starting at 1.
    c->m_name = QStringLiteral("qv310-connection-%1").arg(++g_connectionCounter);
    c->m_connectionString = connectionString;
    c->m_provider = providerOf(connectionString);
    c->m_dataSource = target.dataSource;
    c->m_commandTimeout = qMax(0, commandTimeout);
    c->m_connectTimeout = connectTimeout;
    // A negative value copies the process setting as it stands now; later calls to
    // setServerTimeout do not change this connection.
    c->m_serverTimeout = serverTimeout < 0 ? g_serverTimeout : serverTimeout;
    c->m_db = QSqlDatabase::addDatabase(target.driver, c->m_name);
    c->m_db.setDatabaseName(target.databaseName);
    dialect.configure(c->m_db, target, connectTimeout, c->m_serverTimeout);

    // On failure, c is destroyed on return, and its destructor closes and unregisters the name.
    if (!c->m_db.open()) {
        const ErrInfo e = dialect.errorOf(c->m_db.lastError());
        return fail(e.number, e.description);
    }
    // forServer picks the dialect from the open database. prepareSession must then run on that
    // dialect, as reconnectIfLost does again after reopening.
    c->m_dialect = &dialect.forServer(c->m_db);
    c->m_dialect->prepareSession(c->m_db, c->m_commandTimeout);
    return c;
}

Connection::Parameters Connection::parameters() const
{
    // lockWait is carried along, so a worker's connection waits for locks as long as this one
    // does.
    return {m_connectionString, m_connectTimeout, m_commandTimeout, m_serverTimeout, m_lockWait};
}

std::unique_ptr<Connection> Connection::open(const Parameters &parameters, ErrInfo *err)
{
    std::unique_ptr<Connection> c = open(parameters.connectionString, parameters.connectTimeout,
                                         parameters.commandTimeout, err, parameters.serverTimeout);
    // The lock wait is set only after opening, so the open itself uses the default.
    if (c)
        c->setLockWait(parameters.lockWait);
    return c;
}

bool Connection::retryOnLock(const std::function<bool(ErrInfo &)> &attempt, ErrInfo *err)
{
    ErrInfo e;
    // Inside a transaction a failed statement may have ended it; the whole
    // transaction is what can be tried again.
    if (m_retrying || inTransaction()) {
        const bool ok = attempt(e);
        if (!ok && err)
            *err = e;
        return ok;
    }
    // Marks the repeating call. Statements that attempt runs through select or execute then try
    // once each, and only the whole attempt repeats.
    m_retrying = true;
    // With m_lockWait 0 the deadline has already passed, so a lock conflict ends after one try.
    // With 60, tries continue for about 60 seconds.
    const QDeadlineTimer deadline(qint64(m_lockWait) * 1000);
    bool ok = false;
    for (;;) {
        // e is cleared on each pass, so a lockConflict flag from an earlier try does not carry
        // over.
        e = {};
        ok = attempt(e);
        // Only failures the dialect marks as lockConflict repeat; any other error ends the loop at
        // once.
        if (ok || !e.lockConflict || deadline.hasExpired())
            break;
        // Random, so that waiting workstations do not keep meeting.
        QThread::msleep(QRandomGenerator::global()->bounded(10, 100));
    }
    m_retrying = false;
    // err receives only the last attempt's error.
    if (!ok && err)
        *err = e;
    return ok;
}

bool Connection::isLost() const
{
    return m_dialect->isLost(m_db);
}

bool Connection::reconnectIfLost(ErrInfo *err)
{
    // A connection that is not lost passes straight through without touching err.
    if (!isLost())
        return true;
    // A reopened session would not hold the transaction, so statements fail here until the caller
    // ends it.
    if (m_transactionOpen) {
        if (err)
            *err = {3709, QStringLiteral("與資料庫的連線已中斷, 交易已取消")};
        return false;
    }
    m_db.close();
    ErrInfo e;
    // Reopening keeps the settings made at open, but session preparation has to be run again.
    const bool ok = m_db.open();
    if (ok) {
        m_dialect->prepareSession(m_db, m_commandTimeout);
        // A successful reconnect still builds a notice for the reporter, but err is left alone and
        // the call returns true.
        e = {3709, QStringLiteral("與資料庫的連線曾中斷, 已重新連線")};
    } else {
        e = m_dialect->errorOf(m_db.lastError());
        e.description = QStringLiteral("與資料庫的連線已中斷, 重新連線失敗: ") + e.description;
        if (err)
            *err = e;
    }
    // The reporter is told after success and failure alike, after err has been filled.
    if (reconnectReporter())
        reconnectReporter()(*this, ok, e);
    return ok;
}

bool Connection::inTransaction() const
{
    return m_dialect->inTransaction(m_db, m_transactionOpen);
}

bool Connection::run(const QString &sql, const QVariantList *values, QSqlQuery &q, ErrInfo *err)
{
    // The count is taken before anything can fail.
    ++g_statements;
    if (!reconnectIfLost(err))
        return false;
    QString text = m_dialect->statement(sql);
    // A null values pointer means no marks are replaced at all; the select and execute overloads
    // without values pass null.
    const bool bind = values && m_dialect->bindsValues();
    if (values && !bind) {
        bool ok = false;
        // The values go into the text after the dialect's statement() rewrite, so the marks
        // counted are those of the rewritten text.
        text = withValues(text, *values, m_dialect->textQuoting(), &ok);
        if (!ok) {
            // The message quotes the caller's sql, not the rewritten text.
            if (err)
                *err = {3001, QStringLiteral("參數數目不符: ") + sql};
            return false;
        }
    }
    auto attempt = [&](ErrInfo &e) {
        // Each try gets a fresh QSqlQuery, so a retry does not reuse a failed query's state. q
        // keeps the last try's query.
        q = QSqlQuery(m_db);
        q.setForwardOnly(true);
        bool ok = false;
        if (bind) {
            // If prepare fails, the values are still added, but the && skips exec, and errorOf
            // reports prepare's error from q.
            ok = q.prepare(text);
            for (const QVariant &value : *values)
                q.addBindValue(value);
            ok = ok && q.exec();
        } else {
            ok = q.exec(text);
        }
        if (!ok) {
            e = m_dialect->errorOf(q);
            return false;
        }
        return true;
    };
    return retryOnLock(attempt, err);
}

bool Connection::select(const QString &sql, QSqlQuery &q, ErrInfo *err)
{
    return run(sql, nullptr, q, err);
}

bool Connection::select(const QString &sql, const QVariantList &values, QSqlQuery &q, ErrInfo *err)
{
    return run(sql, &values, q, err);
}

bool Connection::execute(const QString &sql, int *rowsAffected, ErrInfo *err)
{
    // The local query is dropped; only the count of changed rows is kept.
    QSqlQuery q;
    if (!run(sql, nullptr, q, err))
        return false;
    if (rowsAffected)
        *rowsAffected = q.numRowsAffected();
    return true;
}

bool Connection::execute(const QString &sql, const QVariantList &values, int *rowsAffected,
                         ErrInfo *err)
{
    QSqlQuery q;
    if (!run(sql, &values, q, err))
        return false;
    if (rowsAffected)
        *rowsAffected = q.numRowsAffected();
    return true;
}

bool Connection::callProcedure(const QString &name, const QVariantList &inputs,
                               QVariantMap &outputs, ErrInfo *err)
{
    // The connection is checked once before the repeated calls, not before each one.
    if (!reconnectIfLost(err))
        return false;
    // A procedure that failed has undone its own work, so it can run again.
    auto run = [&](ErrInfo &e) { return callProcedureOnce(name, inputs, outputs, &e); };
    return retryOnLock(run, err);
}

bool Connection::callProcedureOnce(const QString &name, const QVariantList &inputs,
                                   QVariantMap &outputs, ErrInfo *err)
{
    return m_dialect->callProcedure(m_db, name, inputs, outputs, err);
}

bool Connection::beginWriteTransaction(ErrInfo *err)
{
    // An empty begin statement means the dialect has none, and the plain transaction is used
    // instead.
    const QString begin = m_dialect->beginWrite();
    if (begin.isEmpty())
        return beginTransaction(err);
    // The begin statement runs as an ordinary statement, going through reconnection and lock
    // retrying. The flag is set only if it succeeds, and QSqlDatabase::transaction is not called
    // on this path.
    return m_transactionOpen = execute(begin, nullptr, err);
}

bool Connection::beginTransaction(ErrInfo *err)
{
    if (!reconnectIfLost(err))
        return false;
    if (!m_db.transaction()) {
        if (err)
            *err = m_dialect->errorOf(m_db.lastError());
        return false;
    }
    m_transactionOpen = true;
    const QString setting = m_dialect->transactionSetting(m_commandTimeout);
    // A failed setting rolls back the transaction just begun, which also clears the flag. err
    // keeps the setting's error.
    if (!setting.isEmpty() && !execute(setting, nullptr, err)) {
        rollback();
        return false;
    }
    return true;
}

bool Connection::commit(ErrInfo *err)
{
    // On failure the flag stays set, so the transaction still counts as open and must be rolled
    // back.
    if (!m_dialect->commit(m_db, err))
        return false;
    m_transactionOpen = false;
    return true;
}

bool Connection::rollback()
{
    // The flag is cleared first, so even a failing rollback leaves the flag saying no transaction
    // is open.
    m_transactionOpen = false;
    return m_db.rollback();
}

} // namespace db
