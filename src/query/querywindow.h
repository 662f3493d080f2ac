// fmQuery: the query conditions screen.
#pragma once

#include <QDialog>
#include <QString>

class MessageBar;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// fmQuery, the query conditions screen "查詢條件輸入": ticket type, store,
// issue dates, ticket numbers and the stock choice of the batch list. A
// confirmation that matches no batch is refused with "找不到資料".
class fmQuery : public QDialog
{
    Q_OBJECT

public:
    // Shows a new query screen modally. True when it was confirmed (or closed
    // by the system), with the condition text in pvWhere and the stock choice
    // in hasStock; false when cancelled, pvWhere unchanged. pvQueryTable is
    // kept for the callers; pvRecCount always comes back empty.
    static bool SetQuery(const QString &pvQueryTable, QString &pvWhere, QString &pvRecCount,
                         bool *hasStock = nullptr);

    void cmdOK_Click();
    void cmdCancel_Click();

    // The condition text of the last successful confirmation, empty until then.
    QString conditionText() const { return m_where; }
    bool hasStock() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    fmQuery();
    void Form_Load();
    QLineEdit *addField(const QString &name, double left, double top, double width);
    bool checkDate(QLineEdit *field);
    void pick(QLineEdit *field);

    QLineEdit *m_txtTKType = nullptr;
    QLineEdit *m_txtTKDscp = nullptr;
    QLineEdit *m_txtStoreID = nullptr;
    QLineEdit *m_txtTKDateB = nullptr;
    QLineEdit *m_txtTKDateE = nullptr;
    QLineEdit *m_txtTKNoB = nullptr;
    QLineEdit *m_txtTKNoE = nullptr;
    QLabel *m_lblStoreID = nullptr;
    QCheckBox *m_chkHasStock = nullptr;
    QPushButton *m_cmdOK = nullptr;
    QPushButton *m_cmdCancel = nullptr;
    MessageBar *m_elaMsg = nullptr;
    QString m_where;
    bool m_cancelled = false;
};
