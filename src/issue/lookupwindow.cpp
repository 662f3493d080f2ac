// frmLookup: ExecLookup, the type picker, the answer lines, fitting the window to them,
// cmdShowBatch_Click
#include "lookupwindow.h"

#include "base/appcontext.h"
#include "base/errlog.h"
#include "tickets/batchentry.h"
#include "db/sqlvalues.h"
#include "dialogs/dialogutil.h"
#include "dialogs/messagebar.h"
#include "dialogs/pickers.h"
#include "fields/fieldbehaviour.h"
#include "platform/dbconnection.h"
#include "platform/platform.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QPushButton *button(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QLineEdit *readOnlyLine(QWidget *parent, const QString &name, const QString &text)
{
    auto *line = new QLineEdit(text, parent);
    line->setObjectName(name);
    line->setReadOnly(true);
    line->setFocusPolicy(Qt::ClickFocus);
    line->setCursorPosition(0);
    return line;
}

// "store  date", either part possibly missing.
QString placeAndDay(const QString &store, const QVariant &day)
{
    const QString date = DBDateDisp(day);
    return store.isEmpty() || date.isEmpty() ? store + date : store + QStringLiteral("  ") + date;
}

} // namespace

frmLookup::frmLookup(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLookup"));
    setWindowTitle(QStringLiteral("票號查詢"));
    setFont(dialogs::designFont(QStringLiteral("新細明體"), 12));
    setModal(true);

    m_txtTKNo = new QLineEdit(this);
    m_txtTKNo->setObjectName(QStringLiteral("txtTKNo"));
    m_txtTKType = new QLineEdit(this);
    m_txtTKType->setObjectName(QStringLiteral("txtTKType"));
    m_txtTKDscp = readOnlyLine(this, QStringLiteral("txtTKDscp"), {});
    m_txtTKDscp->setAccessibleName(QStringLiteral("票券名稱"));
    m_cmdFind = button(this, QStringLiteral("cmdFind"), QStringLiteral("查詢"));

    auto *entry = new QGridLayout;
    entry->addWidget(
        dialogs::fieldCaption(this, QStringLiteral("lblTKNo"), QStringLiteral("票號"), m_txtTKNo),
        0, 0);
    entry->addWidget(m_txtTKNo, 0, 1, 1, 2);
    entry->addWidget(m_cmdFind, 0, 3);
    entry->addWidget(dialogs::fieldCaption(this, QStringLiteral("lblTKType"),
                                           QStringLiteral("票券類型"), m_txtTKType, true),
                     1, 0);
    entry->addWidget(m_txtTKType, 1, 1);
    entry->addWidget(m_txtTKDscp, 1, 2, 1, 2);
    entry->setColumnStretch(2, 1);

    m_txtState = readOnlyLine(this, QStringLiteral("txtState"), {});
    auto *stateRow = new QHBoxLayout;
    stateRow->addWidget(dialogs::fieldCaption(this, QStringLiteral("lblState"),
                                              QStringLiteral("狀態"), m_txtState));
    stateRow->addWidget(m_txtState, 1);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("answerArea"));
    m_scroll->setWidgetResizable(true);
    m_answer = new QWidget;
    m_answer->setObjectName(QStringLiteral("answer"));
    m_answerBox = new QVBoxLayout(m_answer);
    m_answerBox->addStretch(1);
    m_scroll->setWidget(m_answer);

    m_elaMsg = new MessageBar(this);
    m_elaMsg->setObjectName(QStringLiteral("elaMsg"));
    m_cmdClose = button(this, QStringLiteral("cmdClose"), QStringLiteral("關閉"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_elaMsg, 1);
    bottom->addWidget(m_cmdClose);

    auto *box = new QVBoxLayout(this);
    box->addLayout(entry);
    box->addLayout(stateRow);
    box->addWidget(m_scroll, 1);
    box->addLayout(bottom);
    resize(640, 560);

    QWidget::setTabOrder(m_txtTKNo, m_txtTKType);
    m_txtTKNo->installEventFilter(this);
    m_txtTKType->installEventFilter(this);
    connect(m_txtTKNo, &QLineEdit::returnPressed, this, [this] { ExecLookup(); });
    connect(m_txtTKType, &QLineEdit::returnPressed, this, [this] { ExecLookup(); });
    // A typed type has no name until it is picked.
    connect(m_txtTKType, &QLineEdit::textEdited, m_txtTKDscp, &QLineEdit::clear);
    // Type codes keep their letter case: "gt" and "GT" are different codes.
    connect(m_txtTKType, &QLineEdit::editingFinished, this,
            [this] { m_txtTKType->setText(m_txtTKType->text().trimmed()); });
    connect(m_cmdFind, &QPushButton::clicked, this, [this] { ExecLookup(); });
    connect(m_cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_elaMsg, &MessageBar::clicked, m_elaMsg, &MessageBar::clear);
    m_txtTKNo->setFocus();
}

