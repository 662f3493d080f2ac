// frmLookup: the ticket number look-up window "票號查詢".
#pragma once

#include "lookupwindow_ui.h"
#include "tickets/ticketlookup.h"

#include <QString>

#include <memory>

// A ticket number and an optional type in; the issue batches that hold the
// number out, each as labelled read-only lines with its sales batch, its
// single-ticket record and the ticket's state. Enter in the number field
// looks up, Esc closes, "顯示批次" closes with that batch chosen (fvRNo).
class frmLookup : public dialogs::DesignedDialog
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

private:
    void pickType();
    void clearAnswer();
    void showAnswer();
    void fitToAnswer();
    void addBatch(int index, const LookupBatch &batch);
    void cmdShowBatch_Click(int index);

    frmLookupUi ui;
    TicketLookup m_lookup;
    // Prepared at the first look-up, for the connection of that moment.
    std::unique_ptr<TicketLookupStatements> m_statements;
    const db::Connection *m_statementsConnection = nullptr;
};
