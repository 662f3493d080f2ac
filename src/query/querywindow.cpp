// fmQuery: SetQuery, Form_Load, field events and checks, pickers, cmdOK_Click,
// cmdCancel_Click, close requests
#include "querywindow.h"

#include "base/appcontext.h"
#include "base/errlog.h"
#include "db/sqlvalues.h"
#include "dialogs/calendar.h"
#include "dialogs/dialogutil.h"
#include "dialogs/messagebar.h"
#include "dialogs/pickers.h"
#include "fields/fieldbehaviour.h"
#include "platform/dbconnection.h"
#include "platform/fieldcheck.h"
#include "platform/platform.h"
#include "tickets/queryconditions.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>

using dialogs::placeTwips;

namespace {

const QString face = QStringLiteral("新細明體");
constexpr double formWidth = 6510, formHeight = 5685;
constexpr double statusHeight = 480;

QLabel *caption(QWidget *parent, const QString &name, const QString &text, QWidget *buddy,
                double top, bool underlined)
{
    QLabel *label = dialogs::fieldCaption(parent, name, text, buddy, underlined);
    placeTwips(label, 150, top, 1080, 360);
    return label;
}

QPushButton *button(QWidget *parent, const QString &name, const QString &text, double top)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    placeTwips(b, 4560, top, 1215, 615);
    return b;
}

} // namespace

fmQuery::fmQuery() : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("fmQuery"));
    setModal(true);
    setWindowTitle(QStringLiteral("查詢條件輸入"));
    setFont(dialogs::designFont(face, 12));
    dialogs::sizeTwips(this, formWidth, formHeight);

    m_txtTKType = addField(QStringLiteral("txtTKType"), 1275, 210, 795);
    m_txtTKDscp = addField(QStringLiteral("txtTKDscp"), 2130, 210, 2085);
    m_txtStoreID = addField(QStringLiteral("txtStoreID"), 1275, 1020, 2055);
    m_txtTKDateB = addField(QStringLiteral("txtTKDateB"), 1275, 1830, 1665);
    m_txtTKDateE = addField(QStringLiteral("txtTKDateE"), 3420, 1830, 1665);
    m_txtTKNoB = addField(QStringLiteral("txtTKNoB"), 1275, 2640, 2055);
    m_txtTKNoE = addField(QStringLiteral("txtTKNoE"), 1275, 3450, 2055);
    m_txtTKDscp->setAccessibleName(QStringLiteral("票券名稱"));
    m_txtTKDateE->setAccessibleName(QStringLiteral("發行日期迄"));

    caption(this, QStringLiteral("lblTKType"), QStringLiteral("票券類型"), m_txtTKType, 210, true);
    m_lblStoreID = caption(this, QStringLiteral("lblStoreID"), QStringLiteral("分店別"),
                           m_txtStoreID, 1020, true);
    caption(this, QStringLiteral("lblTKDate"), QStringLiteral("發行日期"), m_txtTKDateB, 1830,
            true);
    caption(this, QStringLiteral("lblTKNoB"), QStringLiteral("票券起號"), m_txtTKNoB, 2640, false);
    caption(this, QStringLiteral("lblTKNoE"), QStringLiteral("票券迄號"), m_txtTKNoE, 3450, false);
    auto *tilde = new QLabel(QStringLiteral("∼"), this);
    tilde->setObjectName(QStringLiteral("lblTilde"));
    tilde->setAlignment(Qt::AlignCenter);
    placeTwips(tilde, 2940, 1830, 480, 360);

    m_chkHasStock = new QCheckBox(QStringLiteral("只顯示有庫存的發行批次"), this);
    m_chkHasStock->setObjectName(QStringLiteral("chkHasStock"));
    placeTwips(m_chkHasStock, 570, 4200, 3600, 360);

    m_cmdOK = button(this, QStringLiteral("cmdOK"), QStringLiteral("&Y查詢"), 3060);
    m_cmdCancel = button(this, QStringLiteral("cmdCancel"), QStringLiteral("&X取消"), 3900);
    platform::setCausesValidation(m_cmdCancel, false);

    auto *status = new QFrame(this);
    status->setObjectName(QStringLiteral("statusBar"));
    status->setFrameShape(QFrame::StyledPanel);
    placeTwips(status, 0, formHeight - statusHeight, formWidth, statusHeight);
    m_elaMsg = new MessageBar(status);
    m_elaMsg->setObjectName(QStringLiteral("elaMsg"));
    placeTwips(m_elaMsg, 990, 60, 5370, 360);

    for (QWidget *w : {static_cast<QWidget *>(m_txtTKType), static_cast<QWidget *>(m_txtTKDscp),
                       static_cast<QWidget *>(m_txtStoreID), static_cast<QWidget *>(m_txtTKDateB),
                       static_cast<QWidget *>(m_txtTKDateE), static_cast<QWidget *>(m_txtTKNoB),
                       static_cast<QWidget *>(m_txtTKNoE), static_cast<QWidget *>(m_chkHasStock),
                       static_cast<QWidget *>(m_cmdOK), static_cast<QWidget *>(m_cmdCancel)})
        w->raise();
    QWidget::setTabOrder(m_txtTKType, m_txtTKDscp);
    QWidget::setTabOrder(m_txtTKDscp, m_txtStoreID);
    QWidget::setTabOrder(m_txtStoreID, m_txtTKDateB);
    QWidget::setTabOrder(m_txtTKDateB, m_txtTKDateE);
    QWidget::setTabOrder(m_txtTKDateE, m_txtTKNoB);
    QWidget::setTabOrder(m_txtTKNoB, m_txtTKNoE);
    QWidget::setTabOrder(m_txtTKNoE, m_chkHasStock);
    QWidget::setTabOrder(m_chkHasStock, m_cmdOK);
    QWidget::setTabOrder(m_cmdOK, m_cmdCancel);

    for (QLineEdit *date : {m_txtTKDateB, m_txtTKDateE})
        platform::setFieldCheck(date, [this, date] { return checkDate(date); });

    connect(m_cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(m_cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(m_elaMsg, &MessageBar::clicked, m_elaMsg, &MessageBar::clear);
}

QLineEdit *fmQuery::addField(const QString &name, double left, double top, double width)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setFont(dialogs::designFont(face, 12));
    placeTwips(edit, left, top, width, 360);
    edit->installEventFilter(this);
    return edit;
}

