/*
 * Drives the message window frmSure and the flashing message bar through scripted modal runs. Each
 * test turns on dialog execution in a ScriptedPlatform and registers a ModalScript handler keyed
 * by the window's object name. It then calls SHOWMSG or DispElaMsg. The handler runs while the
 * window is up, copies captions, geometry and visibility into locals captured by reference, and
 * clicks a button to end the dialog. Afterwards the test checks those copies, the frmSure
 * singleton's state, and script.missed, which proves the handler really ran.
 */
#include "base/appcontext.h"
#include "dialogs/messagebar.h"
#include "dialogs/messagewindow.h"
#include "modal.h"
#include "flexgrid/flexgrid.h"
#include "scriptedplatform.h"
#include "testdb.h"

#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace {

// Gaps of the button bar from left to right, visible buttons only.
QList<int> gapsOf(QWidget *bar)
{
    // Visibility is judged relative to the bar with isVisibleTo, so buttons hidden for this
    // message drop out even though the bar's own on-screen state does not matter.
    QList<QPushButton *> buttons;
    for (QPushButton *b : bar->findChildren<QPushButton *>()) {
        if (b->isVisibleTo(bar))
            buttons.append(b);
    }
    // findChildren returns children in object order, not screen order, so the buttons are sorted
    // by x before gaps are measured.
    std::sort(buttons.begin(), buttons.end(),
              [](QPushButton *a, QPushButton *b) { return a->x() < b->x(); });
    // The result has one more entry than there are buttons: the gap before the first, each gap
    // between neighbours, and the gap from the last to the bar's right edge. For example, a
    // 300-wide bar with two 60-wide buttons at x 60 and 180 gives 60, 60, 60.
    QList<int> gaps;
    int edge = 0;
    for (QPushButton *b : buttons) {
        gaps.append(b->x() - edge);
        edge = b->x() + b->width();
    }
    gaps.append(bar->width() - edge);
    return gaps;
}

// Each value must lie within 2 pixels of the first, which absorbs rounding when free width does
// not divide evenly.
bool nearlyEqual(const QList<int> &values)
{
    for (int v : values) {
        if (qAbs(v - values.first()) > 2)
            return false;
    }
    return true;
}

// Catches the message bar while the flash is on.
class FlashPlatform : public ScriptedPlatform
{
public:
    // Must be set before DispElaMsg runs, since sleepMs dereferences it without a check.
    MessageBar *bar = nullptr;
    QList<int> floodDuringPause;
    // Samples floodPercent right after each pause, so the test sees the bar as it is during the
    // flash rather than after it ends.
    void sleepMs(int ms) override
    {
        ScriptedPlatform::sleepMs(ms);
        floodDuringPause.append(bar->floodPercent());
    }
};

} // namespace

class tst_MessageWindow : public QObject
{
    Q_OBJECT

private slots:
    void notice_data();
    void notice();
    void buttons_data();
    void buttons();
    void optionResetByNextCall();
    void blankMessage();
    void resultSet_data();
    void resultSet();
    void dispElaMsg_data();
    void dispElaMsg();
};

void tst_MessageWindow::notice_data()
{
    QTest::addColumn<QString>("pvReturn");
    QTest::newRow("N") << "N";
    QTest::newRow("n") << "n";
}

