// frmSelect (PickRST): the multi-select list window.
#include "listwindow.h"

#include "base/appcontext.h"
#include "base/errlog.h"
#include "fields/fieldbehaviour.h"
#include "grid/gridloading.h"
#include "messagewindow.h"
#include "flexgrid/flexgrid.h"
#include "platform/platform.h"

#include <QDir>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>

frmSelect &frmSelect::instance()
{
    // A QPointer guards the single instance; if it is destroyed, the next call creates a new one.
    static QPointer<frmSelect> form;
    if (!form)
        form = new frmSelect;
    return *form;
}

frmSelect::frmSelect() : DesignedDialog(frmSelectUi::design())
{
    ui.setupUi(this);

    connect(ui.cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(ui.fgCode, &FlexGrid::cellDoubleClicked, this, [this] { cmdOK_Click(); });
    // Enter, Return and Space confirm straight from the grid; unlike cmdOK_Click they copy nothing
    // into PickCode or PickDscp.
    connect(ui.fgCode, &FlexGrid::keyDown, this, [this](QKeyEvent *event) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
            event->key() == Qt::Key_Space) {
            event->accept();
            m_cancelled = false;
            hide();
        }
    });
    // m_cancelled is left as PickRST set it, so Cancel makes PickRST return false.
    connect(ui.cmdCancel, &QPushButton::clicked, this, [this] {
        PickCode.clear();
        PickDscp.clear();
        hide();
    });
    connect(ui.cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
}

bool frmSelect::Form_KeyDown(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    // Escape also leaves m_cancelled set, so it too counts as a cancel.
    hide();
    return true;
}

// Also the double-click on the list, which confirms while cmdOK is hidden.
void frmSelect::cmdOK_Click()
{
    const int row = ui.fgCode->row();
    // Row 0 holds the headings; with no data row selected the message is shown and the window
    // stays open.
    if (row > 0 && row < ui.fgCode->rows()) {
        m_cancelled = false;
        PickCode = ui.fgCode->textMatrix(row, 0);
        PickDscp = ui.fgCode->textMatrix(row, 1);
        hide();
        return;
    }
    app().LastMsg = QStringLiteral("請選擇一筆資料, 或按[取消]");
    SHOWMSG(app().LastMsg);
}

void frmSelect::cmdSave_Click()
{
    // The DAT folder beside the program folder, in native separators.
    const QString folder = QDir::toNativeSeparators(
        QDir::cleanPath(platform::programFolder() + QStringLiteral("/../DAT")));
    // verbatim
    const QString file = platform::current().saveFileName(
        QString(), folder, QStringLiteral("csv檔案(*.csv)|*.csv|All Files (*.*)|*.*|"),
        QStringLiteral("查詢明細") + QStringLiteral(".CSV"));
    if (file.isEmpty())
        return;
    // A failed write is only logged under code 75; the user sees no message.
    if (!ui.fgCode->saveCsv(file))
        WriteErrLogQuiet(QStringLiteral("frmSelect_cmdSave_Click"),
                         {75, QStringLiteral("無法寫入檔案: ") + file});
}

bool frmSelect::PickRST(QSqlQuery &pRST, const QString &pvHead, const QString &pvTitle,
                        bool pbSingleButton)
{
    PickCode.clear();
    CenterForm(this);
    // Set before loading so every exit except a confirm returns false.
    m_cancelled = true;
    if (!FGLoadRST(ui.fgCode, pRST))
        return false;
    if (!pvHead.isEmpty())
        ui.fgCode->setFormatString(pvHead);
    setWindowTitle(pvTitle.isEmpty() ? QStringLiteral("輔助輸入視窗") : pvTitle);
    // Sized after the headings are set, across every column from 0 to the last.
    ui.fgCode->autoSize(0, ui.fgCode->cols() - 1);
    ui.cmdOK->setVisible(!pbSingleButton);

    platform::current().processEvents();
    ui.fgCode->setFocus();
    platform::current().execDialog(*this);
    // m_cancelled is false only if a confirm path ran while the window was open.
    return !m_cancelled;
}
