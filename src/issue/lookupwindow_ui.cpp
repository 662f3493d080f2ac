// frmLookupUi (setupUi, readOnlyLine, button): the ticket number look-up window's controls.
#include "lookupwindow_ui.h"

#include "dialogs/dialogutil.h"
#include "dialogs/messagebar.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// Gives the base dialog its object name, caption, font face and a fixed frame with a close box.
dialogs::WindowDesign frmLookupUi::design()
{
    return {.objectName = QStringLiteral("frmLookup"),
            .caption = QStringLiteral("票號查詢"),
            .face = QStringLiteral("新細明體"),
            .flags = dialogs::fixedFrameWithCloseBox};
}

QPushButton *frmLookupUi::button(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // With autoDefault off no button becomes the dialog's default, so Enter in a field presses
    // none of them.
    b->setAutoDefault(false);
    return b;
}

QLineEdit *frmLookupUi::readOnlyLine(QWidget *parent, const QString &name, const QString &text)
{
    auto *line = new QLineEdit(text, parent);
    line->setObjectName(name);
    line->setReadOnly(true);
    // Click focus keeps read-only lines out of the Tab chain while still letting a click select
    // and copy their text.
    line->setFocusPolicy(Qt::ClickFocus);
    // The cursor at the start makes a long value show its beginning.
    line->setCursorPosition(0);
    return line;
}

void frmLookupUi::setupUi(QDialog *window)
{
    txtTKNo = new QLineEdit(window);
    txtTKNo->setObjectName(QStringLiteral("txtTKNo"));
    txtTKType = new QLineEdit(window);
    txtTKType->setObjectName(QStringLiteral("txtTKType"));
    txtTKDscp = readOnlyLine(window, QStringLiteral("txtTKDscp"), {});
    // The name field has no caption, so it gets an accessible name instead.
    txtTKDscp->setAccessibleName(QStringLiteral("票券名稱"));
    cmdFind = button(window, QStringLiteral("cmdFind"), QStringLiteral("查詢"));

    // Row 0 holds the number's caption, the number over columns 1 to 2 and the find button; row 1
    // holds the type, then its name over columns 2 to 3. Column 2's stretch gives spare width to
    // the number and the name.
    auto *entry = new QGridLayout;
    entry->addWidget(
        dialogs::fieldCaption(window, QStringLiteral("lblTKNo"), QStringLiteral("票號"), txtTKNo),
        0, 0);
    entry->addWidget(txtTKNo, 0, 1, 1, 2);
    entry->addWidget(cmdFind, 0, 3);
    entry->addWidget(dialogs::fieldCaption(window, QStringLiteral("lblTKType"),
                                           QStringLiteral("票券類型"), txtTKType, true),
                     1, 0);
    entry->addWidget(txtTKType, 1, 1);
    entry->addWidget(txtTKDscp, 1, 2, 1, 2);
    entry->setColumnStretch(2, 1);

    txtState = readOnlyLine(window, QStringLiteral("txtState"), {});
    auto *stateRow = new QHBoxLayout;
    stateRow->addWidget(dialogs::fieldCaption(window, QStringLiteral("lblState"),
                                              QStringLiteral("狀態"), txtState));
    stateRow->addWidget(txtState, 1);

    scroll = new QScrollArea(window);
    scroll->setObjectName(QStringLiteral("answerArea"));
    // Resizable, so the answer widget takes the viewport's width and its groups widen with the
    // window.
    scroll->setWidgetResizable(true);
    // Made without a parent; setWidget below gives the scroll area ownership of it.
    answer = new QWidget;
    answer->setObjectName(QStringLiteral("answer"));
    answerBox = new QVBoxLayout(answer);
    // The stretch goes in first: addBatch inserts groups before it, and clearAnswer removes
    // everything but it.
    answerBox->addStretch(1);
    scroll->setWidget(answer);

    elaMsg = new MessageBar(window);
    elaMsg->setObjectName(QStringLiteral("elaMsg"));
    cmdClose = button(window, QStringLiteral("cmdClose"), QStringLiteral("關閉"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(elaMsg, 1);
    bottom->addWidget(cmdClose);

    auto *box = new QVBoxLayout(window);
    box->addLayout(entry);
    box->addLayout(stateRow);
    box->addWidget(scroll, 1);
    box->addLayout(bottom);
    // The starting size, which fitToAnswer only ever enlarges.
    window->resize(640, 560);
    QWidget::setTabOrder(txtTKNo, txtTKType);
}
