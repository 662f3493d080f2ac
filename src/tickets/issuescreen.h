/*
 * Declares the issue screen widget: the constructor builds its bands, and the first showEvent
 * loads their texts once; lblHead and elaMsg hand outside code the header labels and message bar.
 */
#pragma once

#include <QWidget>

class MessageBar;
class QLabel;
class QPushButton;

// The ticket issue screen: header band, working area, status band.
class fmQV310 : public QWidget
{
    Q_OBJECT

public:
    explicit fmQV310(QWidget *parent = nullptr);

    // index runs 0 to 2, unchecked.
    QLabel *lblHead(int index) const { return m_lblHead[index]; }
    MessageBar *elaMsg() const { return m_elaMsg; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildHeader();
    void buildStatusBand();
    void Form_Load();

    QLabel *m_lblHead[3] = {};
    QWidget *m_workArea = nullptr;
    QLabel *m_lblMode = nullptr;
    MessageBar *m_elaMsg = nullptr;
    QLabel *m_lblStatus = nullptr;
    QPushButton *m_cmdExit = nullptr;
    bool m_loaded = false;
};
