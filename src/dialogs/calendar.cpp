// frmFgDate (PickDate): the calendar date picker.
#include "calendar.h"

#include "base/errlog.h"
#include "db/sqlvalues.h"
#include "dialogutil.h"
#include "flexgrid/flexgrid.h"
#include "platform/platform.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace {

const QString dayFormat = QStringLiteral("yyyy/MM/dd");
const QString monthFormat = QStringLiteral("yyyy/MM");

QToolButton *monthButton(QWidget *parent, const QString &name, Qt::ArrowType arrow,
                         const QString &tip)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setArrowType(arrow);
    b->setAutoRaise(true);
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

frmFgDate &frmFgDate::instance()
{
    static QPointer<frmFgDate> form;
    if (!form)
        form = new frmFgDate;
    return *form;
}

frmFgDate::frmFgDate()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmFgDate"));
    setModal(true);
    setWindowTitle(QStringLiteral("選取日期"));
    dialogs::sizeTwips(this, 7050, 5145);
    setAutoFillBackground(true);
    QPalette blue = palette();
    blue.setColor(QPalette::Window, Qt::blue);
    setPalette(blue);

    m_imgPrev =
        monthButton(this, QStringLiteral("imgPrev"), Qt::LeftArrow, QStringLiteral("上個月"));
    m_imgNext =
        monthButton(this, QStringLiteral("imgNext"), Qt::RightArrow, QStringLiteral("下個月"));
    m_label1 = new QLabel(this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setFont(dialogs::designFont(QStringLiteral("Tahoma"), 18, true));
    m_label1->setAlignment(Qt::AlignCenter);
    m_label1->setStyleSheet(QStringLiteral("color: yellow; background: blue;"));
    m_lblDate = new QLabel(this);
    m_lblDate->setObjectName(QStringLiteral("lblDate"));
    m_lblDate->setFont(dialogs::designFont(QStringLiteral("Tahoma"), 12));
    m_lblDate->setAlignment(Qt::AlignCenter);
    m_lblDate->setStyleSheet(QStringLiteral("color: magenta; background: #e0ffff;"));
    m_cmdExit = new QPushButton(QStringLiteral("離開"), this);
    m_cmdExit->setObjectName(QStringLiteral("cmdExit"));
    m_cmdExit->setAutoDefault(false);
    m_fgCal = new FlexGrid(this);
    m_fgCal->setObjectName(QStringLiteral("fgCal"));
    m_fgCal->setHeaderClick(FlexGrid::HeaderClick::None);
    m_fgCal->setSelectMode(FlexGrid::SelectMode::Free);
    m_fgCal->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fgCal->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    dialogs::placeTwips(m_imgPrev, 60, 0, 600, 570);
    dialogs::placeTwips(m_label1, 690, 30, 2730, 465);
    dialogs::placeTwips(m_imgNext, 3420, 0, 600, 570);
    dialogs::placeTwips(m_lblDate, 4050, 210, 2100, 345);
    dialogs::placeTwips(m_cmdExit, 6150, 60, 885, 525);
    dialogs::placeTwips(m_fgCal, 30, 570, 6975, 4455);

    connect(m_imgPrev, &QToolButton::clicked, this, [this] { stepMonth(-1); });
    connect(m_imgNext, &QToolButton::clicked, this, [this] { stepMonth(1); });
    connect(m_cmdExit, &QPushButton::clicked, this, [this] { hide(); });
    connect(m_fgCal, &FlexGrid::cellClicked, this,
            [this](int row, int col) { fgCal_Click(row, col); });
    dialogs::installKeyPreview(this, [this](QKeyEvent *event) {
        if (event->key() != Qt::Key_Escape)
            return false;
        m_cmdExit->click();
        return true;
    });

    DoCalendar(platform::current().now().date());
}

void frmFgDate::DoCalendar(const QDate &pvDate)
{
    if (!pvDate.isValid()) {
        WriteErrLog(QStringLiteral("DoCalendar"), {13, QStringLiteral("日期不正確")});
        return;
    }
    m_lblDate->setText(pvDate.toString(dayFormat));
    const QDate first(pvDate.year(), pvDate.month(), 1);
    const int days = pvDate.daysInMonth();
    const int weekday = first.dayOfWeek() % 7; // Sunday 0 .. Saturday 6

    m_fgCal->setRedraw(false);
    m_fgCal->setCols(7);
    m_fgCal->setFixedRows(1);
    m_fgCal->setRows(7);
    m_fgCal->clear();
    m_fgCal->setFormatString(QStringLiteral("^週日|^週一|^週二|^週三|^週四|^週五|^週六"));
    m_fgCal->setTag(pvDate.toString(monthFormat));

    int row = 1, col = weekday, dayRow = 1, dayCol = weekday;
    for (int day = 1; day <= days; ++day) {
        m_fgCal->setTextMatrix(row, col, u' ' + QString::number(day));
        if (day == pvDate.day()) {
            dayRow = row;
            dayCol = col;
        }
        if (++col > 6) {
            col = 0;
            ++row;
        }
    }
    const int lastRow = col == 0 ? row - 1 : row;

    m_label1->setText(QString::number(pvDate.year()) + QStringLiteral("年 ") +
                      QString::number(pvDate.month()) + QStringLiteral("月"));

    const int width = m_fgCal->width();
    for (int c = 0; c < 7; ++c)
        m_fgCal->setColWidth(c, width / 7);
    // A five-week month leaves its sixth row below the visible area.
    const int weekHeight = (m_fgCal->height() - m_fgCal->rowHeightAt(0)) / (lastRow == 6 ? 6 : 5);
    for (int r = 1; r <= 6; ++r)
        m_fgCal->setRowHeightAt(r, weekHeight);
    m_fgCal->setRedraw(true);

    m_fgCal->setRow(dayRow);
    m_fgCal->setCol(dayCol);
}

void frmFgDate::stepMonth(int months)
{
    const QDate shown = QDate::fromString(m_lblDate->text(), dayFormat);
    if (!shown.isValid()) {
        WriteErrLog(months > 0 ? QStringLiteral("imgNext_Click") : QStringLiteral("imgPrev_Click"),
                    {13, QStringLiteral("日期不正確: ") + m_lblDate->text()});
        return;
    }
    // addMonths keeps the day or takes the last day of a shorter month.
    DoCalendar(shown.addMonths(months));
}

void frmFgDate::fgCal_Click(int row, int col)
{
    if (row < 1 || col < 0)
        return;
    const QString cell = m_fgCal->textMatrix(row, col).trimmed();
    if (cell.isEmpty())
        return;
    const QString picked =
        m_fgCal->tag() + u'/' + QStringLiteral("%1").arg(cell.toInt(), 2, 10, QLatin1Char('0'));
    m_lblDate->setText(picked);
    m_tag = picked;
    hide();
}

bool frmFgDate::PickDate(const QVariant &pvDate)
{
    m_tag.clear();
    if (pvDate.isValid()) {
        const std::optional<QDateTime> date = readDateValue(pvDate);
        DoCalendar(date ? date->date() : platform::current().now().date());
    }
    m_fgCal->setFocus();
    platform::current().execDialog(*this);
    if (m_tag.isEmpty())
        return false;
    const QDate picked = QDate::fromString(m_tag, dayFormat);
    if (!picked.isValid()) {
        WriteErrLog(QStringLiteral("frmFgDate_PickDate"),
                    {13, QStringLiteral("日期不正確: ") + m_tag});
        return false;
    }
    DATEPICKED = picked;
    return true;
}
