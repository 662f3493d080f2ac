// fmQuery: the query conditions screen.
#pragma once

#include "dialogs/designeddialog.h"
#include "querywindow_ui.h"

#include <QString>

class QLineEdit;

// fmQuery, the query conditions screen "查詢條件輸入": ticket type, store,
// issue dates, ticket numbers and the stock choice of the batch list. A
// confirmation that matches no batch is refused with "找不到資料".
class fmQuery : public dialogs::DesignedDialog
{
    Q_OBJECT

public:
    // Shows a new query screen modally. True when it was confirmed (or closed
    // by the system), with the condition text in pvWhere and the stock choice
    // in hasStock; false when cancelled, pvWhere unchanged. pvQueryTable is
    // kept for the callers; pvRecCount always comes back empty.
    static bool SetQuery(const QString &pvQueryTable, QString &pvWhere, QString &pvRecCount,
                         bool *hasStock = nullptr);

    void cmdOK_Click();
    void cmdCancel_Click();

    // The condition text of the last successful confirmation, empty until then.
    QString conditionText() const { return m_where; }
    bool hasStock() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    fmQuery();
    void Form_Load();
    bool checkDate(QLineEdit *field);
    void pick(QLineEdit *field);

    fmQueryUi ui;
    QString m_where;
    bool m_cancelled = false;
};
