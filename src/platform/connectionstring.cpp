// db::parseConnectionString, maskPassword, quoteConnectionValue, providerOf,
// resolveConnectionString: the suite's connection strings read.
#include "dbconnection.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace db {

namespace {

// One key=value pair and where its value, quoting included, sits in the text.
struct Pair
{
    QString key;
    QString value;
    qsizetype valueStart = 0;
    qsizetype valueEnd = 0;
    bool unterminated = false; // an opening brace or quote that never closes
};

// The string's own quoting: ODBC strings brace values ("{a;b}", "}}" for a
// brace); OLE DB strings (a Provider other than the ODBC one) quote them
// ("'a;b'" or "\"a;b\"", the quote doubled inside).
enum class Quoting { Odbc, OleDb };

// Splits "k=v;k={v;w};" into pairs, keeping the original spelling of keys.
QList<Pair> splitPairs(const QString &cs, Quoting quoting)
{
    QList<Pair> pairs;
    qsizetype i = 0;
    while (i < cs.size()) {
        const qsizetype eq = cs.indexOf(u'=', i);
        const qsizetype semi = cs.indexOf(u';', i);
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            if (semi < 0)
                break;
            i = semi + 1;
            continue;
        }
        Pair pair;
        pair.key = cs.mid(i, eq - i).trimmed();
        qsizetype j = eq + 1;
        while (j < cs.size() && cs[j] == u' ')
            ++j;
        const QChar open = j < cs.size() ? cs[j] : QChar();
        const QChar close = open == u'{' ? QChar(u'}')
                            : quoting == Quoting::OleDb && (open == u'"' || open == u'\'')
                                ? open
                                : QChar();
        if (!close.isNull()) {
            // A doubled closing character stands for itself.
            pair.valueStart = j;
            qsizetype k = j + 1;
            pair.unterminated = true;
            while (k < cs.size()) {
                if (cs[k] == close) {
                    if (k + 1 < cs.size() && cs[k + 1] == close) {
                        pair.value += close;
                        k += 2;
                        continue;
                    }
                    pair.unterminated = false;
                    ++k;
                    break;
                }
                pair.value += cs[k++];
            }
            // Anything between the closing character and the next ";" is
            // taken as part of the value's text, so masking covers it too.
            const qsizetype next = cs.indexOf(u';', k);
            pair.valueEnd = next < 0 ? cs.size() : next;
            i = next < 0 ? cs.size() : next + 1;
        } else {
            const qsizetype next = cs.indexOf(u';', j);
            pair.valueStart = j;
            pair.valueEnd = next < 0 ? cs.size() : next;
            pair.value = cs.mid(j, pair.valueEnd - j).trimmed();
            i = next < 0 ? cs.size() : next + 1;
        }
        if (!pair.key.isEmpty() || pair.unterminated)
            pairs.append(pair);
    }
    return pairs;
}

Quoting quotingOf(const QString &cs)
{
    // Provider names hold no quotes, so a first pass with braces alone finds it.
    for (const Pair &p : splitPairs(cs, Quoting::Odbc)) {
        if (p.key.compare(QLatin1String("provider"), Qt::CaseInsensitive) == 0)
            return p.value.startsWith(QLatin1String("MSDASQL"), Qt::CaseInsensitive)
                       ? Quoting::Odbc
                       : Quoting::OleDb;
    }
    return Quoting::Odbc;
}

QList<Pair> pairsOf(const QString &cs)
{
    return splitPairs(cs, quotingOf(cs));
}

// "Password", "Pwd", "Jet OLEDB:Database Password" and the like.
bool isPasswordKey(const QString &key)
{
    if (key.compare(QLatin1String("pwd"), Qt::CaseInsensitive) == 0)
        return true;
    const QLatin1String word("password");
    if (!key.endsWith(word, Qt::CaseInsensitive))
        return false;
    const qsizetype before = key.size() - word.size() - 1;
    return before < 0 || !key[before].isLetterOrNumber();
}

