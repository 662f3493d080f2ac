// frmCode, frmCombo (ShowPick, FGLoad_NoRedraw): the code pickers.
#pragma once

#include "designeddialog.h"
#include "pickers_ui.h"

#include <QPointer>
#include <QString>

class FlexGrid;
class QLineEdit;

// The code picker: a two-column list (code, description) from a query; a pick
// fills the code field and, when given, the description field. Created on
// first use and only hidden afterwards, unless its close box closes it.
class frmCode : public dialogs::DesignedDialog
{
    Q_OBJECT

public:
    static frmCode &instance();

    // False, without showing the window, when the query gives no row; true
    // once the window was shown, picked or not (see fvCode and the fields).
    // Headings given here stay for later calls.
    bool ShowPick(const QString &pvSQL, QLineEdit *ptxt1, QLineEdit *ptxt2 = nullptr,
                  const QString &pvLabel1 = {}, const QString &pvLabel2 = {});

    // Replaces the rows below the heading with the query's records (each
    // marked 9); true when at least one was loaded.
    static bool FGLoad_NoRedraw(FlexGrid *grid, const QString &pvSQL, int *recordCount = nullptr);

    // The code picked last; emptied at the start of each call.
    QString fvCode;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool Form_KeyDown(QKeyEvent *event) override;

private:
    frmCode();
    void pickCurrentRow();

    static QPointer<frmCode> s_form;
    frmCodeUi ui;
    QPointer<QLineEdit> m_ptxt1;
    QPointer<QLineEdit> m_ptxt2;
    bool m_closed = false;
};

// The list picker: a one-column list from a query; a pick fills one field.
// Created on first use and only hidden afterwards.
class frmCombo : public dialogs::DesignedDialog
{
    Q_OBJECT

public:
    static frmCombo &instance();

    // Shows the list, an empty one too; true when the user picked a row and
    // the field received column 0 of it.
    bool ShowPick(const QString &pvSQL, QLineEdit *ptxt, const QString &pvLabel = {});

protected:
    bool event(QEvent *event) override;
    bool Form_KeyDown(QKeyEvent *event) override;

private:
    frmCombo();
    void pick();
    void cmdBottom_Click();

    frmComboUi ui;
    QPointer<QLineEdit> m_ptxt;
    bool m_picked = false;
};
