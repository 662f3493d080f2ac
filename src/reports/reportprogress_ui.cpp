// ReportProgressUi (setupUi): the progress window of a long report.
#include "reportprogress_ui.h"

#include <QProgressDialog>

ReportProgressUi::ReportProgressUi() = default;
ReportProgressUi::~ReportProgressUi() = default;

void ReportProgressUi::setupUi(QWidget *parent, const QString &title, int total)
{
    window = std::make_unique<QProgressDialog>(title, QStringLiteral("取消"), 0, total, parent);
    window->setObjectName(QStringLiteral("reportProgress"));
    window->setWindowTitle(title);
    window->setWindowModality(Qt::WindowModal);
    // Minimum duration 0 shows the dialog at once, since ReportProgress has already waited before
    // building it; with no auto close or reset it stays at its last value until destroyed.
    window->setMinimumDuration(0);
    window->setAutoClose(false);
    window->setAutoReset(false);
}
