// LLVMFuzzerInitialize, LLVMFuzzerTestOneInput: FlexGrid::loadGrid on any file; with
// "--seed FILE" it writes a grid state file to start a corpus from.
#include "flexgrid/flexgrid.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// The one grid that every input loads into. It is created in LLVMFuzzerInitialize once the
// QApplication exists, is never freed, and each input reuses it.
FlexGrid *g_grid = nullptr;

// Builds a small grid with a fixed header row, a format string and a cell holding a comma, a
// newline and quotes. It saves the grid to the named file and exits with 0 on success or 1 on
// failure, so fuzzing never starts.
void writeSeed(const char *fileName)
{
    FlexGrid grid;
    grid.setCols(4);
    grid.setRows(3);
    grid.setFixedRows(1);
    grid.setFormatString(QStringLiteral("<批號|>張數|^日期|備註"));
    grid.setTextMatrix(1, 0, QStringLiteral("20240305-001"));
    grid.setTextMatrix(1, 1, QStringLiteral("100"));
    grid.setTextMatrix(2, 3, QStringLiteral("a,b\n\"c\""));
    std::exit(grid.saveGrid(QString::fromLocal8Bit(fileName)) ? 0 : 1);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // This must be set before QApplication is built, so widgets need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication application(*argc, *argv);
    // The bound i + 1 < *argc keeps the file name after "--seed" in range, so a trailing "--seed"
    // with no name is ignored.
    for (int i = 1; i + 1 < *argc; ++i) {
        if (std::strcmp((*argv)[i], "--seed") == 0)
            writeSeed((*argv)[i + 1]);
    }
    g_grid = new FlexGrid;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Each process gets one file, named by its process id, so parallel jobs don't overwrite each
    // other's input.
    static const QString file = QDir::temp().filePath(
        QStringLiteral("qv310-fuzz-%1.grid").arg(QString::number(::getpid())));
    {
        // The file closes at the end of this block, so the bytes are written out before loadGrid
        // opens it.
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        out.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    QString error;
    // Only an input that loads is checked further: saving it and loading the saved copy must both
    // succeed, otherwise the run aborts.
    if (g_grid->loadGrid(file, &error)) {
        // What loaded saves and loads again.
        const QString again = file + QStringLiteral(".again");
        if (!g_grid->saveGrid(again) || !g_grid->loadGrid(again, &error))
            std::abort();
        QFile::remove(again);
    }
    return 0;
}
