// ReportProgressUi: the progress window of a long report.
#pragma once

#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

// The window lays itself out (label, bar, cancel button); it has no
// designed places of its own.
struct ReportProgressUi
{
    std::unique_ptr<QProgressDialog> window;

    ReportProgressUi();
    ~ReportProgressUi();

    // Builds the window over a report of total batches.
    void setupUi(QWidget *parent, const QString &title, int total);
};
