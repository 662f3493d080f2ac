// frmFgDate (PickDate): the calendar date picker.
#include "calendar.h"

#include "base/errlog.h"
#include "db/sqlvalues.h"
#include "flexgrid/flexgrid.h"
#include "platform/platform.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace {

// lblDate shows this format, and stepMonth and PickDate parse it back with the same one, so both
// must change together.
const QString dayFormat = QStringLiteral("yyyy/MM/dd");
const QString monthFormat = QStringLiteral("yyyy/MM");

} // namespace

frmFgDate &frmFgDate::instance()
{
    // The QPointer turns null if the dialog is deleted, so the next call builds a new one.
    static QPointer<frmFgDate> form;
    if (!form)
        form = new frmFgDate;
    return *form;
}

frmFgDate::frmFgDate() : DesignedDialog(frmFgDateUi::design())
{
    ui.setupUi(this);

    connect(ui.imgPrev, &QToolButton::clicked, this, [this] { stepMonth(-1); });
    connect(ui.imgNext, &QToolButton::clicked, this, [this] { stepMonth(1); });
    connect(ui.cmdExit, &QPushButton::clicked, this, [this] { hide(); });
    connect(ui.fgCal, &FlexGrid::cellClicked, this,
            [this](int row, int col) { fgCal_Click(row, col); });

    // Draws today's month so that a first PickDate without a date has a month to show.
    DoCalendar(platform::current().now().date());
}

bool frmFgDate::Form_KeyDown(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    // Escape takes cmdExit's path, hiding the dialog without a pick; returning true keeps the key
    // from the focused control.
    ui.cmdExit->click();
    return true;
}

void frmFgDate::DoCalendar(const QDate &pvDate)
{
    if (!pvDate.isValid()) {
        WriteErrLog(QStringLiteral("DoCalendar"), {13, QStringLiteral("日期不正確")});
        return;
    }
    ui.lblDate->setText(pvDate.toString(dayFormat));
    const QDate first(pvDate.year(), pvDate.month(), 1);
    const int days = pvDate.daysInMonth();
    // dayOfWeek runs from Monday 1 to Sunday 7, so %7 turns Sunday into column 0: a month starting
    // on Sunday begins at column 0.
    const int weekday = first.dayOfWeek() % 7; // Sunday 0 .. Saturday 6

    ui.fgCal->setRedraw(false);
    ui.fgCal->setCols(7);
    ui.fgCal->setFixedRows(1);
    ui.fgCal->setRows(7);
    ui.fgCal->clear();
    ui.fgCal->setFormatString(QStringLiteral("^週日|^週一|^週二|^週三|^週四|^週五|^週六"));
    // The grid's tag keeps the shown month as "yyyy/MM"; fgCal_Click adds the clicked day to it.
    ui.fgCal->setTag(pvDate.toString(monthFormat));

    int row = 1, col = weekday, dayRow = 1, dayCol = weekday;
    for (int day = 1; day <= days; ++day) {
        // The day is stored with a leading blank, which fgCal_Click trims before reading it.
        ui.fgCal->setTextMatrix(row, col, u' ' + QString::number(day)); // verbatim
        if (day == pvDate.day()) {
            dayRow = row;
            dayCol = col;
        }
        if (++col > 6) {
            col = 0;
            ++row;
        }
    }
    // When the last day fills column 6, the loop has already moved to the next row, which stays
    // empty. A 31-day month starting on Saturday puts day 31 at row 6, column 1, so lastRow is 6.
    const int lastRow = col == 0 ? row - 1 : row;

    // verbatim
    ui.Label1->setText(QString::number(pvDate.year()) + QStringLiteral("年 ") +
                       QString::number(pvDate.month()) + QStringLiteral("月"));

    const int width = ui.fgCal->width();
    // Integer division: any pixels left over from width/7 stay unused at the right.
    for (int c = 0; c < 7; ++c)
        ui.fgCal->setColWidth(c, width / 7);
    // A five-week month leaves its sixth row below the visible area.
    const int weekHeight = (ui.fgCal->height() - ui.fgCal->rowHeightAt(0)) / (lastRow == 6 ? 6 : 5);
    for (int r = 1; r <= 6; ++r)
        ui.fgCal->setRowHeightAt(r, weekHeight);
    ui.fgCal->setRedraw(true);

    // Selecting the cell after redraw is back on marks pvDate's day.
    ui.fgCal->setRow(dayRow);
    ui.fgCal->setCol(dayCol);
}

void frmFgDate::stepMonth(int months)
{
    // Reads the shown date back from lblDate; from 2024/01/31, +1 gives 2024/02/29.
    const QDate shown = QDate::fromString(ui.lblDate->text(), dayFormat);
    if (!shown.isValid()) {
        WriteErrLog(months > 0 ? QStringLiteral("imgNext_Click") : QStringLiteral("imgPrev_Click"),
                    {13, QStringLiteral("日期不正確: ") + ui.lblDate->text()});
        return;
    }
    // addMonths keeps the day or takes the last day of a shorter month.
    DoCalendar(shown.addMonths(months));
}

void frmFgDate::fgCal_Click(int row, int col)
{
    // Row 0 holds the weekday headings; cells before the first or after the last day are empty and
    // are ignored.
    if (row < 1 || col < 0)
        return;
    const QString cell = ui.fgCal->textMatrix(row, col).trimmed();
    if (cell.isEmpty())
        return;
    // Tag "2024/05" and cell "7" give "2024/05/07", the dayFormat PickDate parses.
    const QString picked =
        ui.fgCal->tag() + u'/' + QStringLiteral("%1").arg(cell.toInt(), 2, 10, QLatin1Char('0'));
    ui.lblDate->setText(picked);
    m_tag = picked;
    hide();
}

bool frmFgDate::PickDate(const QVariant &pvDate)
{
    m_tag.clear();
    // An invalid variant keeps the month shown last; a value that does not read as a date opens
    // today's month.
    if (pvDate.isValid()) {
        const std::optional<QDateTime> date = readDateValue(pvDate);
        DoCalendar(date ? date->date() : platform::current().now().date());
    }
    ui.fgCal->setFocus();
    // Blocks until the dialog hides; only a day click sets m_tag, so Escape or cmdExit returns
    // false.
    platform::current().execDialog(*this);
    if (m_tag.isEmpty())
        return false;
    const QDate picked = QDate::fromString(m_tag, dayFormat);
    if (!picked.isValid()) {
        WriteErrLog(QStringLiteral("frmFgDate_PickDate"),
                    {13, QStringLiteral("日期不正確: ") + m_tag});
        return false;
    }
    // On cancel or a bad tag, DATEPICKED keeps its previous date.
    DATEPICKED = picked;
    return true;
}
