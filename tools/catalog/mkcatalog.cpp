// Builds the message catalog file (an SQLite database with table Msg) from
// its plain-text source: one key, a tab, the text per line; '#' starts a comment.

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <cstdio>

// Turns a tab-separated key/text source into a SQLite catalog built in OUTPUT.tmp under the named
// connection "catalog", with one prepared INSERT per data line inside a single transaction. The
// temp file replaces OUTPUT only after every line went in and the commit succeeded; any failure
// deletes it and leaves OUTPUT as it was.
int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // arguments() counts the program name, so 3 means SOURCE and OUTPUT; usage errors exit 2,
    // other failures 1.
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: qv310-mkcatalog SOURCE.txt OUTPUT\n");
        return 2;
    }
    QFile source(args[1]);
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    const QString output = args[2];
    const QString temp = output + QStringLiteral(".tmp");
    QFile::remove(temp);

    bool ok = true;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("catalog"));
        db.setDatabaseName(temp);
        ok = db.open();
        QSqlQuery q(db);
        ok = ok && q.exec(QStringLiteral(
                       "CREATE TABLE Msg (MsgID VARCHAR(30) PRIMARY KEY, MsgText TEXT)"));
        ok = ok && db.transaction();
        ok = ok && q.prepare(QStringLiteral("INSERT INTO Msg (MsgID, MsgText) VALUES (?, ?)"));
        int lineNo = 0;
        const QStringList lines = QString::fromUtf8(source.readAll()).split(u'\n');
        for (const QString &raw : lines) {
            ++lineNo;
            const QString line = raw.endsWith(u'\r') ? raw.chopped(1) : raw;
            // Once ok is false the remaining lines are skipped, so after a duplicate key breaks
            // the PRIMARY KEY only that first error is reported.
            if (!ok || line.trimmed().isEmpty() || line.startsWith(u'#'))
                continue;
            const qsizetype tab = line.indexOf(u'\t');
            // -1 means no tab, 0 an empty key, and over 30 would not fit MsgID VARCHAR(30);
            // "A1\tHello" gives tab 2, key A1, text Hello.
            if (tab <= 0 || tab > 30) {
                std::fprintf(stderr, "%s:%d: expected KEY<TAB>TEXT\n", qPrintable(args[1]), lineNo);
                ok = false;
                break;
            }
            q.bindValue(0, line.left(tab));
            q.bindValue(1, line.mid(tab + 1));
            if (!q.exec()) {
                std::fprintf(stderr, "%s:%d: %s\n", qPrintable(args[1]), lineNo,
                             qPrintable(q.lastError().text()));
                ok = false;
            }
        }
        ok = ok && db.commit();
        // The query and the connection are released before removeDatabase, which expects the
        // connection no longer in use.
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("catalog"));
    if (!ok) {
        QFile::remove(temp);
        return 1;
    }
    // QFile::rename does not overwrite an existing file, so the old catalog is removed first.
    QFile::remove(output);
    return QFile::rename(temp, output) ? 0 : 1;
}
