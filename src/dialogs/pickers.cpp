// frmCode, frmCombo (ShowPick, FGLoad_NoRedraw): the code pickers.
#include "pickers.h"

#include "base/appcontext.h"
#include "base/errlog.h"
#include "fields/fieldbehaviour.h"
#include "grid/gridloading.h"
#include "platform/dbconnection.h"
#include "flexgrid/flexgrid.h"
#include "platform/platform.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>

// The single code picker window; being a QPointer, it reads null once the window is deleted, which
// is what makes instance() build a new one.
QPointer<frmCode> frmCode::s_form;

// Builds the window on the first call, or after a close has deleted it; any other call returns the
// same hidden window, with the rows and headings of its last show.
frmCode &frmCode::instance()
{
    if (!s_form)
        s_form = new frmCode;
    return *s_form;
}

frmCode::frmCode() : DesignedDialog(frmCodeUi::design())
{
    ui.setupUi(this);

    // The clicked column is ignored: pickCurrentRow reads the grid's current row, not the clicked
    // cell.
    connect(ui.fgCode, &FlexGrid::cellClicked, this, [this](int row, int) {
        // A click on the titles or below the last row picks nothing.
        if (row >= ui.fgCode->fixedRows())
            pickCurrentRow();
    });
    // Return, Enter and Space pick, and the event is accepted so the grid does not act on the key
    // as well; every other key is left to the grid.
    connect(ui.fgCode, &FlexGrid::keyDown, this, [this](QKeyEvent *event) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
            event->key() == Qt::Key_Space) {
            event->accept();
            pickCurrentRow();
        }
    });
}

// Escape hides without a pick, so fvCode stays empty and the fields keep their text; true marks
// the key as handled, false passes any other key on.
bool frmCode::Form_KeyDown(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    hide();
    return true;
}

// With one heading row and 3 rows in all, only rows 1 and 2 pick; column 0 goes to fvCode and the
// first field, column 1 to the second field, and a field that is null or already deleted is
// skipped.
void frmCode::pickCurrentRow()
{
    const int row = ui.fgCode->row();
    if (row < ui.fgCode->fixedRows() || row >= ui.fgCode->rows())
        return;
    fvCode = ui.fgCode->textMatrix(row, 0);
    if (m_ptxt1)
        m_ptxt1->setText(fvCode);
    if (m_ptxt2)
        m_ptxt2->setText(ui.fgCode->textMatrix(row, 1));
    hide();
}

// Lets ShowPick tell, once the modal loop returns, a close by the close box from a plain hide.
void frmCode::closeEvent(QCloseEvent *event)
{
    m_closed = true;
    QDialog::closeEvent(event);
}

bool frmCode::ShowPick(const QString &pvSQL, QLineEdit *ptxt1, QLineEdit *ptxt2,
                       const QString &pvLabel1, const QString &pvLabel2)
{
    // Emptied first, so a show that ends without a pick leaves fvCode empty.
    fvCode.clear();
    // Drops the old rows before loading: FGLoad_NoRedraw clears them only after the connection and
    // the select succeed, so without this a failed query would leave the previous list.
    ui.fgCode->setRows(ui.fgCode->fixedRows());
    FGLoad_NoRedraw(ui.fgCode, pvSQL);
    ui.fgCode->autoSize(0, 1);
    // No record loaded: false, the window is not shown, and the fields from an earlier call are
    // kept.
    if (ui.fgCode->rows() <= ui.fgCode->fixedRows())
        return false;

    m_ptxt1 = ptxt1;
    m_ptxt2 = ptxt2;
    // An empty label keeps the heading already there, the default from the design or one given by
    // an earlier call.
    if (!pvLabel1.isEmpty())
        ui.fgCode->setTextMatrix(0, 0, pvLabel1);
    if (!pvLabel2.isEmpty())
        ui.fgCode->setTextMatrix(0, 1, pvLabel2);

    // Reset before the window is shown, so only a closeEvent during this show can set it.
    m_closed = false;
    ui.fgCode->setFocus();
    // Returns once the window is hidden by a pick or Escape, or closed.
    platform::current().execDialog(*this);
    if (m_closed) {
        // Closed by its close box: the next call builds the window anew.
        s_form.clear();
        // deleteLater rather than delete, as this member function is still running on the object.
        deleteLater();
    }
    return true;
}

