// reporttool::Request, parseRequest, ToolPlatform, writeReport: what qv310-report is asked
// and how it writes the report.
#pragma once

#include "platform/desktopplatform.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace reporttool {

enum class Report { Stock, Outstanding };
enum class Format { Pdf, Csv, Xls };

struct Request
{
    Report report = Report::Outstanding;
    Format format = Format::Pdf;
    QString output;
    QString suite;      // empty: the last hand-over's suite
    QString connection; // empty: the hand-over's connection
    bool passwordStdin = false;
    QString type;
    QString store;
    QDate from;
    QDate to;
    bool inStock = false;
};

// The request of the arguments (without the program name); false with the
// reason when they make none.
bool parseRequest(const QStringList &args, Request *request, QString *error);

// The platform of a run without a person: the program seems to run from the
// suite's EXE folder, so the settings, logs and catalog are the suite's;
// boxes go to standard error and answer no, dialogs are not shown.
class ToolPlatform : public DesktopPlatform
{
public:
    explicit ToolPlatform(const QString &programPath) : m_programPath(programPath) {}

    QString executablePath() const override { return m_programPath; }
    void setMousePointer(platform::MousePointer) override {}
    platform::MsgAnswer messageBox(const QString &text, platform::MsgIcon icon,
                                   platform::MsgButtons buttons, const QString &title) override;
    int execDialog(QDialog &dialog) override;
    QString saveFileName(const QString &, const QString &, const QString &,
                         const QString &) override
    {
        return {};
    }
    bool printerSetup() override { return false; }
    void endProcess(int exitCode) override { m_exitCode = exitCode; }

    int requestedExit() const { return m_exitCode; }
    // What the boxes said, for the message of a failed run.
    const QStringList &said() const { return m_said; }

private:
    QString m_programPath;
    int m_exitCode = 0;
    QStringList m_said;
};

// The suite folder: the one asked for, else QV310_SUITE, else the last
// hand-over's; empty when none of them holds a suite.
QString suiteFolder(const QString &asked);

// Connects, opens the ticket database as the issue screen does, builds the
// report and writes it; 0 when written, otherwise a message on standard
// error and a non-zero code.
int run(const Request &request);

} // namespace reporttool
