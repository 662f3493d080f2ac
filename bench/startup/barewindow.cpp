// The start benchmark's yardstick: a bare Qt Widgets window that opens an SQLite
// database, reads a row and shows it. Arguments: the database file and the
// window's title.

#include "firstbatch.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (argc < 3)
        return 2;
    QString csno;
    if (const int failed = readFirstBatch(argv[1], &csno))
        return failed;
    QLabel window(csno);
    window.setWindowTitle(QString::fromLocal8Bit(argv[2]));
    window.resize(1280, 1024);
    window.show();
    return application.exec();
}
