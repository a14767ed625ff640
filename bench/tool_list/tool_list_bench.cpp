// The tool list at its full size: 20,000 rows of 200 machines and 2,000 assemblies. Opening
// and sorting the table against SQLite's own ORDER BY of the same rows, measured in the same
// run, and the tree of one expanded machine and of one expanded assembly.
#include "StationDatabases.h"
#include "ToolTree.h"
#include "station/StationDatabaseFiles.h"

#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <random>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int Machines = 200, AssembliesPerMachine = 10, RowsPerAssembly = 10;
constexpr int Rows = Machines * AssembliesPerMachine * RowsPerAssembly;   // 20,000
const QString ExpandedMachine = QStringLiteral("M0117");
const QString ExpandedAssembly = QStringLiteral("A0117-06");

// The tool list file, filled once in random row order.
class FilledToolList {
public:
    FilledToolList()
    {
        if (!stationtest::CreateStationDatabases(dir_.path())) {
            std::fprintf(stderr, "cannot create the databases in %s\n", qPrintable(dir_.path()));
            std::exit(1);
        }
        path_ = dir_.filePath(::ToolListFile);
        struct R {
            QString m, a, u;
            int n;
        };
        std::vector<R> rows;
        for (int m = 0; m < Machines; ++m)
            for (int a = 0; a < AssembliesPerMachine; ++a) {
                const QString machine = QStringLiteral("M%1").arg(m, 4, 10, QLatin1Char('0'));
                const QString assembly = QStringLiteral("A%1-%2").arg(m, 4, 10, QLatin1Char('0')).arg(a, 2, 10, QLatin1Char('0'));
                rows.push_back({machine, assembly, assembly, 0});   // the assembly record
                for (int t = 1; t < RowsPerAssembly; ++t) rows.push_back({machine, assembly, QStringLiteral("T %1").arg(t * 7), t});
            }
        std::shuffle(rows.begin(), rows.end(), std::mt19937(8));
        sqlite3 *db = nullptr;
        sqlite3_open(path_.toUtf8().constData(), &db);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO TabLista (Assieme, Attacco, Commento, Macchina, Utensile, FileImmagine, "
                           "QuotaX, QuotaY, Modello, Quantita) VALUES (?,?,?,?,?,?,?,?,?,?)",
                           -1, &s, nullptr);
        for (const R &r : rows) {
            const QByteArray a = r.a.toUtf8(), m = r.m.toUtf8(), u = r.u.toUtf8();
            const QByteArray comment = QStringLiteral("comment of %1 %2").arg(r.u, r.a).toUtf8();
            sqlite3_bind_text(s, 1, a.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 2, "HSK63", -1, SQLITE_STATIC);
            sqlite3_bind_text(s, 3, comment.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 4, m.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 5, u.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 6, "C:\\Pictures\\tool.bmp", -1, SQLITE_STATIC);
            sqlite3_bind_double(s, 7, 10.0 + r.n * 0.125);
            sqlite3_bind_double(s, 8, 120.0 + r.n * 0.5);
            sqlite3_bind_text(s, 9, "MODEL-X", -1, SQLITE_STATIC);
            sqlite3_bind_int(s, 10, 1);
            sqlite3_step(s);
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    QString path() const { return path_; }
    QString folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QString path_;
};

FilledToolList &file()
{
    static FilledToolList f;
    return f;
}

// Connection, table and sort as the station's start-up does them, in milliseconds; closing the
// table afterwards is not counted.
double openAndSortMs()
{
    dataset::Connection c;
    c.SetConnectionString(QStringLiteral("Data Source=") + file().path());
    dataset::Table t(QStringLiteral("TabLista"));
    t.SetConnection(&c);
    const auto start = std::chrono::steady_clock::now();
    if (!c.Open() || !t.Open() || !t.SetSort(ToolListOrder) || t.RecordCount() != Rows) std::exit(1);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// SQLite's own sorted query of the same rows on a connection opened as the station opens its
// files, every value read, in milliseconds.
double sqliteOrderByMs()
{
    const auto start = std::chrono::steady_clock::now();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file().path().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM TabLista ORDER BY Macchina ASC, Assieme ASC, Utensile ASC", -1, &s, nullptr);
    int rows = 0;
    const int columns = sqlite3_column_count(s);
    while (sqlite3_step(s) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(s, i)) {
            case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(s, i)); break;
            case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(s, i)); break;
            case SQLITE_TEXT: benchmark::DoNotOptimize(sqlite3_column_text(s, i)); break;
            default: break;
            }
        }
        ++rows;
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    if (rows != Rows) std::exit(1);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct OpenTable {
    dataset::Connection c;
    dataset::Table t{QStringLiteral("TabLista")};
    OpenTable()
    {
        c.SetConnectionString(QStringLiteral("Data Source=") + file().path());
        t.SetConnection(&c);
        if (!c.Open() || !t.Open() || !t.SetSort(ToolListOrder)) std::exit(1);
    }
};

void BM_OpenAndSort(benchmark::State &state)
{
    for (auto _ : state) state.SetIterationTime(openAndSortMs() / 1000);
}

void BM_SqliteOrderBy(benchmark::State &state)
{
    for (auto _ : state) state.SetIterationTime(sqliteOrderByMs() / 1000);
}

void BM_BuildToolTree(benchmark::State &state, QString machine, QString assembly)
{
    OpenTable table;
    std::size_t items = 0;
    for (auto _ : state) items = BuildToolTree(table.t, machine, assembly).size();
    state.counters["items"] = double(items);
}

// Median wall time of `runs` calls, in milliseconds.
template <class F> double medianMs(F f, int runs)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(f());
        t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

} // namespace

BENCHMARK(BM_OpenAndSort)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_SqliteOrderBy)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(BM_BuildToolTree, collapsed, QString(), QString())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildToolTree, machine, ExpandedMachine, QString())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildToolTree, assembly, ExpandedMachine, ExpandedAssembly)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    std::printf("tool list: %d rows, %d machines, %d assemblies\n", Machines * AssembliesPerMachine * RowsPerAssembly,
                Machines, Machines * AssembliesPerMachine);
    file();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The figures side by side, each the median of 15 runs one after the other in this process.
    std::vector<double> ours, theirs;
    for (int i = 0; i < 15; ++i) ours.push_back(openAndSortMs());
    for (int i = 0; i < 15; ++i) theirs.push_back(sqliteOrderByMs());
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    const double open = ours[ours.size() / 2], query = theirs[theirs.size() / 2];
    OpenTable table;
    const double machine = medianMs([&] { return BuildToolTree(table.t, ExpandedMachine, QString()).size(); }, 15);
    const double assembly =
        medianMs([&] { return BuildToolTree(table.t, ExpandedMachine, ExpandedAssembly).size(); }, 15);
    const double ratio = open / query;
    std::printf("open and sort %.2f ms, sqlite3 SELECT ... ORDER BY %.2f ms, ratio %.2f (at most 2): %s\n", open, query,
                ratio, ratio <= 2 ? "ok" : "TOO SLOW");
    std::printf("BuildToolTree one machine %.2f ms, one assembly %.2f ms (at most 20 ms): %s\n", machine, assembly,
                machine <= 20 && assembly <= 20 ? "ok" : "TOO SLOW");
    return 0;
}
