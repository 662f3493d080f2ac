// fmQV310Ui: the ticket issue screen's controls, built apart from what they do.
#pragma once

class FlexGrid;
class MessageBar;
class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

// Every control of the screen by its designed name; setupUi builds them on
// the window, with captions, access keys, tab order and the fields' kinds.
struct fmQV310Ui
{
    // The braces make all three header labels null, like every other pointer here, so a member
    // read before setupUi runs is null rather than indeterminate.
    QLabel *lblHead[3] = {};
    QLabel *lblMode = nullptr;
    MessageBar *elaMsg = nullptr;
    QLabel *lblStatus = nullptr;
    // tabPage and tabItem are two separate tab widgets; the private page builders take their
    // parent tab widget as an argument and return the page, leaving the adding of it to the
    // caller.
    QTabWidget *tabPage = nullptr;
    QTabWidget *tabItem = nullptr;

    // buildCommandColumn returns the widget that holds these buttons instead of placing it, so
    // setupUi decides where it sits in the window.
    QPushButton *cmdAddnew = nullptr;
    QPushButton *cmdQuery = nullptr;
    QPushButton *cmdUpdate = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdBrowse = nullptr;
    QPushButton *cmdPrevious = nullptr;
    QPushButton *cmdNext = nullptr;
    QPushButton *cmdFirst = nullptr;
    QPushButton *cmdLast = nullptr;
    QPushButton *cmdExec = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdLookup = nullptr;
    QPushButton *cmdExit = nullptr;
    QPushButton *cmdDetail = nullptr;
    QPushButton *cmdPrint1 = nullptr;
    QPushButton *cmdPrint2 = nullptr;
    QCheckBox *CheckQueryAll = nullptr;

    // createDataFields makes these on the page and layOutDataFields returns a grid for them, so
    // the fields must exist before they are laid out.
    QLineEdit *txtCSNO = nullptr;
    QLineEdit *txtTKType = nullptr;
    QLineEdit *txtTKDscp = nullptr;
    QLineEdit *txtStoreID = nullptr;
    QLineEdit *txtTKDate = nullptr;
    QLineEdit *txtTKValidDate = nullptr;
    QLineEdit *txtTKNoB = nullptr;
    QLineEdit *txtTKNoE = nullptr;
    QLineEdit *txtRemark = nullptr;
    QLineEdit *txtTKCount = nullptr;
    QLineEdit *txtSaleCount = nullptr;
    QLineEdit *txtUseCount = nullptr;
    QLineEdit *txtStockCount = nullptr;
    QLineEdit *txtRNo = nullptr;
    QLineEdit *txtTKPrice = nullptr;
    // The fields ending in 2 are separate line edits from their unsuffixed namesakes; nothing in
    // this struct ties their contents together.
    QLineEdit *txtTKCount2 = nullptr;
    QLineEdit *txtSaleCount2 = nullptr;
    QLineEdit *txtUseCount2 = nullptr;
    QLineEdit *txtStockCount2 = nullptr;

    // setUpGrids works on these two, so it only has an effect after setupUi has created them;
    // before that both are null.
    FlexGrid *fgList = nullptr;
    FlexGrid *fgItem = nullptr;

    void setupUi(QWidget *window);
    // The two grids' titles, hidden columns and alignment.
    void setUpGrids();

private:
    void buildHeader(QWidget *window);
    QWidget *buildCommandColumn(QWidget *window);
    QWidget *buildDataPage(QWidget *tabs);
    void createDataFields(QWidget *page);
    QGridLayout *layOutDataFields(QWidget *page);
    // Returns a horizontal layout, not a widget, for the caller to add to the page's own layout.
    QHBoxLayout *buildDetailStrip(QWidget *page);
    QWidget *buildListPage(QWidget *tabs);
    // Unlike the page builders, this adds its controls to the window itself and returns nothing.
    void buildStatusBand(QWidget *window);
};
