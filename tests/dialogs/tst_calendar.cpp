/*
 * Drives the frmFgDate date picker: ScriptedPlatform lets its modal dialog run, and ModalScript
 * callbacks registered for the window's name record grid cells, sizes and labels before closing
 * it. The test compares these recorded values once PickDate returns. Grid row 0 holds the weekday
 * headings and each later row holds one week, with column 0 as Sunday. Escape or cmdExit makes
 * PickDate return false and leaves DATEPICKED unchanged; clicking a day returns true and stores
 * that day.
 */
#include "dialogs/calendar.h"
#include "modal.h"
#include "flexgrid/flexgrid.h"
#include "scriptedplatform.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Grid rows count the fixed heading rows but model rows do not, so fixedRows is subtracted before
// the click lands at the cell's centre.
void clickCell(FlexGrid *grid, int row, int col)
{
    const QModelIndex index = grid->model()->index(row - grid->fixedRows(), col);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
}

QString labelText(QWidget *w, const char *name)
{
    return child<QLabel>(w, name)->text();
}

} // namespace

class tst_Calendar : public QObject
{
    Q_OBJECT

private slots:
    void month_data();
    void month();
    void monthButtons_data();
    void monthButtons();
    void pickAndReopen();
};

// December 2018 starts on a Saturday, so day 1 is cell (6, 1). Day 31 has index 6 + 30 = 36, which
// gives column 36 % 7 = 1 and row 1 + 36 / 7 = 6.
void tst_Calendar::month_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QPoint>("firstCell"); // (col, row) of day 1
    QTest::addColumn<QPoint>("lastCell");
    QTest::addColumn<int>("weeks");
    QTest::addColumn<QString>("title");
    // July 2018 starts on a Sunday.
    QTest::newRow("July 2018") << QDate(2018, 7, 15) << QPoint(0, 1) << QPoint(2, 5) << 5
                               << QStringLiteral("2018年 7月");
    // 31 days from a Saturday need a sixth week.
    QTest::newRow("December 2018")
        << QDate(2018, 12, 3) << QPoint(6, 1) << QPoint(1, 6) << 6 << QStringLiteral("2018年 12月");
    // Four full weeks still share the height by five.
    QTest::newRow("February 2015")
        << QDate(2015, 2, 28) << QPoint(0, 1) << QPoint(6, 4) << 4 << QStringLiteral("2015年 2月");
}

void tst_Calendar::month()
{
    QFETCH(QDate, date);
    QFETCH(QPoint, firstCell);
    QFETCH(QPoint, lastCell);
    QFETCH(int, weeks);
    QFETCH(QString, title);
    ScriptedPlatform platform;
    platform.execDialogs = true;
    frmFgDate &form = frmFgDate::instance();
    const QDate before = form.DATEPICKED;
    ModalScript script;
    QString first, last, beyond, heading, caption, shown, label;
    QPoint selected;
    int weekHeight = 0, freeHeight = 0, colWidth = 0, gridWidth = 0;
    script.when(QStringLiteral("frmFgDate"), [&](QWidget *w) {
        auto *grid = child<FlexGrid>(w, "fgCal");
        first = grid->textMatrix(firstCell.y(), firstCell.x());
        last = grid->textMatrix(lastCell.y(), lastCell.x());
        // When the last day sits in column 6 there is no cell to its right, so nothing is read and
        // the empty expectation holds.
        beyond = lastCell.x() < 6 ? grid->textMatrix(lastCell.y(), lastCell.x() + 1) : QString();
        heading = QStringList{grid->textMatrix(0, 0), grid->textMatrix(0, 6)}.join(u'|');
        selected = QPoint(grid->col(), grid->row());
        weekHeight = grid->rowHeightAt(1);
        freeHeight = grid->height() - grid->rowHeightAt(0);
        colWidth = grid->colWidth(3);
        gridWidth = grid->width();
        caption = w->windowTitle();
        shown = labelText(w, "lblDate");
        label = labelText(w, "Label1");
        QTest::keyClick(grid, Qt::Key_Escape);
    });

    QVERIFY(!form.PickDate(date));

    QVERIFY(!script.missed);
    QCOMPARE(first, QStringLiteral(" 1"));
    // Day numbers carry one leading space, as in " 1" and " 31".
    QCOMPARE(last, QStringLiteral(" ") + QString::number(date.daysInMonth()));
    QCOMPARE(beyond, QString());
    QCOMPARE(heading, QStringLiteral("週日|週六"));
    QCOMPARE(caption, QStringLiteral("選取日期"));
    QCOMPARE(label, title);
    QCOMPARE(shown, date.toString(QStringLiteral("yyyy/MM/dd")));
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, and % 7 turns Sunday into column 0. In the
    // July 2018 row, day 1 is a Sunday, so day 15 has index 14: column 0, row 3.
    const int dayIndex = (QDate(date.year(), date.month(), 1).dayOfWeek() % 7) + date.day() - 1;
    QCOMPARE(selected, QPoint(dayIndex % 7, 1 + dayIndex / 7));
    // This is integer division: four- and five-week months split the height by five, and only
    // six-week months split it by six.
    QCOMPARE(weekHeight, freeHeight / (weeks == 6 ? 6 : 5));
    QCOMPARE(colWidth, gridWidth / 7);
    QCOMPARE(form.DATEPICKED, before);
    QCOMPARE(form.tag(), QString());
}

