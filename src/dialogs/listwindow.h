// frmSelect (PickRST): the multi-select list window.
#pragma once

#include "designeddialog.h"
#include "listwindow_ui.h"

#include <QString>

class QSqlQuery;

// The list window: the rows of a result set in a grid, to confirm one row or
// just look at, and to save as a CSV file. Created on first use and only
// hidden afterwards.
class frmSelect : public dialogs::DesignedDialog
{
    Q_OBJECT

public:
    static frmSelect &instance();

    // Shows the result set (headings from pvHead, "|"-separated, when given;
    // caption pvTitle or "輔助輸入視窗"). True when the user confirmed; false
    // on cancel, on a result set with nothing to show (the window is then not
    // shown) or on failure. pbSingleButton hides "確定".
    bool PickRST(QSqlQuery &pRST, const QString &pvHead = {}, const QString &pvTitle = {},
                 bool pbSingleButton = false);

    // Columns 0 and 1 of the row confirmed last; emptied by a cancel.
    QString PickCode;
    QString PickDscp;

protected:
    bool Form_KeyDown(QKeyEvent *event) override;

private:
    frmSelect();
    void cmdOK_Click();
    void cmdSave_Click();

    frmSelectUi ui;
    bool m_cancelled = true;
};
