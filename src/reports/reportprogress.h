// ReportProgress: the progress window of a long report.
#pragma once

#include "reportprogress_ui.h"

#include <QElapsedTimer>
#include <QString>

class QProgressDialog;
class QWidget;

// Shows "done of all" with a cancel button once a report has taken longer
// than about a second; a short report never shows it. step() answers false
// once the person cancelled.
class ReportProgress
{
public:
    ReportProgress(QWidget *parent, const QString &title);
    ~ReportProgress();

    bool step(int done, int total);
    bool wasCancelled() const { return m_cancelled; }
    QProgressDialog *window() const { return ui.window.get(); }

    // How long a report runs before the window shows (tests use 0).
    static int showAfterMs;

private:
    QWidget *m_parent;
    QString m_title;
    QElapsedTimer m_clock;
    qint64 m_lastEvents = 0;
    ReportProgressUi ui;
    bool m_cancelled = false;
};
