// setFieldCheck, hasFieldCheck, setCausesValidation, causesValidation: checks run when the focus
// leaves a field.
#pragma once

#include <functional>

class QWidget;

// Field checks that run when the user moves the focus out of a field to a
// control that causes validation: by a click, Tab or Shift+Tab (also the
// ones EnterToTab sends) or a control's access key. A check that answers
// false keeps the focus in the field, and the pressed control does nothing.
// Controls cause validation unless marked otherwise (a cancel button, say).
// Moves made by code and switches between windows run no check.
namespace platform {

using FieldCheck = std::function<bool()>;

// Gives the field its check; an empty check removes it. The check goes away
// with the field.
void setFieldCheck(QWidget *field, FieldCheck check);
bool hasFieldCheck(const QWidget *field);

void setCausesValidation(QWidget *control, bool causes);
bool causesValidation(const QWidget *control);

} // namespace platform
