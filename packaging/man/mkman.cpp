// qv310-mkman: writes a tool's --help header and its man page from its help
// text.
#include "manpage.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

bool writeFile(const std::string &path, const std::string &text)
{
    // Written beside and renamed, so an interrupted build leaves no half file.
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush())
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 7) {
        std::fputs("usage: qv310-mkman HELP-TEXT SOURCE-NAME HEADER PAGE VERSION DATE\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "qv310-mkman: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!writeFile(argv[3], manpage::helpHeader(text, argv[2])) ||
        !writeFile(argv[4], manpage::roffPage(text, argv[5], argv[6]))) {
        std::fprintf(stderr, "qv310-mkman: cannot write %s or %s\n", argv[3], argv[4]);
        return 1;
    }
    return 0;
}
