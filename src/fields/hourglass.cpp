// Hourglass: the busy pointer while a piece of work runs.
#include "hourglass.h"

#include "platform/platform.h"

namespace {

int depth = 0;

} // namespace

Hourglass::Hourglass()
{
    if (depth++ == 0)
        platform::current().setMousePointer(platform::MousePointer::Hourglass);
}

Hourglass::~Hourglass()
{
    restore();
}

void Hourglass::restore()
{
    if (!m_busy)
        return;
    m_busy = false;
    if (--depth == 0)
        platform::current().setMousePointer(platform::MousePointer::Default);
}
