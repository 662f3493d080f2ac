// frmFgDate (PickDate): the calendar date picker.
#pragma once

#include "calendar_ui.h"
#include "designeddialog.h"

#include <QDate>
#include <QString>
#include <QVariant>

// The month calendar: seven weekday columns, Sunday first, a heading row and
// up to six week rows; a click on a day picks it. Created on first use, then
// only hidden, so the month shown last stays for the next call.
class frmFgDate : public dialogs::DesignedDialog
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

protected:
    bool Form_KeyDown(QKeyEvent *event) override;

private:
    frmFgDate();
    void fgCal_Click(int row, int col);
    void stepMonth(int months);

    frmFgDateUi ui;
    QString m_tag;
};
