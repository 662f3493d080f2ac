/*
 * Builds the ticket issue screen as three stacked parts: a dark header band of three labels, an
 * empty working area that takes all spare height, and a status band with mode, message, user and
 * exit controls. The constructor only creates widgets with placeholder texts; on the first
 * showing, Form_Load replaces them with the date, version, user, connection and program from the
 * application context.
 */
#include "issuescreen.h"

#include "db/sqlvalues.h"
#include "dialogs/messagebar.h"
#include "platform/platform.h"
#include "startup/appcontext.h"
#include "startup/settings.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString versionText()
{
    // Major, minor and patch come from build macros; with 1, 2 and 3 the text is 1.2.3.
    return QStringLiteral("%1.%2.%3")
        .arg(QV310_VERSION_MAJOR)
        .arg(QV310_VERSION_MINOR)
        .arg(QV310_VERSION_PATCH);
}

} // namespace

fmQV310::fmQV310(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fmQV310"));
    setWindowTitle(QStringLiteral("fmQV310"));
    setFont(QFont(QStringLiteral("Noto Sans CJK TC"), 11));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildHeader();
    m_workArea = new QWidget(this);
    m_workArea->setObjectName(QStringLiteral("workArea"));
    buildStatusBand();

    // The bands are reached through their labels' parent frames, so buildHeader and
    // buildStatusBand must run first; the working area's stretch of 1 keeps both bands at their
    // natural height.
    layout->addWidget(m_lblHead[0]->parentWidget());
    layout->addWidget(m_workArea, 1);
    layout->addWidget(m_lblMode->parentWidget());
}

void fmQV310::showEvent(QShowEvent *event)
{
    // Loading waits for the first showing: by then start-up has taken over
    // the user and applied the rights.
    if (!m_loaded) {
        // The flag makes the load happen once; hiding and showing the screen again keeps the texts
        // already set.
        m_loaded = true;
        Form_Load();
    }
    QWidget::showEvent(event);
}

void fmQV310::buildHeader()
{
    auto *band = new QFrame(this);
    band->setObjectName(QStringLiteral("headerBand"));
    band->setFrameShape(QFrame::StyledPanel);
    band->setStyleSheet(
        QStringLiteral("#headerBand { background: #1f4e79; } QLabel { color: white; }"));
    auto *row = new QHBoxLayout(band);
    // The date is a placeholder that Form_Load overwrites with the current date.
    const QString texts[3] = {QStringLiteral("fmQV310"), QStringLiteral("票券發行作業"),
                              QStringLiteral("2000/00/00")};
    for (int i = 0; i < 3; ++i) {
        m_lblHead[i] = new QLabel(texts[i], band);
        m_lblHead[i]->setObjectName(QStringLiteral("lblHead_%1").arg(i));
    }
    QFont title = m_lblHead[1]->font();
    title.setPointSize(18);
    title.setBold(true);
    m_lblHead[1]->setFont(title);
    row->addWidget(m_lblHead[0]);
    // Equal stretches on both sides centre the enlarged title between the code and the date.
    row->addStretch(1);
    row->addWidget(m_lblHead[1]);
    row->addStretch(1);
    row->addWidget(m_lblHead[2]);
}

void fmQV310::buildStatusBand()
{
    auto *band = new QFrame(this);
    band->setObjectName(QStringLiteral("statusBand"));
    band->setFrameShape(QFrame::StyledPanel);
    auto *row = new QHBoxLayout(band);
    m_lblMode = new QLabel(QStringLiteral("作業模式"), band);
    m_lblMode->setObjectName(QStringLiteral("lblMode"));
    m_elaMsg = new MessageBar(band);
    m_elaMsg->setObjectName(QStringLiteral("elaMsg"));
    m_elaMsg->setMinimumWidth(450);
    // Clicking the message bar clears its text.
    connect(m_elaMsg, &MessageBar::clicked, m_elaMsg, &MessageBar::clear);
    m_lblStatus = new QLabel(QStringLiteral("連線狀態"), band);
    m_lblStatus->setObjectName(QStringLiteral("lblStatus"));
    m_cmdExit = new QPushButton(QStringLiteral("&Z結束"), band);
    m_cmdExit->setObjectName(QStringLiteral("cmdExit"));
    row->addWidget(m_lblMode);
    row->addWidget(m_elaMsg, 1);
    row->addWidget(m_lblStatus);
    row->addWidget(m_cmdExit);
}

void fmQV310::Form_Load()
{
    const AppContext &c = app();
    const QString exe = platform::current().executablePath();
    // The file-date tooltip is set only when the executable exists, the data-source tooltip only
    // when MainConnection is set.
    if (ExistFile(exe)) {
        m_lblHead[0]->setToolTip(
            QStringLiteral("檔案日期:") +
            QFileInfo(exe).lastModified().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
    }
    m_lblHead[1]->setToolTip(u'V' + versionText());
    m_lblHead[2]->setText(DBDateDisp(platform::current().now().date()));
    m_lblStatus->setText(c.UserID);
    if (c.MainConnection)
        m_lblStatus->setToolTip(c.MainConnection->dataSource());
    m_elaMsg->setText(QStringLiteral("V.") + versionText());
    m_lblMode->clear();
    m_lblMode->setToolTip(c.DatabaseKind);
    m_lblMode->setText(c.APID);
}