bool frmLookup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_txtTKNo || watched == m_txtTKType) {
        if (event->type() == QEvent::FocusIn)
            SelectAllText(static_cast<QWidget *>(watched));
        if (watched == m_txtTKType && (event->type() == QEvent::MouseButtonDblClick ||
                                       (event->type() == QEvent::KeyPress &&
                                        static_cast<QKeyEvent *>(event)->key() == Qt::Key_F8))) {
            pickType();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmLookup::pickType()
{
    frmCode::instance().ShowPick(ticketTypePickSQL(), m_txtTKType, m_txtTKDscp);
}

bool frmLookup::ExecLookup()
{
    m_elaMsg->clear();
    m_txtTKNo->setText(normalTicketNumber(m_txtTKNo->text()));
    m_txtTKType->setText(m_txtTKType->text().trimmed());
    const QString refusal = lookupInputError(m_txtTKNo->text(), m_txtTKType->text());
    if (!refusal.isEmpty()) {
        // No answer stands above a refusal: it would be read as this number's.
        m_lookup = {};
        clearAnswer();
        app().LastMsg = refusal;
        DispElaMsg(m_elaMsg, refusal);
        m_txtTKNo->setFocus();
        SelectAllText(m_txtTKNo);
        return false;
    }
    db::Connection *connection = app().MainConnection.get();
    if (connection != m_statementsConnection) {
        m_statements = connection ? std::make_unique<TicketLookupStatements>(*connection) : nullptr;
        m_statementsConnection = connection;
    }
    ErrInfo err{91, QStringLiteral("資料庫尚未連線")};
    TicketLookup found;
    if (!m_statements || !m_statements->lookup(m_txtTKNo->text(), m_txtTKType->text(),
                                               platform::current().now().date(), found, &err)) {
        WriteErrLog(QStringLiteral("ExecLookup"), err);
        return false;
    }
    m_lookup = found;
    // The type as the code list writes it.
    m_txtTKType->setText(found.type);
    showAnswer();
    SelectAllText(m_txtTKNo);
    return true;
}

void frmLookup::clearAnswer()
{
    // The stretch at the end stays.
    while (m_answerBox->count() > 1) {
        QLayoutItem *item = m_answerBox->takeAt(0);
        delete item->widget();
        delete item;
    }
    fvRNo = 0;
    fvCSNO.clear();
    m_txtState->clear();
}

void frmLookup::showAnswer()
{
    clearAnswer();
    m_txtState->setText(m_lookup.stateText());
    if (m_lookup.batches.isEmpty()) {
        m_elaMsg->setText(QStringLiteral("沒有發行批次包含票號 ") + m_lookup.number);
        return;
    }
    for (int i = 0; i < m_lookup.batches.size(); ++i)
        addBatch(i, m_lookup.batches.at(i));
    m_elaMsg->setText(QStringLiteral("%1個發行批次包含票號 %2")
                          .arg(m_lookup.batches.size())
                          .arg(m_lookup.number));
    fitToAnswer();
}

void frmLookup::fitToAnswer()
{
    // The whole answer in view where the screen has room for it.
    m_answerBox->activate();
    const QSize want = m_answer->sizeHint();
    const QSize view = m_scroll->viewport()->size();
    QSize size = this->size();
    size.rwidth() += qMax(0, want.width() - view.width());
    size.rheight() += qMax(0, want.height() - view.height());
    if (const QScreen *screen = this->screen())
        size = size.boundedTo(screen->availableGeometry().size() - frameSize() + this->size());
    resize(size);
}

void frmLookup::addBatch(int index, const LookupBatch &b)
{
    auto *group = new QGroupBox(QStringLiteral("發行批次 ") + b.CSNO, m_answer);
    group->setObjectName(QStringLiteral("batch_%1").arg(index));
    auto *form = new QFormLayout(group);
    const auto line = [&](const QString &name, const QString &caption, const QString &value) {
        QLineEdit *edit = readOnlyLine(group, QStringLiteral("%1_%2").arg(name).arg(index), value);
        form->addRow(
            dialogs::fieldCaption(group, QStringLiteral("lbl") + edit->objectName(), caption, edit),
            edit);
    };

    line(QStringLiteral("txtState"), QStringLiteral("狀態"), b.stateText());
    line(QStringLiteral("txtCSNO"), QStringLiteral("發行批次號"), b.CSNO);
    line(QStringLiteral("txtTKType"), QStringLiteral("票券類型"),
         (b.TKType + u' ' + b.TKDscp).trimmed());
    line(QStringLiteral("txtStoreID"), QStringLiteral("分店別"), b.StoreID);
    line(QStringLiteral("txtRange"), QStringLiteral("票券起迄號"),
         b.TKNoB + QStringLiteral(" ~ ") + b.TKNoE);
    line(QStringLiteral("txtTKDate"), QStringLiteral("發行日期"), DBDateDisp(b.TKDate));
    line(QStringLiteral("txtTKValidDate"), QStringLiteral("有效日期"), DBDateDisp(b.TKValidDate));

    if (b.sale) {
        line(QStringLiteral("txtTKBatch"), QStringLiteral("售出批次"), b.sale->TKBatch);
        line(QStringLiteral("txtTKDateS"), QStringLiteral("售出日期"), DBDateDisp(b.sale->TKDateS));
        line(QStringLiteral("txtSaleStore"), QStringLiteral("售出店別"), b.sale->StoreID);
        line(QStringLiteral("txtTKCust"), QStringLiteral("客戶"), b.sale->TKCust);
    } else {
        line(QStringLiteral("txtTKBatch"), QStringLiteral("售出批次"), QStringLiteral("無"));
    }

    if (b.ticket) {
        line(QStringLiteral("txtSold"), QStringLiteral("售出店別/日期"),
             placeAndDay(b.ticket->StoreID, b.ticket->TKDateS));
        line(QStringLiteral("txtTakenBack"), QStringLiteral("回收店別/日期"),
             placeAndDay(b.ticket->UStoreID, b.ticket->TKDateU));
        line(QStringLiteral("txtDelMark"), QStringLiteral("刪除註記"), b.ticket->DelMark);
        line(QStringLiteral("txtTKRemark"), QStringLiteral("備註"), b.ticket->TKRemark);
    } else {
        line(QStringLiteral("txtTicket"), QStringLiteral("單張記錄"), QStringLiteral("無"));
    }

    QPushButton *show =
        button(group, QStringLiteral("cmdShowBatch_%1").arg(index), QStringLiteral("&S顯示批次"));
    form->addRow(show);
    connect(show, &QPushButton::clicked, this, [this, index] { cmdShowBatch_Click(index); });
    m_answerBox->insertWidget(m_answerBox->count() - 1, group);
    // Counted by the window's size at once, not when the layout gets to it.
    group->show();
}

void frmLookup::cmdShowBatch_Click(int index)
{
    if (index < 0 || index >= m_lookup.batches.size())
        return;
    fvRNo = m_lookup.batches.at(index).RNo;
    fvCSNO = m_lookup.batches.at(index).CSNO;
    accept();
}
