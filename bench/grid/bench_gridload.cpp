// Loads the batch list's 13 columns for 100,000 records from an SQLite file
// into a shown grid and prints the loaders' times against a plain fetch of the
// same rows into memory, and the heap the loaded grid holds against the UTF-16
// size of its texts. Prints only; nothing is asserted.

#include "base/appcontext.h"
#include "db/connection.h"
#include "flexgrid/flexgrid.h"
#include "grid/gridloading.h"
#include "platform/desktopplatform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

namespace {

constexpr int Records = 100000;
constexpr int Runs = 7;

const QString ListSQL =
    QStringLiteral("Select rno, csno , storeid, TKType, TKDscp, TKNoB, TKNoE, TKDate, TKValiddate, "
                   "tkcount , Remark , FileDate, UpdDate From BT Order By csno");

bool createTable(db::Connection &conn)
{
    const QStringList statements{
        QStringLiteral("CREATE TABLE BT (RNo INTEGER PRIMARY KEY, CSNO VARCHAR(20), "
                       "StoreID VARCHAR(10), TKType VARCHAR(10), TKDscp VARCHAR(40), "
                       "TKNoB VARCHAR(20), TKNoE VARCHAR(20), TKDate DATETIME, "
                       "TKValidDate DATETIME, TKCount INTEGER, Remark VARCHAR(100), "
                       "FileDate DATETIME, UpdDate DATETIME)"),
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO BT SELECT i, '20240305' || printf('%05d', i), 'S' || (i % 40), "
            "'GC', '禮券面額壹佰元', 'A' || printf('%07d', i * 100), "
            "'A' || printf('%07d', i * 100 + 99), date('2024-01-01', '+' || (i % 365) || ' days'), "
            "date('2025-01-01', '+' || (i % 365) || ' days'), 100, '備註 ' || i, "
            "'2024-03-05 14:07:09', CASE WHEN i % 3 = 0 THEN NULL ELSE '2024-03-06 08:09:10' END "
            "FROM n")
            .arg(Records),
        // Batch numbers are unique and indexed, as in TK_C.
        QStringLiteral("CREATE UNIQUE INDEX BT_CSNO ON BT (CSNO)"),
    };
    for (const QString &sql : statements) {
        ErrInfo err;
        if (!conn.execute(sql, nullptr, &err)) {
            std::fprintf(stderr, "setup failed: %s\n", qPrintable(err.description));
            return false;
        }
    }
    return true;
}

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Medians of several runs in milliseconds: the wall time, and the CPU time of
// this thread, which other work on a shared machine disturbs less.
struct Timing
{
    double wall;
    double cpu;
};

Timing measure(const std::function<void()> &run)
{
    QList<double> walls, cpus;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        const double cpu0 = threadCpuMs();
        timer.start();
        run();
        walls.append(timer.nsecsElapsed() / 1e6);
        cpus.append(threadCpuMs() - cpu0);
    }
    std::sort(walls.begin(), walls.end());
    std::sort(cpus.begin(), cpus.end());
    return {walls.at(Runs / 2), cpus.at(Runs / 2)};
}

} // namespace

