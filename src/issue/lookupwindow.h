// frmLookup: the ticket number look-up window "票號查詢".
#pragma once

#include "tickets/ticketlookup.h"

#include <QDialog>
#include <QString>

#include <memory>

class MessageBar;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// A ticket number and an optional type in; the issue batches that hold the
// number out, each as labelled read-only lines with its sales batch, its
// single-ticket record and the ticket's state. Enter in the number field
// looks up, Esc closes, "顯示批次" closes with that batch chosen (fvRNo).
class frmLookup : public QDialog
{
    Q_OBJECT

public:
    explicit frmLookup(QWidget *parent = nullptr);

    // Looks up what the fields hold; a refused entry is shown in the message
    // bar and the number field selected. False when nothing was looked up.
    bool ExecLookup();

    // The look-up shown last.
    const TicketLookup &lookup() const { return m_lookup; }

    // The record number and batch number of the batch chosen by "顯示批次",
    // 0 and empty until then.
    qint64 fvRNo = 0;
    QString fvCSNO;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pickType();
    void clearAnswer();
    void showAnswer();
    void fitToAnswer();
    void addBatch(int index, const LookupBatch &batch);
    void cmdShowBatch_Click(int index);

    QLineEdit *m_txtTKNo = nullptr;
    QLineEdit *m_txtTKType = nullptr;
    QLineEdit *m_txtTKDscp = nullptr;
    QLineEdit *m_txtState = nullptr;
    QPushButton *m_cmdFind = nullptr;
    QPushButton *m_cmdClose = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_answer = nullptr;
    QVBoxLayout *m_answerBox = nullptr;
    MessageBar *m_elaMsg = nullptr;
    TicketLookup m_lookup;
    // Prepared at the first look-up, for the connection of that moment.
    std::unique_ptr<TicketLookupStatements> m_statements;
    const db::Connection *m_statementsConnection = nullptr;
};
