// manpage::helpHeader, manpage::roffPage: a tool's help text as the C++
// header behind its --help and as its man page.
#pragma once

#include <string>

// The help text is the one source: its first line reads "name - summary", a
// line at the margin ending in ":" heads a section ("Usage:" is the
// synopsis), a line indented by two followed by lines indented further is a
// term and its description, other lines indented by two are kept as they
// stand, and text at the margin is running text.
namespace manpage {

// A header defining help::text, the help text as it stands.
std::string helpHeader(const std::string &text, const std::string &sourceName);

// The same text as a roff page of section 1 in the man macros.
std::string roffPage(const std::string &text, const std::string &version, const std::string &date);

} // namespace manpage
