/*
 * Builds each dialog's generated Ui onto a bare DesignedDialog and checks that the window matches
 * its WindowDesign. The checked properties are object name, caption, flags, modality, a fixed size
 * and font face. Every control in the Ui's placement table must also sit where the table says.
 * build picks the Ui type from the window name. pixels converts design coordinates with
 * TwipsToPixelsX and TwipsToPixelsY, one field at a time.
 */
#include "dialogs/calendar_ui.h"
#include "dialogs/designeddialog.h"
#include "dialogs/listwindow_ui.h"
#include "dialogs/messagewindow_ui.h"
#include "dialogs/pickers_ui.h"
#include "fields/fieldbehaviour.h"
#include "query/querywindow_ui.h"
#include "reports/printwindow_ui.h"
#include "scriptedplatform.h"

#include <QTest>

#include <memory>

namespace {

// A window as its Ui builds it on the dialog base, with its design and table.
struct Built
{
    dialogs::WindowDesign design;
    // A span only views the placement table returned by Ui::places; Built does not own that
    // storage.
    std::span<const dialogs::Placement> places;
    std::unique_ptr<dialogs::DesignedDialog> window;
};

template <typename Ui> Built build()
{
    Built b{Ui::design(), Ui::places(), nullptr};
    // The dialog is made from the design already stored in b, then the Ui fills it in.
    b.window = std::make_unique<dialogs::DesignedDialog>(b.design);
    Ui ui;
    ui.setupUi(b.window.get());
    return b;
}

Built build(const QString &name)
{
    if (name == u"frmCode")
        return build<frmCodeUi>();
    if (name == u"frmCombo")
        return build<frmComboUi>();
    if (name == u"frmSelect")
        return build<frmSelectUi>();
    if (name == u"frmFgDate")
        return build<frmFgDateUi>();
    if (name == u"frmSure")
        return build<frmSureUi>();
    if (name == u"fmQuery")
        return build<fmQueryUi>();
    // Any name not matched above, "frmPrint" included, builds the print window.
    return build<frmPrintUi>();
}

QRect pixels(double left, double top, double width, double height)
{
    return {TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width),
            TwipsToPixelsY(height)};
}

} // namespace

class tst_WindowDesigns : public QObject
{
    Q_OBJECT

private slots:
    void placesAsTheTableSays_data();
    void placesAsTheTableSays();
};

void tst_WindowDesigns::placesAsTheTableSays_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name :
         {"frmCode", "frmCombo", "frmSelect", "frmFgDate", "frmSure", "fmQuery", "frmPrint"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void tst_WindowDesigns::placesAsTheTableSays()
{
    QFETCH(QString, name);
    ScriptedPlatform platform;
    const Built b = build(name);
    QWidget *w = b.window.get();

    QCOMPARE(w->objectName(), name);
    QCOMPARE(w->windowTitle(), b.design.caption);
    QCOMPARE(w->windowFlags(), b.design.flags);
    QCOMPARE(w->isModal(), b.design.modal);
    QCOMPARE(w->size(), pixels(0, 0, b.design.width, b.design.height).size());
    // Equal minimum and maximum sizes mean the window cannot be resized.
    QCOMPARE(w->minimumSize(), w->maximumSize());
    if (!b.design.face.isEmpty())
        QVERIFY(w->font().families().contains(b.design.face));

    QVERIFY(!b.places.empty());
    for (const dialogs::Placement &p : b.places) {
        const auto *control = w->findChild<QWidget *>(QString::fromLatin1(p.name));
        // Each placement names a child by object name; a missing child fails with that name.
        QVERIFY2(control, p.name);
        QCOMPARE(control->geometry(), pixels(p.left, p.top, p.width, p.height));
    }
}

QTEST_MAIN(tst_WindowDesigns)
#include "tst_windowdesigns.moc"
