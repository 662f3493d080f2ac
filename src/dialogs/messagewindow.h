// frmSure, SHOWMSG: the message and confirmation window.
#pragma once

#include "designeddialog.h"
#include "messagewindow_ui.h"

#include <QString>

class QSqlQuery;

// The message window: a message with one, two or three buttons and, under
// it, an optional result set laid out across. Created on first use and only
// hidden afterwards.
class frmSure : public dialogs::DesignedDialog
{
    Q_OBJECT

public:
    static frmSure &instance();

    // See the free function SHOWMSG below.
    bool SHOWMSG(const QString &pvMsg, const QString &pvTitle, const QString &pvReturn,
                 QSqlQuery *pRST, const QString &pvButtonOKTitle,
                 const QString &pvButtonCancelTitle, bool pbShortSize,
                 const QString &pvButtonOptionTitle);

    // Fills fgList from the result set's current record to its end: one row
    // per field, the field names in a fixed first column, one column per record.
    void PickRST(QSqlQuery &pRST);

    // True when the last button pressed was the option button; every SHOWMSG
    // resets it.
    bool BUTTONOPTION = false;

    // The window's height as the last SHOWMSG set it, in twips, title bar and
    // borders included (4200 short, 5910 otherwise).
    int formHeight() const { return m_formHeight; }

protected:
    bool event(QEvent *event) override;

private:
    frmSure();
    void Form_Load();
    void arrange(bool listVisible, bool messageVisible);
    void press(bool result, bool option);

    frmSureUi ui;
    bool m_result = false;
    int m_formHeight = frmSureUi::fullHeight;
};

// Shows a notice ("N" in any case: OK alone) or a question (OK and Cancel) in
// the message window and waits for a button. True for OK or the option
// button (then frmSure::instance().BUTTONOPTION is true), false for Cancel or
// when the window cannot be shown. The window's close box keeps the result of
// the call before.
bool SHOWMSG(const QString &pvMsg, const QString &pvTitle = {},
             const QString &pvReturn = QStringLiteral("N"), QSqlQuery *pRST = nullptr,
             const QString &pvButtonOKTitle = QStringLiteral("確定"),
             const QString &pvButtonCancelTitle = QStringLiteral("取消"), bool pbShortSize = false,
             const QString &pvButtonOptionTitle = {});