int main(int argc, char **argv)
{
    // The temporary directory holds the database, the error file and, when none is set, the
    // runtime directory. It is declared first, so it is removed last, after the grid and the
    // application are gone.
    QTemporaryDir dir;
    // With no display and no platform chosen, the offscreen platform lets the grid be shown and
    // painted without a screen. It has to be set before QApplication is constructed.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The borrowed directory is limited to its owner before it is named as the runtime directory,
    // because Qt expects that directory to be private to the user.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    }
    QApplication appl(argc, argv);
    DesktopPlatform desktop;
    platform::install(&desktop);
    AppContext &c = app();
    c.Calendar = QStringLiteral("YYYY/MM/DD");
    c.DateSep = QStringLiteral("/");

    c.ErrFile = dir.filePath(QStringLiteral("bench.ERR"));
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    QFile(file).open(QIODevice::WriteOnly); // the SQLite provider opens existing files only
    if (!ConnectADO(QStringLiteral("Driver={SQLite3};Database=") + file + u';', c.MainConnection)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(file));
        return 1;
    }
    SetDBType();
    if (!createTable(*c.MainConnection))
        return 1;

    // The grid is sized and shown, and events are processed, so that its first layout and paint
    // happen before timing starts. Without this, that cost would land in the first LoadFG run.
    FlexGrid grid;
    grid.resize(1000, 700);
    grid.setFormatString(QStringLiteral("序號|批次號|分店別|票券類型|票券名稱|票券起號|票券迄號|"
                                        "發行日期|有效日期|發行張數|備註說明|建檔日期|修改日期"));
    grid.show();
    QApplication::processEvents();

    qsizetype fetched = 0;
    // The baseline is a forward-only query that copies every value into a list of rows; each
    // loader's ratios are divided by its median times. `fetched` keeps the row count of the last
    // run for the headline.
    const Timing plain = measure([&] {
        QSqlQuery q(c.MainConnection->database());
        q.setForwardOnly(true);
        q.exec(ListSQL);
        const int n = q.record().count();
        QList<QVariantList> rows;
        while (q.next()) {
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i)
                row.append(q.value(i));
            rows.append(std::move(row));
        }
        fetched = rows.size();
    });

    // `ok` turns false if any loader fails in any run. The call is written before `&& ok`, so a
    // loader still runs after an earlier failure.
    bool ok = true;
    const Timing loadFG = measure([&] {
        ok = LoadFG(&grid, ListSQL) && ok;
        QApplication::processEvents(); // the one repaint
    });
    // The row count is read after the LoadFG runs and one fixed row is taken off; the end of main
    // compares it with Records.
    const int loadedRows = grid.rows() - 1;
    const Timing fgLoad = measure([&] {
        ok = FGLoad(&grid, ListSQL) && ok;
        QApplication::processEvents();
    });
    // FGLoadRST is handed a query that `select` has already run, so its time also includes
    // executing that statement.
    const Timing fgLoadRST = measure([&] {
        QSqlQuery rst;
        c.MainConnection->select(ListSQL, rst);
        ok = FGLoadRST(&grid, rst) && ok;
        QApplication::processEvents();
    });
    // autoSizeAll is timed on the grid exactly as the last FGLoadRST run left it.
    const Timing autoSize = measure([&] { grid.autoSizeAll(); });

    // The heap in use with the grid emptied and loaded once more.
    grid.setRows(grid.fixedRows());
    // Events are processed so the emptied grid settles before the heap is trimmed and the baseline
    // is read. uordblks counts bytes in allocated chunks, so the difference after one LoadFG is
    // what the loaded grid holds.
    QApplication::processEvents();
    malloc_trim(0);
    const size_t heapEmpty = mallinfo2().uordblks;
    ok = LoadFG(&grid, ListSQL) && ok;
    QApplication::processEvents();
    const size_t heapLoaded = mallinfo2().uordblks;
    // The text size counts two bytes per UTF-16 code unit over the non-fixed rows; for example, a
    // 10-character cell adds 20 bytes. The printed memory ratio is heap growth divided by this
    // total.
    qint64 textBytes = 0;
    for (int r = grid.fixedRows(); r < grid.rows(); ++r) {
        for (int col = 0; col < grid.cols(); ++col)
            textBytes += 2 * grid.textMatrix(r, col).size();
    }
    // ru_maxrss is the peak resident size of the whole process, setup included; it is in kilobytes
    // on Linux.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);

    std::printf("grid loading: %lld records x %d columns from SQLite, median of %d runs\n",
                static_cast<long long>(fetched), grid.cols(), Runs);
    std::printf(
        "                                       wall ms   cpu ms   ratio to the plain fetch\n");
    // Each printed row gives the wall and CPU medians. With `ratio`, each median is divided by the
    // plain fetch's: 150 ms against 50 ms prints 3.00.
    auto line = [&](const char *what, const Timing &t, bool ratio) {
        std::printf("  %-34s %8.1f %8.1f", what, t.wall, t.cpu);
        if (ratio)
            std::printf("   %.2f (cpu %.2f)", t.wall / plain.wall, t.cpu / plain.cpu);
        std::printf("\n");
    };
    line("plain QSqlQuery fetch into memory", plain, false);
    line("LoadFG (dates through DBDateDisp)", loadFG, true);
    line("FGLoad", fgLoad, true);
    line("FGLoadRST", fgLoadRST, true);
    line("autoSize of all 13 columns", autoSize, false);
    std::printf("grid memory: %.1f MB on the heap for %.1f MB of UTF-16 texts, ratio %.2f; "
                "peak memory %ld KB\n",
                double(heapLoaded - heapEmpty) / 1e6, double(textBytes) / 1e6,
                textBytes > 0 ? double(heapLoaded - heapEmpty) / double(textBytes) : 0.0,
                usage.ru_maxrss);
    // A short load is only reported as a warning; the exit status stays 0.
    if (!ok || loadedRows != Records)
        std::printf("  warning: a loader did not load every record (%d)\n", loadedRows);
    // The connection is dropped and the platform uninstalled while `desktop` and the application
    // still exist, since both are destroyed when main returns.
    c.MainConnection.reset();
    platform::install(nullptr);
    return 0;
}