QString firstOf(const QMap<QString, QString> &map, std::initializer_list<const char *> keys)
{
    for (const char *k : keys) {
        const auto it = map.constFind(QString::fromLatin1(k));
        if (it != map.constEnd())
            return it.value();
    }
    return {};
}

} // namespace

QMap<QString, QString> parseConnectionString(const QString &connectionString)
{
    QMap<QString, QString> map;
    for (const Pair &p : pairsOf(connectionString)) {
        if (!p.key.isEmpty())
            map.insert(p.key.toLower(), p.value);
    }
    return map;
}

QString maskPassword(const QString &connectionString)
{
    // Whatever the value holds, its quoting included; a value whose quoting
    // never closes may hold anything after it, so that goes too. A crafted
    // string can read differently with and without OLE DB quotes (a
    // Provider inside a quoted value), so what either reading calls a
    // password goes.
    QList<std::pair<qsizetype, qsizetype>> spans;
    for (Quoting quoting : {Quoting::Odbc, Quoting::OleDb}) {
        for (const Pair &p : splitPairs(connectionString, quoting)) {
            if (p.unterminated || isPasswordKey(p.key))
                spans.append({p.valueStart, p.valueEnd});
        }
    }
    std::sort(spans.begin(), spans.end());
    QList<std::pair<qsizetype, qsizetype>> merged;
    for (const auto &span : std::as_const(spans)) {
        if (!merged.isEmpty() && span.first <= merged.last().second)
            merged.last().second = qMax(merged.last().second, span.second);
        else
            merged.append(span);
    }
    QString masked = connectionString;
    for (auto it = merged.crbegin(); it != merged.crend(); ++it)
        masked.replace(it->first, it->second - it->first, QStringLiteral("****"));
    return masked;
}

QString quoteConnectionValue(const QString &connectionString, const QString &value)
{
    const bool padded = !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
    if (quotingOf(connectionString) == Quoting::OleDb) {
        static const QRegularExpression special(QStringLiteral("[;'\"={]"));
        if (!padded && !value.contains(special))
            return value;
        if (value.contains(u'"') && !value.contains(u'\''))
            return u'\'' + value + u'\'';
        return u'"' + QString(value).replace(u'"', QStringLiteral("\"\"")) + u'"';
    }
    // The characters ODBC wants braced.
    static const QRegularExpression special(QStringLiteral("[\\[\\]{}(),;?*=!@]"));
    if (!padded && !value.contains(special))
        return value;
    return u'{' + QString(value).replace(u'}', QStringLiteral("}}")) + u'}';
}

QString providerOf(const QString &connectionString)
{
    const QString provider =
        parseConnectionString(connectionString).value(QStringLiteral("provider"));
    return provider.isEmpty() ? QStringLiteral("MSDASQL") : provider;
}

ConnectionTarget resolveConnectionString(const QString &connectionString)
{
    const QMap<QString, QString> map = parseConnectionString(connectionString);
    ConnectionTarget target;
    // A password may hold any text, the names looked for here too.
    const QString visible = maskPassword(connectionString);
    if (visible.contains(QLatin1String("SQLite3"), Qt::CaseInsensitive)) {
        target.driver = QStringLiteral("QSQLITE");
        target.databaseName = firstOf(map, {"database", "data source", "dbq"});
        target.dataSource = target.databaseName;
    } else if (visible.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive)) {
        target.driver = QStringLiteral("QPSQL");
        target.host = firstOf(map, {"server", "host", "servername", "data source"});
        bool ok = false;
        const int port = firstOf(map, {"port"}).toInt(&ok);
        target.port = ok ? port : 5432;
        target.databaseName = firstOf(map, {"database", "dbname", "initial catalog"});
        target.user = firstOf(map, {"uid", "user id", "user", "username"});
        target.password = firstOf(map, {"pwd", "password"});
        target.dataSource = target.host + u'/' + target.databaseName;
    } else {
        target.driver = QStringLiteral("QODBC");
        target.databaseName = connectionString;
        target.dataSource = firstOf(map, {"data source", "dsn", "server", "database", "dbq"});
    }
    return target;
}

} // namespace db
