// flexgrid_detail::Guard: shared by the grid's source files.
#pragma once

// Shared by the grid's source files only.
namespace flexgrid_detail {

// Changes the model makes to the view's current index are not the user's.
class Guard
{
public:
    explicit Guard(bool &flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~Guard() { m_flag = m_old; }

private:
    bool &m_flag;
    bool m_old;
};

} // namespace flexgrid_detail

using flexgrid_detail::Guard;