// Next and previous keep the day of month but clamp it to the target month's length, so both 31sts
// land on the 28th. In the Dec 15 row the new month starts on a Tuesday, so the index is 2 + 14 =
// 16: column 2, row 3.
void tst_Calendar::monthButtons_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QPoint>("selected");
    // February 2018 starts on a Thursday: day 28 is in row 5, column 3.
    QTest::newRow("Jan 31 next") << QDate(2018, 1, 31) << "imgNext"
                                 << "2018/02/28" << QPoint(3, 5);
    QTest::newRow("Mar 31 previous") << QDate(2018, 3, 31) << "imgPrev"
                                     << "2018/02/28" << QPoint(3, 5);
    QTest::newRow("Dec 15 next") << QDate(2018, 12, 15) << "imgNext"
                                 << "2019/01/15" << QPoint(2, 3);
}

void tst_Calendar::monthButtons()
{
    QFETCH(QDate, date);
    QFETCH(QString, button);
    QFETCH(QString, shown);
    QFETCH(QPoint, selected);
    ScriptedPlatform platform;
    platform.execDialogs = true;
    ModalScript script;
    QString after;
    QPoint cell;
    script.when(QStringLiteral("frmFgDate"), [&](QWidget *w) {
        // cmdExit closes the dialog without a choice, so PickDate returns false.
        QTest::mouseClick(child<QToolButton>(w, button.toLatin1().constData()), Qt::LeftButton);
        auto *grid = child<FlexGrid>(w, "fgCal");
        after = labelText(w, "lblDate");
        cell = QPoint(grid->col(), grid->row());
        QTest::mouseClick(child<QPushButton>(w, "cmdExit"), Qt::LeftButton);
    });

    QVERIFY(!frmFgDate::instance().PickDate(date));

    QVERIFY(!script.missed);
    QCOMPARE(after, shown);
    QCOMPARE(cell, selected);
}

void tst_Calendar::pickAndReopen()
{
    ScriptedPlatform platform;
    platform.execDialogs = true;
    frmFgDate &form = frmFgDate::instance();
    ModalScript script;
    bool stayedOpen = false;
    // August 2018 starts on a Wednesday: row 1, column 0 holds no day.
    script.when(QStringLiteral("frmFgDate"), [&](QWidget *w) {
        auto *grid = child<FlexGrid>(w, "fgCal");
        // The empty cell must leave the dialog open. Day 16 has index 3 + 15 = 18, so it sits at
        // column 4, row 3, and clicking it closes the dialog with a choice.
        clickCell(grid, 1, 0);
        stayedOpen = w->isVisible();
        clickCell(grid, 3, 4); // day 16
    });
    // The date can also be passed as "yyyy/MM/dd" text, and tag() returns the pick in that same
    // form.
    QVERIFY(form.PickDate(QStringLiteral("2018/08/01")));
    QVERIFY(!script.missed);
    QVERIFY(stayedOpen);
    QCOMPARE(form.DATEPICKED, QDate(2018, 8, 16));
    QCOMPARE(form.tag(), QStringLiteral("2018/08/16"));

    // Without a date the next call opens where the last one ended.
    QString shown, title;
    script.when(QStringLiteral("frmFgDate"), [&](QWidget *w) {
        shown = labelText(w, "lblDate");
        title = labelText(w, "Label1");
        QTest::keyClick(child<FlexGrid>(w, "fgCal"), Qt::Key_Escape);
    });
    // Escape still returns false and keeps the earlier DATEPICKED.
    QVERIFY(!form.PickDate());
    QVERIFY(!script.missed);
    QCOMPARE(shown, QStringLiteral("2018/08/16"));
    QCOMPARE(title, QStringLiteral("2018年 8月"));
    QCOMPARE(form.DATEPICKED, QDate(2018, 8, 16));
}

QTEST_MAIN(tst_Calendar)
#include "tst_calendar.moc"
