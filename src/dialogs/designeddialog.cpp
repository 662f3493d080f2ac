// dialogs::placeControls, DesignedDialog: a designed window's preamble and the table that
// places its controls.
#include "designeddialog.h"

#include "dialogutil.h"

#include <QFont>
#include <QWidget>

namespace dialogs {

void placeControls(QWidget *window, std::span<const Placement> table)
{
    for (const Placement &p : table) {
        // findChild searches every descendant, not only direct children, and takes the first
        // match.
        auto *control = window->findChild<QWidget *>(QString::fromLatin1(p.name));
        // Only debug builds stop here; release builds skip the name silently.
        Q_ASSERT_X(control, "placeControls", p.name);
        if (control)
            placeTwips(control, p.left, p.top, p.width, p.height);
    }
}

DesignedDialog::DesignedDialog(const WindowDesign &design, QWidget *parent)
    : QDialog(parent, design.flags)
{
    setObjectName(design.objectName);
    setWindowTitle(design.caption);
    if (!design.face.isEmpty())
        setFont(designFont(design.face, design.points));
    // Both dimensions must be positive, or the window keeps its own size.
    if (design.width > 0 && design.height > 0)
        sizeTwips(this, design.width, design.height);
    setModal(design.modal);
    if (design.keyPreview)
        installKeyPreview(this, [this](QKeyEvent *event) { return Form_KeyDown(event); });
}

bool DesignedDialog::Form_KeyDown(QKeyEvent *)
{
    return false;
}

} // namespace dialogs
