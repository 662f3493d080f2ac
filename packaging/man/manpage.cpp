// manpage::helpHeader, manpage::roffPage: a tool's help text as the C++
// header behind its --help and as its man page.
#include "manpage.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <vector>

namespace manpage {

namespace {

// Drops one trailing '\r' per line, so CRLF text gives the same lines. A final newline adds no
// empty line, and empty text gives no lines at all.
std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Counts leading spaces only, so a tab counts as text. An empty or all-space line gives its full
// length, which is what blank tests for.
size_t indentOf(const std::string &line)
{
    const size_t first = line.find_first_not_of(' ');
    return first == std::string::npos ? line.size() : first;
}

bool blank(const std::string &line)
{
    return indentOf(line) == line.size();
}

// "Exit status:" after a blank line, not a sentence that leads into a list.
bool heading(const std::string &line, bool afterBlank)
{
    // A heading needs a preceding blank line, a leading letter, a final colon that is the line's
    // only '.', ',', ';' or ':', and fewer than three spaces. "Exit status:" passes, but "Options
    // for the log file:" fails with four spaces.
    if (!afterBlank || line.size() < 2 || !std::isalpha(static_cast<unsigned char>(line[0])) ||
        line.back() != ':' || line.find_first_of(".,;:") != line.size() - 1)
        return false;
    return std::count(line.begin(), line.end(), ' ') < 3;
}

// Text as roff reads it literally: backslashes and minus signs escaped, and
// a leading dot or quote kept from reading as a request.
std::string escaped(const std::string &text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // Only the first character needs "\&". A leading backslash was already turned into "\e", so it
    // never reaches this check.
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out.insert(0, "\\&");
    return out;
}

bool metavariable(const std::string &word)
{
    // Accepts words of capitals, digits, '_' and ',' that begin with a capital, such as "FILE" or
    // "N,M". "File" fails on its lowercase letters.
    if (word.empty() || !std::isupper(static_cast<unsigned char>(word[0])))
        return false;
    for (const char c : word) {
        if (!std::isupper(static_cast<unsigned char>(c)) &&
            !std::isdigit(static_cast<unsigned char>(c)) && c != '_' && c != ',')
            return false;
    }
    return true;
}

// A term in bold, its placeholders (words in capitals after the first) in
// italics.
std::string term(const std::string &text)
{
    // Reading word by word collapses runs of spaces. For example, "--seed FILE" becomes
    // "\fB\-\-seed\fR \fIFILE\fR", and the first word stays bold even when it is in capitals.
    std::istringstream words(text);
    std::string word, out;
    bool first = true;
    while (words >> word) {
        if (!out.empty())
            out += ' ';
        const bool italic = !first && metavariable(word);
        out += (italic ? "\\fI" : "\\fB") + escaped(word) + "\\fR";
        first = false;
    }
    return out;
}

std::string upper(std::string text)
{
    for (char &c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

std::string helpHeader(const std::string &text, const std::string &sourceName)
{
    std::string out = "// help::text: the --help text generated from " + sourceName +
                      ",\n// the same text as the man page's.\n#pragma once\n\n"
                      "namespace help {\ninline constexpr char text[] =\n";
    // Each line becomes its own string literal ending in "\n", with only backslashes and double
    // quotes escaped. The compiler joins adjacent literals into help::text.
    for (const std::string &line : linesOf(text)) {
        out += "    \"";
        for (const char c : line) {
            if (c == '\\' || c == '"')
                out += '\\';
            out += c;
        }
        out += "\\n\"\n";
    }
    // The closing empty literal ends the joined literals, so text with no lines still yields a
    // valid empty array.
    out += "    \"\";\n} // namespace help\n";
    return out;
}

std::string roffPage(const std::string &text, const std::string &version, const std::string &date)
{
    const std::vector<std::string> lines = linesOf(text);
    if (lines.empty())
        return {};
    const std::string &title = lines[0];
    // Without " - ", the whole first line is the name and the summary is empty, so NAME reads
    // "name \- ".
    const size_t dash = title.find(" - ");
    const std::string name = dash == std::string::npos ? title : title.substr(0, dash);
    const std::string summary = dash == std::string::npos ? std::string() : title.substr(dash + 3);

    std::string out = ".\\\" -*- coding: UTF-8 -*-\n";
    out += ".TH " + escaped(upper(name)) + " 1 \"" + date + "\" \"QV310 " + version +
           "\" \"User Commands\"\n";
    out += ".SH NAME\n" + escaped(name) + " \\- " + escaped(summary) + "\n";

    // block records the last kind of output, to decide where a .PP break goes. paused is set only
    // when a blank line follows some text, so a blank right after a heading adds no break.
    enum class Block { None, Prose, Item, Literal };
    Block block = Block::None;
    bool inSection = false, synopsis = false, literalOpen = false, indentedLiteral = false;
    bool paused = false; // a blank line since the last text

    // Ends an open .nf block with .fi, adding .RE when it was opened indented. It does nothing
    // when no block is open.
    const auto closeLiteral = [&] {
        if (literalOpen) {
            out += ".fi\n";
            if (indentedLiteral)
                out += ".RE\n";
            literalOpen = false;
        }
    };
    // While a block is open this returns at once, so consecutive kept lines share one .nf block. A
    // .PP comes first unless the block opens its section.
    const auto openLiteral = [&](bool indented) {
        if (literalOpen)
            return;
        if (block != Block::None)
            out += ".PP\n";
        out += indented ? ".RS 2\n.nf\n" : ".nf\n";
        literalOpen = true;
        indentedLiteral = indented;
        block = Block::Literal;
    };

    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        if (blank(line)) {
            closeLiteral();
            paused = block != Block::None;
            continue;
        }
        const size_t indent = indentOf(line);
        const std::string content = line.substr(indent);
        // lines[i - 1] always exists because i starts at 1. The title line is not blank, so a line
        // directly after the title never counts as a heading.
        if (indent == 0 && heading(line, blank(lines[i - 1]))) {
            closeLiteral();
            const std::string name = line.substr(0, line.size() - 1);
            // Only a heading of exactly "Usage:" becomes SYNOPSIS. Its lines are kept in one
            // unindented literal block until text at the margin appears.
            synopsis = name == "Usage";
            out += ".SH " + (synopsis ? std::string("SYNOPSIS") : escaped(upper(name))) + "\n";
            inSection = true;
            block = Block::None;
            paused = false;
            continue;
        }
        if (!inSection) {
            out += ".SH DESCRIPTION\n";
            inSection = true;
        }
        // Text at the margin ends the synopsis: it describes the command.
        if (synopsis && indent == 0) {
            closeLiteral();
            out += ".SH DESCRIPTION\n";
            synopsis = false;
            block = Block::None;
        }
        // Lines kept as they stand lose the two blanks of the help text.
        const std::string kept = line.substr(std::min<size_t>(indent, 2));
        if (synopsis) {
            openLiteral(false);
            out += escaped(kept) + "\n";
        } else if (indent >= 4 && block == Block::Item) {
            if (paused)
                out += ".IP\n";
            out += escaped(content) + "\n";
        } else if (indent < 4 && indent >= 2 && i + 1 < lines.size() && !blank(lines[i + 1]) &&
                   indentOf(lines[i + 1]) >= 4) {
            closeLiteral();
            out += ".TP\n" + term(content) + "\n";
            block = Block::Item;
        } else if (indent >= 2) {
            openLiteral(true);
            out += escaped(kept) + "\n";
        } else {
            closeLiteral();
            // Margin text joins the previous prose paragraph unless a blank line came between them
            // or another kind of block came before.
            if (block != Block::None && (block != Block::Prose || paused))
                out += ".PP\n";
            out += escaped(content) + "\n";
            block = Block::Prose;
        }
        paused = false;
    }
    closeLiteral();
    return out;
}

} // namespace manpage
