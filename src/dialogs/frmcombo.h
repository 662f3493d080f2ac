#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class FlexGrid;
class QLineEdit;
class QPushButton;

// The list picker: a one-column list from a query; a pick fills one field.
// Created on first use and only hidden afterwards.
class frmCombo : public QDialog
{
    Q_OBJECT

public:
    static frmCombo &instance();

    // Shows the list, an empty one too; true when the user picked a row and
    // the field received column 0 of it.
    bool ShowPick(const QString &pvSQL, QLineEdit *ptxt, const QString &pvLabel = {});

protected:
    bool event(QEvent *event) override;

private:
    frmCombo();
    void pick();
    void cmdBottom_Click();

    FlexGrid *m_fgCode = nullptr;
    QPushButton *m_cmdBottom = nullptr;
    QPushButton *m_cmdCancel = nullptr;
    QPointer<QLineEdit> m_ptxt;
    bool m_picked = false;
};
