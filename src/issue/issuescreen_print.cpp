// fmQV310 printing: cmdPrint_Click, SetPrintCfgMode, ExecPrintQry,
// ExecPrintCfgExit, cmdPrint1_Click, cmdPrint2_Click, sharedPrintWindow, printSnapshotFile,
// connectPrintHandlers
#include "issuescreen.h"

#include "base/appcontext.h"
#include "base/catalog.h"
#include "base/errlog.h"
#include "dialogs/messagebar.h"
#include "document/reportdocument.h"
#include "fields/hourglass.h"
#include "flexgrid/flexgrid.h"
#include "platform/platform.h"
#include "platform/privatefile.h"
#include "reports/printwindow.h"
#include "reports/reportprogress.h"
#include "reports/ticketreports.h"

#include <QFileInfo>
#include <QPushButton>

namespace {

// Page header of the list printout.
const QString listPrintHeader = QStringLiteral("|檔案資料查詢列印|");
ErrInfo failure(const QString &description)
{
    // Wraps a text as an error with number -1 for WriteErrLog.
    return ErrInfo{-1, description};
}

} // namespace

// Returns an empty path when there is no private folder, so saveGrid and loadGrid then fail. Every
// call yields the same path, Fg followed by the program code and .Ptmp, so SetPrintCfgMode and
// ExecPrintCfgExit meet on one file.
QString fmQV310::printSnapshotFile()
{
    // Each user's own and private: the program folder is shared by everyone
    // who runs the program and may be read-only.
    const QString folder = platform::current().privateFolder();
    if (folder.isEmpty())
        return {};
    const QString path =
        folder + QStringLiteral("/Fg") + platform::programCode() + QStringLiteral(".Ptmp");
    // The grid keeps the mode of a file it replaces, so there is one of 0600.
    if (QFileInfo::exists(path))
        platform::makePrivateFile(path);
    else
        platform::writePrivateFile(path, {});
    return path;
}

frmPrint *fmQV310::sharedPrintWindow()
{
    // Made on first use and parented to the screen, then reused by every ExecPrintQry. cmdPrint1
    // and cmdPrint2 make their own disposable windows instead.
    if (!m_frmPrint)
        m_frmPrint = new frmPrint(this);
    return m_frmPrint;
}

void fmQV310::cmdPrint_Click()
{
    m_ui.elaMsg->clear();
    Hourglass busy;
    const QString question = QStringLiteral("是否要選擇列印欄位?");
    app().LastMsg = question;
    // No is the default answer, which prints at once with every shown column.
    if (platform::messageBox(question, platform::MsgIcon::Question,
                             platform::MsgButtons::YesNoDefaultNo) == platform::MsgAnswer::Yes) {
        SetPrintCfgMode();
        // SetPrintCfgMode returns early when the snapshot fails, so the hint appears only if the
        // mode was entered.
        if (m_session.mode() == ScreenMode::PrintCfg)
            m_ui.elaMsg->setText(QStringLiteral("請點選標題區選擇要列印的欄位"));
    } else {
        ExecPrintQry();
    }
}

void fmQV310::SetPrintCfgMode()
{
    m_ui.elaMsg->clear();
    // The list is kept first: without its snapshot it could not come back, so
    // the mode is not entered at all.
    if (!m_ui.fgList->saveGrid(printSnapshotFile())) {
        WriteErrLog(QStringLiteral("SetPrintCfgMode"),
                    failure(QStringLiteral("無法寫入 ") + printSnapshotFile()));
        m_ui.cmdExec->setFocus();
        return;
    }
    // Header clicks now move columns and selection works by column. ExecPrintCfgExit sets both
    // back.
    m_ui.fgList->setHeaderClick(FlexGrid::HeaderClick::Move);
    m_ui.fgList->setSelectMode(FlexGrid::SelectMode::ByColumn);
    applyMode(ScreenMode::PrintCfg);
    m_ui.cmdExec->setFocus();
}

