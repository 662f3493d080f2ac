// frmPrintUi, printwindow::PageView: the report preview window's design, controls and places.
#pragma once

#include "dialogs/designeddialog.h"

#include <QWidget>

#include <span>

class QFrame;
class QPushButton;
class QScrollArea;
class ReportDocument;

namespace printwindow {

// Paints the page shown, at the zoom of the document: the automatic mode
// fits the whole page into the area, a percentage is of the paper's size.
class PageView : public QWidget
{
public:
    PageView(ReportDocument *doc, QScrollArea *area);

    // Sizes the view for the document's zoom and the area's room.
    void relayout();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ReportDocument *m_doc;
    QScrollArea *m_area;
};

} // namespace printwindow

struct frmPrintUi
{
    ReportDocument *vsp = nullptr;
    QFrame *vsFrame = nullptr;
    QScrollArea *elaMin = nullptr;
    printwindow::PageView *page = nullptr;
    QPushButton *cmdSetupPrinter = nullptr;
    QPushButton *cmdFirst = nullptr;
    QPushButton *cmdPrevious = nullptr;
    QPushButton *cmdNext = nullptr;
    QPushButton *cmdLast = nullptr;
    QPushButton *cmdSaveXLS = nullptr;
    QPushButton *cmdSaveDoc = nullptr;
    QPushButton *cmdPrintPage = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdExit = nullptr;
    QPushButton *cmdSavePDF = nullptr;

    static dialogs::WindowDesign design();
    static std::span<const dialogs::Placement> places();
    void setupUi(QDialog *window);
};
