// fmQV310: the ticket issue screen.
#pragma once

#include "issuescreen_ui.h"
#include "tickets/issuesession.h"

#include <QWidget>

#include <optional>

class FlexGrid;
class frmPrint;
class MessageBar;
class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// fmQV310, the ticket issue screen. The shell and its modes live in
// issuescreen.cpp, the batch list, display and counts in
// issuescreen_list.cpp, entry, saving and deleting in issuescreen_edit.cpp.
// The handlers keep the names the suite's screens give them; the statements
// and the mode table are plain code (batchservice, screenmode).
class fmQV310 : public QWidget
{
    Q_OBJECT

public:
    enum Page { DataPage = 0, ListPage = 1 };

    explicit fmQV310(QWidget *parent = nullptr);

    // Screen state.
    // Its state and flow, without a window.
    const IssueSession &session() const { return m_session; }
    ScreenMode screenMode() const { return m_session.mode(); }
    int SeqLens() const { return m_session.seqLens(); }
    int TKFixedLens() const { return m_session.fixedLens(); }
    QString BaseSQL() const { return m_session.baseSQL(); }
    // The list row shown on the data page last.
    int LastShownRow() const { return m_session.shownRow(); }
    bool dataPageShowing() const;
    void showPage(Page page);

    QLabel *lblHead(int index) const { return m_ui.lblHead[index]; }
    MessageBar *elaMsg() const { return m_ui.elaMsg; }
    FlexGrid *fgList() const { return m_ui.fgList; }
    FlexGrid *fgItem() const { return m_ui.fgItem; }

    // Shell and modes.
    void InitForm();
    void SetInitMode();
    void SetBrowseMode();
    void SetADDNEWMODE();
    void SetUpdateMode();
    void SetPrintCfgMode();
    void EnableEdit(bool edit);
    void cmdAddnew_Click();
    void cmdUpdate_Click();
    void cmdBrowse_Click();
    void cmdExit_Click();
    void Form_KeyDown(QKeyEvent *event);

    // Batch list and display.
    bool ExecQuery();
    void cmdQuery_Click();
    void DataDisp();
    void DataDispItem();
    void RefreshFGListRow();
    void cmdFirst_Click();
    void cmdPrevious_Click();
    void cmdNext_Click();
    void cmdLast_Click();
    void fgList_RowColChange();
    void fgList_DblClick();
    void fgList_KeyPress(int keyAscii);
    void fgList_AfterSort();
    void fmQV310_CheckQueryAll_Click();

    // Counts of the batch in the current list row; a count that could not be
    // computed stays as it was.
    void CalcTKCount(const QString &csno, std::optional<qint64> &sold,
                     std::optional<qint64> &returned);

    // Entry, saving and deleting (issuescreen_edit.cpp, field entry and the
    // item grid in issuescreen_entry.cpp).
    void cmdExec_Click();
    void cmdCancel_Click();
    void cmdDelete_Click();
    void cmdDetail_Click();
    bool ExecAddNew();
    bool ExecUpdate();
    bool ExecDelete();
    bool DataCheck();
    void MoveDateToUDT(struct TKCRecord &record) const;
    bool ExecLockEdit();
    void ExecLockRelease();
    // The checks run when the focus leaves a field; false keeps it there.
    bool txtTKNoB_Validate();
    bool txtTKNoE_Validate();
    bool txtTKDate_Validate();
    bool txtTKValidDate_Validate();
    bool txtTKPrice_Validate();
    // The pickers of the four underlined fields (double-click or F8).
    void txtTKType_DblClick();
    void txtStoreID_DblClick();
    void txtTKDate_DblClick();
    void txtTKValidDate_DblClick();
    void fgItem_KeyDown(QKeyEvent *event);
    void fgItem_BeforeEdit(int row, int col, bool *cancel);
    void fgItem_ValidateEdit(int row, int col, bool *cancel);
    void fgItem_AfterEdit(int row, int col);
    void tabItem_Switch(int index);

    // Printing the list and the stock report (issuescreen_print.cpp).
    // Leaves the column-choice mode: prints the list first when asked, then
    // puts the list back as it was and returns to browsing.
    void ExecPrintCfgExit(bool print);
    void cmdPrint_Click();
    // Prints the list as it looks (only the chosen columns when some were
    // chosen) in the shared preview; false on a failure.
    bool ExecPrintQry();
    // The ticket stock report of every list row in a window of its own.
    void cmdPrint1_Click();
    // The outstanding tickets report of the list's batches, in a window of its own.
    void cmdPrint2_Click();
    // The preview window list printing shares, created on first use.
    frmPrint *sharedPrintWindow();
    // The file that keeps the list while columns are chosen.
    static QString printSnapshotFile();

    // Ticket number look-up (issuescreen_lookup.cpp).
    // Opens the look-up window; its "顯示批次" shows the chosen batch.
    void cmdLookup_Click();
    // Lists the one batch by its record number and shows it on the data page.
    bool ShowLookupBatch(qint64 rno);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void connectHandlers();
    void connectEditHandlers();
    void connectPrintHandlers();
    void connectLookupHandlers();
    void Form_Load();
    void applyMode(ScreenMode mode);
    void moveTo(int row);
    // Takes the batch's row out of the list, when it is there.
    void dropListRow(qint64 rno);
    void showRowPosition();
    QString listText(int col) const;

    IssueSession m_session;
    bool m_loaded = false;
    bool m_listLoading = false;

    fmQV310Ui m_ui;

    // Entry.
    void connectEntryHandlers();
    bool checkDateField(QLineEdit *field);
    void normaliseTicketNumber(QLineEdit *field);
    // Every field as leaving it makes it, for a confirm that never left the
    // field it was typed in (F2); false leaves the focus on a refused field.
    bool commitFieldEntries();
    // A refusal of the batch check in the message bar, with its field.
    void showRefusal(const BatchCheckResult &check);
    // A check's refusal or failure as the user sees it.
    void showCheck(const BatchCheckResult &check);
    // What a save that did not land tells the user.
    void showUnsaved(const SaveResult &result, const QString &label);
    // Printing.
    frmPrint *m_frmPrint = nullptr;
};
