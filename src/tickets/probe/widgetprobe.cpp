// Built only by a test that expects it to fail: the ticket library has no Qt
// Widgets on its include path.
#include <QWidget>