void fmQuery::Form_Load()
{
    ClearInputFields(this);
    const QString store = app().store.StoreID;
    if (store != QLatin1String("MHQ"))
        m_txtStoreID->setText(store);
    m_chkHasStock->setChecked(false);
}

bool fmQuery::SetQuery(const QString &pvQueryTable, QString &pvWhere, QString &pvRecCount,
                       bool *hasStock)
{
    Q_UNUSED(pvQueryTable);
    pvRecCount.clear();
    std::unique_ptr<fmQuery> form(new fmQuery);
    form->Form_Load();
    CenterForm(form.get());
    form->m_txtTKType->setFocus();
    platform::current().execDialog(*form);

    const bool cancelled = form->m_cancelled || form->focusWidget() == form->m_cmdCancel;
    if (!cancelled) {
        pvWhere = form->m_where;
        if (hasStock)
            *hasStock = form->hasStock();
    }
    return !cancelled;
}

bool fmQuery::hasStock() const
{
    return m_chkHasStock->isChecked();
}

bool fmQuery::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (!edit)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        SelectAllText(edit);
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        EnterToTab(key);
        // The Enter character itself is dropped.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
        break;
    }
    case QEvent::MouseButtonDblClick:
        pick(edit);
        return true;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void fmQuery::pick(QLineEdit *field)
{
    if (field == m_txtTKType) {
        frmCode::instance().ShowPick(QStringLiteral("select Code , dscp from xxcode ") +
                                         QStringLiteral(" where Left(codetype,6) = 'TKType'") +
                                         QStringLiteral("   and ( remark = '' or remark = code ) "),
                                     m_txtTKType, m_txtTKDscp);
    } else if (field == m_txtStoreID) {
        frmCombo::instance().ShowPick(
            QStringLiteral("Select StoreID from store order by zoneno , listno  "), m_txtStoreID,
            m_lblStoreID->text());
    } else if (field == m_txtTKDateB || field == m_txtTKDateE) {
        frmFgDate &calendar = frmFgDate::instance();
        if (calendar.PickDate())
            field->setText(DBDateDisp(calendar.DATEPICKED));
    }
}

bool fmQuery::checkDate(QLineEdit *field)
{
    if (field->text().trimmed().isEmpty() || field->isReadOnly())
        return true;
    const QString d = dateAddSep(field->text());
    if (!DBDateSave(d).isEmpty()) {
        field->setText(d);
        return true;
    }
    app().LastMsg = QStringLiteral("日期格式錯誤");
    DispElaMsg(m_elaMsg, app().LastMsg);
    SelectAllText(field);
    return false;
}

void fmQuery::cmdOK_Click()
{
    const QueryConditions conditions{
        m_txtTKType->text(), m_txtStoreID->text(), m_txtTKDateB->text(),      m_txtTKDateE->text(),
        m_txtTKNoB->text(),  m_txtTKNoE->text(),   m_chkHasStock->isChecked()};
    AppContext &c = app();
    if (needsTicketType(conditions)) {
        c.LastMsg = QStringLiteral("請指定票券類型");
        DispElaMsg(m_elaMsg, c.LastMsg);
        return;
    }
    const QString where = buildQueryWhere(conditions);
    c.CurSQL = checkQuerySQL(where, conditions.hasStock);

    ErrInfo err{91, QStringLiteral("資料庫尚未連線")};
    QSqlQuery q;
    if (!c.MainConnection || !c.MainConnection->select(c.CurSQL, q, &err)) {
        WriteErrLog(QStringLiteral("cmdOK_Click"), err);
        return;
    }
    const bool found = q.next();
    if (!found && q.lastError().isValid()) {
        WriteErrLog(QStringLiteral("cmdOK_Click"), db::errorOf(q.lastError()));
        return;
    }
    q.finish();
    if (!found) {
        platform::messageBox(QStringLiteral("找不到資料"));
        return;
    }
    m_where = where;
    hide();
}

void fmQuery::cmdCancel_Click()
{
    m_cancelled = true;
    m_cmdCancel->setFocus();
    hide();
}

void fmQuery::reject()
{
    // Escape cancels, as the cancel button does.
    cmdCancel_Click();
}

void fmQuery::closeEvent(QCloseEvent *event)
{
    event->ignore();
    hide();
}