// Every error is logged under this label, with the query text appended.
bool frmCode::FGLoad_NoRedraw(FlexGrid *grid, const QString &pvSQL, int *recordCount)
{
    const QString label = QStringLiteral("FGLoad_NoRedraw\r\npvSQL:") + pvSQL; // verbatim
    // Zeroed first, so every failing path reports no records.
    if (recordCount)
        *recordCount = 0;
    if (!grid || !app().MainConnection) {
        WriteErrLog(label, {91, QStringLiteral("沒有資料庫連線")});
        return false;
    }
    QSqlQuery q(app().MainConnection->database());
    ErrInfo err;
    if (!app().MainConnection->select(pvSQL, q, &err)) {
        WriteErrLog(label, err);
        return false;
    }
    // Old rows go only after the select succeeded.
    grid->setRows(grid->fixedRows());
    // No first record: false; a query error is logged, while a plain empty result is not.
    if (!q.next()) {
        if (q.lastError().isValid())
            WriteErrLog(label, db::errorOf(q.lastError()));
        return false;
    }
    // Redraw is turned back on before the error check, so a failed load does not leave the grid
    // frozen.
    grid->setRedraw(false);
    const int count = addRecordRows(grid, q, false, -1, err);
    grid->setRedraw(true);
    // An error from adding rows fails the load even when some rows were added, and recordCount
    // then stays 0.
    if (err.isSet()) {
        WriteErrLog(label, err);
        return false;
    }
    if (recordCount)
        *recordCount = count;
    return true;
}

// Built on the first call and rebuilt if the window was deleted; nothing in this class deletes it.
frmCombo &frmCombo::instance()
{
    static QPointer<frmCombo> form;
    if (!form)
        form = new frmCombo;
    return *form;
}

frmCombo::frmCombo() : DesignedDialog(frmComboUi::design())
{
    ui.setupUi(this);
    // Placed in the corner here, and again on every ShowPick.
    PlaceFormBottomRight(this);

    // Any click calls pick, a click on the heading too; pick then refuses heading rows but still
    // hides the window.
    connect(ui.fgCode, &FlexGrid::cellClicked, this, [this] { pick(); });
    connect(ui.fgCode, &FlexGrid::keyDown, this, [this](QKeyEvent *event) {
        // Only below row 0 does Return or Enter pick; on the heading row the key is left to the
        // grid.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            ui.fgCode->row() > 0) {
            event->accept();
            pick();
        }
    });
    connect(ui.cmdBottom, &QPushButton::clicked, this, [this] { cmdBottom_Click(); });
    connect(ui.cmdCancel, &QPushButton::clicked, this, [this] { hide(); });
}

bool frmCombo::Form_KeyDown(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    hide();
    return true;
}

bool frmCombo::event(QEvent *event)
{
    // Placed in the corner but seen centred: every activation centres it. A
    // modal show counts as one even when no other window took the activation
    // in between.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)
        CenterForm(this);
    return DesignedDialog::event(event);
}

// Hides in every case, so a click on the heading closes the list without a pick; m_picked is set
// only for a row from fixedRows to rows - 1.
void frmCombo::pick()
{
    const int row = ui.fgCode->row();
    if (row >= ui.fgCode->fixedRows() && row < ui.fgCode->rows())
        m_picked = true;
    hide();
}

// Pages down 7 rows: with 20 rows and top row 10, the top becomes 17; from top 14, 21 is not below
// 20, so it wraps back to row 1, the first under the heading.
void frmCombo::cmdBottom_Click()
{
    const int top = ui.fgCode->topRow();
    ui.fgCode->setTopRow(top + 7 < ui.fgCode->rows() ? top + 7 : 1);
}

// Reset so that only a pick during this show reports true.
bool frmCombo::ShowPick(const QString &pvSQL, QLineEdit *ptxt, const QString &pvLabel)
{
    m_picked = false;
    // Loaded with FGLoad whatever it returns, so an empty list is shown as well.
    FGLoad(ui.fgCode, pvSQL);
    PlaceFormBottomRight(this);
    m_ptxt = ptxt;
    if (!pvLabel.isEmpty())
        ui.fgCode->setTextMatrix(0, 0, pvLabel);

    ui.fgCode->setFocus();
    platform::current().execDialog(*this);
    if (!m_picked)
        return false;
    if (m_ptxt)
        m_ptxt->setText(ui.fgCode->textMatrix(ui.fgCode->row(), 0));
    return true;
}
