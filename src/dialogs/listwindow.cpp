// frmSelect (PickRST): the multi-select list window.
#include "listwindow.h"

#include "base/appcontext.h"
#include "base/errlog.h"
#include "dialogutil.h"
#include "fields/fieldbehaviour.h"
#include "grid/gridloading.h"
#include "messagewindow.h"
#include "flexgrid/flexgrid.h"
#include "platform/platform.h"

#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setFont(dialogs::designFont(QStringLiteral("細明體"), 12));
    b->setAutoDefault(false);
    return b;
}

} // namespace

frmSelect &frmSelect::instance()
{
    static QPointer<frmSelect> form;
    if (!form)
        form = new frmSelect;
    return *form;
}

frmSelect::frmSelect()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmSelect"));
    setModal(true);
    setFont(dialogs::designFont(QStringLiteral("新細明體"), 12));
    dialogs::sizeTwips(this, 10140, 7740);

    m_vsElastic1 = new QFrame(this);
    m_vsElastic1->setObjectName(QStringLiteral("vsElastic1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_vsElastic1);

    m_fgCode = new FlexGrid(m_vsElastic1);
    m_fgCode->setObjectName(QStringLiteral("fgCode"));
    m_cmdSave = button(m_vsElastic1, QStringLiteral("cmdSave"), QStringLiteral("存檔"));
    m_chkSelectAll = new QCheckBox(QStringLiteral("全選"), m_vsElastic1);
    m_chkSelectAll->setObjectName(QStringLiteral("chkSelectAll"));
    m_chkSelectAll->setFont(dialogs::designFont(QStringLiteral("細明體"), 12));
    m_chkSelectAll->hide();
    m_cmdOK = button(m_vsElastic1, QStringLiteral("cmdOK"), QStringLiteral("確定"));
    m_cmdCancel = button(m_vsElastic1, QStringLiteral("cmdCancel"), QStringLiteral("取消"));
    dialogs::placeTwips(m_fgCode, 150, 210, 9660, 6540);
    dialogs::placeTwips(m_cmdSave, 165, 6840, 1770, 720);
    dialogs::placeTwips(m_chkSelectAll, 2160, 7110, 1215, 450);
    dialogs::placeTwips(m_cmdOK, 4215, 6900, 1770, 720);
    dialogs::placeTwips(m_cmdCancel, 6075, 6915, 1770, 720);

    setWindowTitle(QStringLiteral("代碼輸入輔助視窗"));

    connect(m_cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(m_fgCode, &FlexGrid::cellDoubleClicked, this, [this] { cmdOK_Click(); });
    connect(m_fgCode, &FlexGrid::keyDown, this, [this](QKeyEvent *event) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
            event->key() == Qt::Key_Space) {
            event->accept();
            m_cancelled = false;
            hide();
        }
    });
    connect(m_cmdCancel, &QPushButton::clicked, this, [this] {
        PickCode.clear();
        PickDscp.clear();
        hide();
    });
    connect(m_cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    dialogs::installKeyPreview(this, [this](QKeyEvent *event) {
        if (event->key() != Qt::Key_Escape)
            return false;
        hide();
        return true;
    });
}

// Also the double-click on the list, which confirms while cmdOK is hidden.
void frmSelect::cmdOK_Click()
{
    const int row = m_fgCode->row();
    if (row > 0 && row < m_fgCode->rows()) {
        m_cancelled = false;
        PickCode = m_fgCode->textMatrix(row, 0);
        PickDscp = m_fgCode->textMatrix(row, 1);
        hide();
        return;
    }
    app().LastMsg = QStringLiteral("請選擇一筆資料, 或按[取消]");
    SHOWMSG(app().LastMsg);
}

void frmSelect::cmdSave_Click()
{
    const QString folder = QDir::toNativeSeparators(
        QDir::cleanPath(platform::programFolder() + QStringLiteral("/../DAT")));
    const QString file = platform::current().saveFileName(
        QString(), folder, QStringLiteral("csv檔案(*.csv)|*.csv|All Files (*.*)|*.*|"),
        QStringLiteral("查詢明細") + QStringLiteral(".CSV"));
    if (file.isEmpty())
        return;
    if (!m_fgCode->saveCsv(file))
        WriteErrLogQuiet(QStringLiteral("frmSelect_cmdSave_Click"),
                         {75, QStringLiteral("無法寫入檔案: ") + file});
}

bool frmSelect::PickRST(QSqlQuery &pRST, const QString &pvHead, const QString &pvTitle,
                        bool pbSingleButton)
{
    PickCode.clear();
    CenterForm(this);
    m_cancelled = true;
    if (!FGLoadRST(m_fgCode, pRST))
        return false;
    if (!pvHead.isEmpty())
        m_fgCode->setFormatString(pvHead);
    setWindowTitle(pvTitle.isEmpty() ? QStringLiteral("輔助輸入視窗") : pvTitle);
    m_fgCode->autoSize(0, m_fgCode->cols() - 1);
    m_cmdOK->setVisible(!pbSingleButton);

    platform::current().processEvents();
    m_fgCode->setFocus();
    platform::current().execDialog(*this);
    return !m_cancelled;
}