// Both "N" and "n" must give the single-button notice: OK only, centred in the bar, with the
// caption and message shown as given.
void tst_MessageWindow::notice()
{
    QFETCH(QString, pvReturn);
    ScriptedPlatform platform;
    platform.execDialogs = true;
    ModalScript script;
    const QString message = QStringLiteral("網路已斷線\r\n請檢查集線器");
    // Every recorded value starts at a value that fails its check, so a handler that never ran
    // cannot pass by default.
    bool cancelShown = true;
    int okOffset = 100, barWidth = 0;
    QString caption, shown;
    script.when(QStringLiteral("frmSure"), [&](QWidget *w) {
        auto *bar = child<QWidget>(w, "elaSure");
        auto *ok = child<QPushButton>(w, "cmdOK");
        cancelShown = child<QPushButton>(w, "cmdCancel")->isVisible();
        // Signed distance from OK's centre to the bar's centre; a value within one pixel means OK
        // is centred.
        okOffset = (ok->x() + ok->width() / 2) - bar->width() / 2;
        barWidth = bar->width();
        caption = w->windowTitle();
        shown = child<QLabel>(w, "elaMsg")->text();
        QTest::mouseClick(ok, Qt::LeftButton);
    });

    QVERIFY(SHOWMSG(message, QStringLiteral("訊息視窗"), pvReturn));

    QVERIFY(!script.missed);
    QVERIFY(!cancelShown);
    QVERIFY2(qAbs(okOffset) <= 1, qPrintable(QString::number(okOffset)));
    QVERIFY(barWidth > 0);
    QCOMPARE(caption, QStringLiteral("訊息視窗"));
    // The CRLF in the message must reach the label as a single line feed.
    QCOMPARE(shown, QStringLiteral("網路已斷線\n請檢查集線器"));
    QVERIFY(frmSure::instance().isHidden());
}

void tst_MessageWindow::buttons_data()
{
    QTest::addColumn<QString>("optionTitle");
    QTest::addColumn<QString>("press");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("option");
    QTest::newRow("question, OK") << ""
                                  << "cmdOK" << true << false;
    QTest::newRow("question, cancel") << ""
                                      << "cmdCancel" << false << false;
    QTest::newRow("three buttons, option") << "全部"
                                           << "cmdOption" << true << true;
    QTest::newRow("three buttons, cancel") << "全部"
                                           << "cmdCancel" << false << false;
}

// The free width should be split evenly among the visible buttons, and the captions passed to
// SHOWMSG must land on the buttons. The result is true for OK and for the option button, and false
// for Cancel.
void tst_MessageWindow::buttons()
{
    QFETCH(QString, optionTitle);
    QFETCH(QString, press);
    QFETCH(bool, result);
    QFETCH(bool, option);
    ScriptedPlatform platform;
    platform.execDialogs = true;
    ModalScript script;
    QList<int> gaps;
    QString okCaption, cancelCaption, optionCaption;
    script.when(QStringLiteral("frmSure"), [&](QWidget *w) {
        gaps = gapsOf(child<QWidget>(w, "elaSure"));
        okCaption = child<QPushButton>(w, "cmdOK")->text();
        cancelCaption = child<QPushButton>(w, "cmdCancel")->text();
        auto *cmdOption = child<QPushButton>(w, "cmdOption");
        optionCaption = cmdOption->isVisible() ? cmdOption->text() : QString();
        // The button to press is found by object name, so the data column holds names such as
        // "cmdOK" and is converted to Latin-1 for the lookup.
        QTest::mouseClick(child<QPushButton>(w, press.toLatin1().constData()), Qt::LeftButton);
    });

    QCOMPARE(SHOWMSG(QStringLiteral("確定要刪除?"), QString(), QStringLiteral("Y"), nullptr,
                     QStringLiteral("是"), QStringLiteral("否"), false, optionTitle),
             result);

    QVERIFY(!script.missed);
    // BUTTONOPTION stays set after the call and is true only when the option button ended the
    // dialog.
    QCOMPARE(frmSure::instance().BUTTONOPTION, option);
    QCOMPARE(okCaption, QStringLiteral("是"));
    QCOMPARE(cancelCaption, QStringLiteral("否"));
    QCOMPARE(optionCaption, optionTitle);
    if (optionTitle.isEmpty()) {
        // The free width is split into three equal gaps.
        QCOMPARE(gaps.size(), 3);
        QVERIFY2(nearlyEqual(gaps), qPrintable(QString::number(gaps[0])));
    } else {
        // The option button at the left edge, equal gaps after it.
        QCOMPARE(gaps.size(), 4);
        QVERIFY(gaps[0] <= 1);
        QVERIFY(nearlyEqual(gaps.mid(1)));
    }
}

