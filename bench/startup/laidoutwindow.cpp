// The start benchmark's second yardstick: the bare window with the least a
// screen of the suite lays out before it can be mapped, a title in the
// screen's title face and a caption and a field in its field face, the row
// read shown in the field. Arguments: the database file and the window's
// title.

#include "firstbatch.h"
#include "platform/fonts.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (argc < 3)
        return 2;
    QString csno;
    if (const int failed = readFirstBatch(argv[1], &csno))
        return failed;
    QWidget window;
    window.setFont(platform::designFont(QStringLiteral("新細明體"), 12));
    auto *layout = new QVBoxLayout(&window);
    auto *title = new QLabel(QStringLiteral("票券發行作業"), &window);
    title->setFont(platform::designFont(QStringLiteral("標楷體"), 20, true));
    layout->addWidget(title);
    layout->addWidget(new QLabel(QStringLiteral("發行批次號"), &window));
    layout->addWidget(new QLineEdit(csno, &window));
    layout->addStretch(1);
    window.setWindowTitle(QString::fromLocal8Bit(argv[2]));
    window.resize(1280, 1024);
    window.show();
    return application.exec();
}
