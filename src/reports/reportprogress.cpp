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
    if (!ui.window && elapsed >= showAfterMs && done < total) {
        ui.setupUi(m_parent, m_title, total);
        ui.window->show();
    }
    if (!ui.window)
        return true;
    // A few updates a second keep the window and its cancel button alive
    // without slowing the report down; each one repaints the window.
    if (elapsed - m_lastEvents >= 200 || showAfterMs == 0 || done == total) {
        m_lastEvents = elapsed;
        ui.window->setValue(done);
        ui.window->setLabelText(QStringLiteral("%1 批次 %2/%3").arg(m_title).arg(done).arg(total));
        platform::current().processEvents();
    }
    if (ui.window->wasCanceled())
        m_cancelled = true;
    return !m_cancelled;
}