// A press of the option button must not leak into the next message. The second SHOWMSG clears
// BUTTONOPTION before its window is shown, which the handler checks, and the flag is still false
// after OK.
void tst_MessageWindow::optionResetByNextCall()
{
    ScriptedPlatform platform;
    platform.execDialogs = true;
    ModalScript script;
    script.when(QStringLiteral("frmSure"), [](QWidget *w) {
        QTest::mouseClick(child<QPushButton>(w, "cmdOption"), Qt::LeftButton);
    });
    QVERIFY(SHOWMSG(QStringLiteral("選擇"), QString(), QStringLiteral("Y"), nullptr,
                    QStringLiteral("確定"), QStringLiteral("取消"), false, QStringLiteral("選項")));
    QVERIFY(frmSure::instance().BUTTONOPTION);

    bool optionWhileShown = true;
    script.when(QStringLiteral("frmSure"), [&](QWidget *w) {
        optionWhileShown = frmSure::instance().BUTTONOPTION;
        QTest::mouseClick(child<QPushButton>(w, "cmdOK"), Qt::LeftButton);
    });
    QVERIFY(SHOWMSG(QStringLiteral("下一則")));
    QVERIFY(!script.missed);
    QVERIFY(!optionWhileShown);
    QVERIFY(!frmSure::instance().BUTTONOPTION);
}

// A message made only of spaces hides the message area ela1 but still shows OK. The return value
// is not checked here.
void tst_MessageWindow::blankMessage()
{
    ScriptedPlatform platform;
    platform.execDialogs = true;
    ModalScript script;
    bool messageShown = true, okShown = false;
    script.when(QStringLiteral("frmSure"), [&](QWidget *w) {
        messageShown = child<QWidget>(w, "ela1")->isVisible();
        okShown = child<QWidget>(w, "cmdOK")->isVisible();
        QTest::mouseClick(child<QPushButton>(w, "cmdOK"), Qt::LeftButton);
    });
    SHOWMSG(QStringLiteral("   "));
    QVERIFY(!script.missed);
    QVERIFY(!messageShown);
    QVERIFY(okShown);
}

// Expected formHeight is 5910 whenever a list is shown or shortSize is false. It is 4200 only with
// no records and shortSize set. Each case runs against both database kinds.
void tst_MessageWindow::resultSet_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("records");
    QTest::addColumn<bool>("shortSize");
    QTest::addColumn<int>("height");
    for (const char *kind : {"sqlite", "postgresql"}) {
        const QString k = QString::fromLatin1(kind);
        QTest::addRow("%s, two records", kind) << k << true << true << 5910;
        QTest::addRow("%s, no record, short", kind) << k << false << true << 4200;
        QTest::addRow("%s, no record", kind) << k << false << false << 5910;
    }
}

