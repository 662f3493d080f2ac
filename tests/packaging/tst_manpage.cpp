// The help texts as man pages: sections, terms, kept lines and escapes.
#include "manpage.h"

#include <QTest>

// String-only tests of manpage::roffPage and manpage::helpHeader; QTEST_APPLESS_MAIN runs them
// without an application object.
class TestManPage : public QObject
{
    Q_OBJECT

private slots:
    void page_data();
    void page();
    void header();
};

void TestManPage::page_data()
{
    QTest::addColumn<QString>("help");
    QTest::addColumn<QString>("body"); // what follows the NAME section

    // Usage: becomes SYNOPSIS in no-fill mode, and each line loses two leading spaces, so the
    // continuation goes from 14 to 12; -- becomes \-\-, and the text after the blank line is
    // DESCRIPTION.
    QTest::newRow("synopsis, then what the command does")
        << QStringLiteral("Usage:\n"
                          "  tool create DIR [--empty]\n"
                          "              [--replace]\n"
                          "  tool --help\n"
                          "\n"
                          "Creates a\n"
                          "suite.\n")
        << QStringLiteral(".SH SYNOPSIS\n"
                          ".nf\n"
                          "tool create DIR [\\-\\-empty]\n"
                          "            [\\-\\-replace]\n"
                          "tool \\-\\-help\n"
                          ".fi\n"
                          ".SH DESCRIPTION\n"
                          "Creates a\n"
                          "suite.\n");
    // Two-space terms become .TP entries with the option bold and its upper-case argument italic;
    // a blank line inside the six-space body gives .IP, and the next term starts a new .TP.
    QTest::newRow("terms") << QStringLiteral("Options:\n"
                                             "  --user USERID\n"
                                             "      The user to\n"
                                             "      hand over.\n"
                                             "\n"
                                             "      More of it.\n"
                                             "  PGPASSWORD\n"
                                             "      A password.\n")
                           << QStringLiteral(".SH OPTIONS\n"
                                             ".TP\n"
                                             "\\fB\\-\\-user\\fR \\fIUSERID\\fR\n"
                                             "The user to\n"
                                             "hand over.\n"
                                             ".IP\n"
                                             "More of it.\n"
                                             ".TP\n"
                                             "\\fBPGPASSWORD\\fR\n"
                                             "A password.\n");
    // Text before any heading falls under DESCRIPTION, and a blank line gives .PP. A leading dot
    // gets \&, and indented lines after a colon line become an indented no-fill block. A backslash
    // becomes \e, a colon line followed by a blank keeps no block, and See also: becomes SEE ALSO.
    QTest::newRow("text before any heading, kept lines")
        << QStringLiteral("First line\n"
                          "goes on.\n"
                          "\n"
                          ".dot and 'quote, as follows:\n"
                          "  cmd one\n"
                          "  cmd two\n"
                          "After C:\\x.\n"
                          "Not after a blank:\n"
                          "\n"
                          "See also:\n"
                          "  other(1)\n")
        << QStringLiteral(".SH DESCRIPTION\n"
                          "First line\n"
                          "goes on.\n"
                          ".PP\n"
                          "\\&.dot and 'quote, as follows:\n"
                          ".PP\n"
                          ".RS 2\n"
                          ".nf\n"
                          "cmd one\n"
                          "cmd two\n"
                          ".fi\n"
                          ".RE\n"
                          ".PP\n"
                          "After C:\\ex.\n"
                          "Not after a blank:\n"
                          ".SH SEE ALSO\n"
                          ".RS 2\n"
                          ".nf\n"
                          "other(1)\n"
                          ".fi\n"
                          ".RE\n");
}

void TestManPage::page()
{
    QFETCH(QString, help);
    QFETCH(QString, body);
    // Every row gets the same NAME line and blank line in front, with version 1.2.3 and date
    // 2026-12-13 for the .TH line.
    const std::string page =
        manpage::roffPage((QStringLiteral("my-tool - does 票券 things\n\n") + help).toStdString(),
                          "1.2.3", "2026-12-13");
    // Expected head: the coding line, then .TH with the name upper-cased and its hyphen escaped,
    // section 1, the quoted date and QV310 with the version, then the NAME line with its dash as
    // \-; UTF-8 text passes unchanged.
    const QString head = QStringLiteral(".\\\" -*- coding: UTF-8 -*-\n"
                                        ".TH MY\\-TOOL 1 \"2026-12-13\" \"QV310 1.2.3\" "
                                        "\"User Commands\"\n"
                                        ".SH NAME\n"
                                        "my\\-tool \\- does 票券 things\n");
    QCOMPARE(QString::fromStdString(page), head + body);
}

void TestManPage::header()
{
    // Each input line becomes an indented C string literal that keeps its \n, with quotes and
    // backslashes escaped and non-ASCII left as it is; an empty literal and a semicolon end the
    // list.
    const std::string header = manpage::helpHeader("t - say \"hi\"\n  C:\\x 票券\n", "man/t.txt");
    QVERIFY(header.find("    \"t - say \\\"hi\\\"\\n\"\n"
                        "    \"  C:\\\\x 票券\\n\"\n"
                        "    \"\";\n") != std::string::npos);
    // The source path must appear too, wherever the header places it.
    QVERIFY(header.find("man/t.txt") != std::string::npos);
}

QTEST_APPLESS_MAIN(TestManPage)
#include "tst_manpage.moc"
