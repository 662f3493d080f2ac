// The start benchmark's yardstick: a bare Qt Widgets window that opens an SQLite
// database, reads a row and shows it. Arguments: the database file and the
// window's title.

#include <QApplication>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlQuery>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (argc < 3)
        return 2;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QString::fromLocal8Bit(argv[1]));
    if (!db.open())
        return 3;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT CSNO FROM TK_C ORDER BY CSNO LIMIT 1")) || !q.next())
        return 4;
    QLabel window(q.value(0).toString());
    window.setWindowTitle(QString::fromLocal8Bit(argv[2]));
    window.resize(1280, 1024);
    window.show();
    return application.exec();
}