// Two xxCODE rows are inserted. The query selects either both of them ('TK') or none ('NONE') and
// is handed to SHOWMSG as the list to show below the message.
void tst_MessageWindow::resultSet()
{
    QFETCH(QString, kind);
    QFETCH(bool, records);
    QFETCH(bool, shortSize);
    QFETCH(int, height);
    ScriptedPlatform platform;
    platform.execDialogs = true;
    TestDatabase db(kind);
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    QVERIFY(db.connectMain());
    ErrInfo err;
    QVERIFY(app().MainConnection->execute(
        QStringLiteral("INSERT INTO xxCODE (CodeType, Code, Dscp) VALUES ('TK', 'A1', NULL), "
                       "('TK', 'B2', '折價券')"),
        nullptr, &err));
    QSqlQuery q;
    QVERIFY(app().MainConnection->select(
        QStringLiteral(
            "SELECT Code AS code, Dscp AS dscp, RNo AS rno FROM xxCODE WHERE CodeType = ") +
            (records ? QStringLiteral("'TK'") : QStringLiteral("'NONE'")) +
            QStringLiteral(" ORDER BY Code"),
        q, &err));

    ModalScript script;
    bool listShown = false;
    int clientHeight = 0, barBottom = 0;
    script.when(QStringLiteral("frmSure"), [&](QWidget *w) {
        listShown = child<QWidget>(w, "elaList")->isVisible();
        clientHeight = w->height();
        barBottom = child<QWidget>(w, "elaSure")->geometry().bottom();
        QTest::mouseClick(child<QPushButton>(w, "cmdOK"), Qt::LeftButton);
    });
    SHOWMSG(QStringLiteral("以下代碼重複"), QString(), QStringLiteral("N"), &q,
            QStringLiteral("確定"), QStringLiteral("取消"), shortSize);
    QVERIFY(!script.missed);

    frmSure &form = frmSure::instance();
    QCOMPARE(form.formHeight(), height);
    // The button bar stays inside the window, the short one too.
    QVERIFY(barBottom < clientHeight);
    QVERIFY(barBottom >= clientHeight - 2);
    // The list appears exactly when the query returned records.
    QCOMPARE(listShown, records);
    auto *fgList = form.findChild<FlexGrid *>(QStringLiteral("fgList"));
    if (!records) {
        QCOMPARE(fgList->rows(), 0);
        return;
    }
    // The grid is transposed: each selected field is a row and each record a column, with column 0
    // fixed and holding the field names. Three fields and two records therefore give 3 rows by 3
    // columns.
    QCOMPARE(fgList->rows(), 3);
    QCOMPARE(fgList->cols(), 3);
    QCOMPARE(fgList->fixedCols(), 1);
    // Field names are compared in lower case because PostgreSQL folds unquoted aliases to lower
    // case, while SQLite keeps them as written.
    QCOMPARE(fgList->textMatrix(0, 0).toLower(), QStringLiteral("code"));
    QCOMPARE(fgList->textMatrix(1, 0).toLower(), QStringLiteral("dscp"));
    QCOMPARE(fgList->textMatrix(0, 1), QStringLiteral("A1"));
    QCOMPARE(fgList->textMatrix(1, 1), QString()); // null
    QCOMPARE(fgList->textMatrix(0, 2), QStringLiteral("B2"));
    QCOMPARE(fgList->textMatrix(1, 2), QStringLiteral("折價券"));
    QVERIFY(!fgList->textMatrix(2, 2).isEmpty());
}

// -99 marks rows that call DispElaMsg without a count. That call gives two beeps, while a zero or
// negative count gives none.
void tst_MessageWindow::dispElaMsg_data()
{
    QTest::addColumn<int>("count"); // -99: not given
    QTest::addColumn<int>("beeps");
    QTest::newRow("not given") << -99 << 2;
    QTest::newRow("three") << 3 << 3;
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("negative") << -1 << 0;
}

void tst_MessageWindow::dispElaMsg()
{
    QFETCH(int, count);
    QFETCH(int, beeps);
    FlashPlatform platform;
    platform.execDialogs = true;
    MessageBar elaMsg;
    platform.bar = &elaMsg;
    const QString text = QStringLiteral("券號長度不一致");
    if (count == -99)
        DispElaMsg(&elaMsg, text);
    else
        DispElaMsg(&elaMsg, text, count);

    QCOMPARE(platform.beeps, beeps);
    // Exactly one 200 ms pause happens, the bar is fully flooded during it, and it is cleared
    // afterwards with the text left in place.
    QCOMPARE(platform.sleeps, QList<int>{200});
    QCOMPARE(platform.floodDuringPause, QList<int>{100});
    QVERIFY(platform.processEventsCalls > 0);
    QCOMPARE(elaMsg.floodPercent(), 0);
    QCOMPARE(elaMsg.text(), text);
}

QTEST_MAIN(tst_MessageWindow)
#include "tst_messagewindow.moc"
