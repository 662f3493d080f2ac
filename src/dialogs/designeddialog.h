// dialogs::Placement, placeControls, WindowDesign, DesignedDialog: a designed window's preamble
// and the table that places its controls.
#pragma once

#include <QDialog>
#include <QString>

#include <span>

class QKeyEvent;

namespace dialogs {

// A control's designed place and size in twips, found by its object name.
struct Placement
{
    const char *name;
    double left, top, width, height;
};

// Places every control the table names, each relative to its own parent.
void placeControls(QWidget *window, std::span<const Placement> table);

// A fixed frame without minimise or maximise box; with or without the close box.
inline constexpr Qt::WindowFlags fixedFrame =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
inline constexpr Qt::WindowFlags fixedFrameWithCloseBox =
    fixedFrame | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// What a designed window is before its controls.
struct WindowDesign
{
    QString objectName{};
    QString caption{};
    // The design font; the application's when the face is empty.
    QString face{};
    double points = 12;
    // The fixed client size in twips; a window without one keeps its own size.
    double width = 0, height = 0;
    Qt::WindowFlags flags = fixedFrame;
    bool modal = true;
    // The window sees every key before its controls (Form_KeyDown).
    bool keyPreview = false;
};

// The preamble every designed dialog repeats: object name, caption, design
// font, fixed size, frame and modality, and the key preview. A dialog-type
// window stays out of the task bar: Qt makes it transient for the program.
class DesignedDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DesignedDialog(const WindowDesign &design, QWidget *parent = nullptr);

protected:
    // With key preview, every key of the window comes here first; true keeps
    // it from the control it was typed into.
    virtual bool Form_KeyDown(QKeyEvent *event);
};

} // namespace dialogs
