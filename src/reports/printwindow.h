// frmPrint: the report preview window, its page stamps and its exports.
#pragma once

#include "dialogs/designeddialog.h"
#include "printwindow_ui.h"
#include "reports/exportlines.h"

#include <QImage>
#include <QString>

#include <optional>

class ReportDocument;

// frmPrint, the window every printed report is shown in before it goes to the
// printer. A report routine resets it, builds the document on vsp(), copies
// its lines into the export grid with AddFGLine and shows it; ending the
// document stamps every page with the header and footer.
class frmPrint : public dialogs::DesignedDialog
{
    Q_OBJECT

public:
    explicit frmPrint(QWidget *parent = nullptr);
    ~frmPrint() override;

    // Report title (also the suggested export name) and program code.
    QString fvHeader;
    QString fvProgID;

    ReportDocument *vsp() const { return ui.vsp; }
    // The export rows AddFGLine kept (the export grid), and their columns.
    int exportColumns() const { return m_exportLines.columns(); }
    qsizetype exportRowCount() const { return m_exportLines.rowCount(); }
    // The page view a screen reader reads: its description is the text of
    // the page shown.
    QWidget *pageView() const;

    // A window of one report is freed when the person leaves it; the shared
    // one is only hidden and keeps its document until the next report.
    void setDisposable(bool disposable) { m_disposable = disposable; }

    void ResetPage(std::optional<int> pvFGCols = std::nullopt);
    bool AddFGLine(const QString &pvLine);

    // The toolbar.
    void cmdFirst_Click();
    void cmdPrevious_Click();
    void cmdNext_Click();
    void cmdLast_Click();
    void cmdPrint_Click();
    void cmdPrintPage_Click();
    void cmdSetupPrinter_Click();
    void cmdSaveDoc_Click();
    void cmdSaveXLS_Click();
    void cmdSavePDF_Click();
    void cmdExit_Click();
    // A click on the strip outside the buttons: automatic zoom or 80 percent.
    void toggleZoom();

    // The export name offered: the title, or the program code and "報表輸出".
    QString suggestedName() const;
    // The export grid's rows, cut or padded to its column count.
    QList<QStringList> exportRows() const;
    // The export grid as CSV, as the "存檔CSV" button writes it.
    bool saveCsv(const QString &fileName, QString *error) const;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void applyDocumentSettings();
    void vsp_EndDoc();
    void showPage(int page);
    void pageChanged();
    QString chooseFile(const QString &title, const QString &filter);

    frmPrintUi ui;
    QImage m_imgLogo;
    ExportLines m_exportLines;
    bool m_disposable = false;
};
