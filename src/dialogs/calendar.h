// frmFgDate (PickDate): the calendar date picker.
#pragma once

#include <QDate>
#include <QDialog>
#include <QString>
#include <QVariant>

class FlexGrid;
class QLabel;
class QPushButton;
class QToolButton;

// The month calendar: seven weekday columns, Sunday first, a heading row and
// up to six week rows; a click on a day picks it. Created on first use, then
// only hidden, so the month shown last stays for the next call.
class frmFgDate : public QDialog
{
    Q_OBJECT

public:
    static frmFgDate &instance();

    // Opens on the month shown last, or on the month of pvDate when given
    // (today's when it does not read as a date). True when a day was picked,
    // with the date in DATEPICKED.
    bool PickDate(const QVariant &pvDate = {});

    // Draws the month of pvDate with its day selected.
    void DoCalendar(const QDate &pvDate);

    // The date of the last successful pick.
    QDate DATEPICKED;

    // Empty while no day has been picked in the current call, otherwise the
    // picked date as "YYYY/MM/DD".
    QString tag() const { return m_tag; }

private:
    frmFgDate();
    void fgCal_Click(int row, int col);
    void stepMonth(int months);

    QToolButton *m_imgPrev = nullptr;
    QLabel *m_label1 = nullptr;
    QToolButton *m_imgNext = nullptr;
    QLabel *m_lblDate = nullptr;
    QPushButton *m_cmdExit = nullptr;
    FlexGrid *m_fgCal = nullptr;
    QString m_tag;
};
