// ReportProgress: step, showing the window late, cancel.
#include "reportprogress.h"

#include "platform/platform.h"

#include <QProgressDialog>

int ReportProgress::showAfterMs = 1000;

ReportProgress::ReportProgress(QWidget *parent, const QString &title)
    : m_parent(parent), m_title(title)
{
    m_clock.start();
}

ReportProgress::~ReportProgress() = default;

bool ReportProgress::step(int done, int total)
{
    if (m_cancelled)
        return false;
    const qint64 elapsed = m_clock.elapsed();
    if (!m_dialog && elapsed >= showAfterMs && done < total) {
        m_dialog =
            std::make_unique<QProgressDialog>(m_title, QStringLiteral("取消"), 0, total, m_parent);
        m_dialog->setObjectName(QStringLiteral("reportProgress"));
        m_dialog->setWindowTitle(m_title);
        m_dialog->setWindowModality(Qt::WindowModal);
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->show();
    }
    if (!m_dialog)
        return true;
    // A few updates a second keep the window and its cancel button alive
    // without slowing the report down.
    if (elapsed - m_lastEvents >= 50 || showAfterMs == 0 || done == total) {
        m_lastEvents = elapsed;
        m_dialog->setValue(done);
        m_dialog->setLabelText(QStringLiteral("%1 批次 %2/%3").arg(m_title).arg(done).arg(total));
        platform::current().processEvents();
    }
    if (m_dialog->wasCanceled())
        m_cancelled = true;
    return !m_cancelled;
}
