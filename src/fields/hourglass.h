// Hourglass: the busy pointer while a piece of work runs.
#pragma once

// Shows the busy pointer from construction until restore() or the end of the
// scope. Nested ones keep it busy until the outermost ends.
class Hourglass
{
public:
    Hourglass();
    ~Hourglass();
    Hourglass(const Hourglass &) = delete;
    Hourglass &operator=(const Hourglass &) = delete;

    // Gives the pointer back before the scope ends, say before a message box.
    void restore();

private:
    bool m_busy = true;
};