bool fmQV310::ExecPrintQry()
{
    m_ui.elaMsg->clear();
    QList<int> chosen;
    // The chosen columns are read once, then the grid goes back to row selection. A later call
    // therefore prints every shown column.
    if (m_ui.fgList->selectMode() == FlexGrid::SelectMode::ByColumn) {
        chosen = m_ui.fgList->selectedCols();
        m_ui.fgList->setSelectMode(FlexGrid::SelectMode::ByRow);
    }
    // Every shown column in the arranged order, or only the chosen ones.
    QList<ReportDocument::GridColumn> columns;
    // There are 1440 twips to an inch. At 96 dpi, one pixel is 15 twips, so a 100-pixel column
    // becomes 1500 twips.
    const qreal twipsPerPixel = 1440.0 / m_ui.fgList->logicalDpiX();
    for (int col = m_ui.fgList->fixedCols(); col < m_ui.fgList->cols(); ++col) {
        if (m_ui.fgList->colHidden(col) || (!chosen.isEmpty() && !chosen.contains(col)))
            continue;
        // The column index is counted from the first column that is not fixed.
        columns.append(
            {col - m_ui.fgList->fixedCols(), m_ui.fgList->colWidth(col) * twipsPerPixel});
    }

    frmPrint *window = sharedPrintWindow();
    ReportDocument *doc = window->vsp();
    doc->setHeaderFontSize(16);
    doc->setPageHeader(listPrintHeader);
    doc->startDoc();
    // With no columns, the document ends empty, and the page count decides the result.
    if (!columns.isEmpty())
        doc->renderGrid(*m_ui.fgList->gridModel(), columns);
    doc->endDoc();
    // A document with no page is the only failure reported, with the document's own error text.
    if (doc->pageCount() < 1) {
        WriteErrLog(QStringLiteral("ExecPrintQry"), failure(doc->errorString()));
        return false;
    }
    platform::current().execDialog(*window);
    return true;
}

// print is true when leaving by confirming and false when cancelling. The snapshot is reloaded in
// either case, which undoes any column moves. If it cannot be read, the screen stays in the
// print-setting mode with the grid as it is.
void fmQV310::ExecPrintCfgExit(bool print)
{
    bool printed = false;
    if (print)
        printed = ExecPrintQry();
    QString error;
    if (!m_ui.fgList->loadGrid(printSnapshotFile(), &error)) {
        WriteErrLog(print ? QStringLiteral("cmdExec_Click") : QStringLiteral("cmdCancel_Click"),
                    failure(error));
        platform::current().setMousePointer(platform::MousePointer::Default);
        return;
    }
    m_ui.fgList->setHeaderClick(FlexGrid::HeaderClick::Sort);
    m_ui.fgList->setSelectMode(FlexGrid::SelectMode::ByRow);
    SetBrowseMode();
    // Entering the browse mode empties the bar, so the result comes after it.
    if (print)
        m_ui.elaMsg->setText(
            LocalMsg(printed ? QStringLiteral("PrintOK") : QStringLiteral("ErrorPrint")));
    platform::current().setMousePointer(platform::MousePointer::Default);
}

void fmQV310::cmdPrint1_Click()
{
    m_ui.elaMsg->clear();
    // A row below 1 means no data row is current.
    if (m_ui.fgList->row() < 1)
        return;
    // A snapshot of the list as it is now.
    const QList<stockreport::StockBatch> batches = ticketreports::listBatches(*m_ui.fgList);

    Hourglass busy;
    // A new window is made for each report and marked disposable. It is deleted here if the report
    // fails.
    auto *window = new frmPrint(this);
    window->setDisposable(true);
    ReportProgress progress(this, stockreport::reportTitle);
    const stockreport::StockRunResult result =
        ticketreports::buildStockReport(*window, m_session, batches, [&](int done, int total) {
            return progress.step(done, total);
        });
    if (!result.ok) {
        delete window;
        if (!result.cancelled)
            WriteErrLog(QStringLiteral("fmQV310_cmdPrint1_Click"), result.error);
        return;
    }
    window->show();
}

void fmQV310::cmdPrint2_Click()
{
    m_ui.elaMsg->clear();
    if (m_ui.fgList->row() < 1)
        return;
    Hourglass busy;
    auto *window = new frmPrint(this);
    window->setDisposable(true);
    const outstandingreport::OutstandingRunResult result =
        ticketreports::buildOutstandingReport(*window, m_session, platform::current().now().date());
    if (!result.ok) {
        delete window;
        WriteErrLog(QStringLiteral("fmQV310_cmdPrint2_Click"), result.error);
        return;
    }
    window->show();
}

void fmQV310::connectPrintHandlers()
{
    connect(m_ui.cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(m_ui.cmdPrint1, &QPushButton::clicked, this, [this] { cmdPrint1_Click(); });
    connect(m_ui.cmdPrint2, &QPushButton::clicked, this, [this] { cmdPrint2_Click(); });
}
