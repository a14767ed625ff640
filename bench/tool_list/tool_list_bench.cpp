// The tool list at 2,000, 20,000 (its full size: 200 machines, 2,000 assemblies) and 200,000
// rows, ten rows to an assembly and ten assemblies to a machine, stored in random order.
// - Opening, sorting and closing the table as the station does it, against SQLite's own
//   SELECT ... ORDER BY of the same rows with an index on the three sort fields, every value
//   read and the connection closed; both from opening the connection to closing it.
// - The tree of one expanded machine and of one expanded assembly.
// Each figure is the median of 15 runs, the two queries interleaved. The exit code is 0 only
// when every limit holds.
#include "records/StationDatabases.h"
#include "records/ToolTree.h"

#include "../BenchSupport.h"
#include "StationDatabaseFiles.h"

#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int AssembliesPerMachine = 10, RowsPerAssembly = 10;
constexpr int Sizes[] = {2000, 20000, 200000};
constexpr int Runs = 15;
constexpr double QueryLimit = 1.5;   // open, sort and close, in indexed ORDER BY queries

// The tool list file of `rows` rows, filled once in random row order, with the index.
class FilledToolList {
public:
    explicit FilledToolList(int rows) : rows_(rows)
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
        std::vector<R> list;
        for (int m = 0; m < rows / (AssembliesPerMachine * RowsPerAssembly); ++m)
            for (int a = 0; a < AssembliesPerMachine; ++a) {
                const QString machine = QStringLiteral("M%1").arg(m, 4, 10, QLatin1Char('0'));
                const QString assembly = QStringLiteral("A%1-%2").arg(m, 4, 10, QLatin1Char('0')).arg(a, 2, 10, QLatin1Char('0'));
                list.push_back({machine, assembly, assembly, 0});   // the assembly record
                for (int t = 1; t < RowsPerAssembly; ++t) list.push_back({machine, assembly, QStringLiteral("T %1").arg(t * 7), t});
            }
        std::shuffle(list.begin(), list.end(), std::mt19937(8));
        sqlite3 *db = nullptr;
        sqlite3_open(path_.toUtf8().constData(), &db);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO TabLista (Assieme, Attacco, Commento, Macchina, Utensile, FileImmagine, "
                           "QuotaX, QuotaY, Modello, Quantita) VALUES (?,?,?,?,?,?,?,?,?,?)",
                           -1, &s, nullptr);
        for (const R &r : list) {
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
        sqlite3_exec(db, "CREATE INDEX ListOrder ON TabLista (Macchina, Assieme, Utensile)", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    QString path() const { return path_; }
    int rows() const { return rows_; }
    QString machine() const { return QStringLiteral("M%1").arg(rows_ / 170, 4, 10, QLatin1Char('0')); }
    QString assembly() const { return QStringLiteral("A%1-06").arg(rows_ / 170, 4, 10, QLatin1Char('0')); }

private:
    int rows_;
    QTemporaryDir dir_;
    QString path_;
};

FilledToolList &file(int rows)
{
    static std::map<int, std::unique_ptr<FilledToolList>> files;
    auto &f = files[rows];
    if (!f) f = std::make_unique<FilledToolList>(rows);
    return *f;
}

// Connection, table and sort as the station's start-up does them, and the table and the
// connection closed as its shutdown does, in milliseconds.
double openSortCloseMs(const FilledToolList &f)
{
    const auto start = std::chrono::steady_clock::now();
    {
        dataset::Connection c;
        c.SetConnectionString(QStringLiteral("Data Source=") + f.path());
        dataset::Table t(QStringLiteral("TabLista"));
        t.SetConnection(&c);
        if (!c.Open() || !t.Open() || !t.SetSort(ToolListOrder) || t.RecordCount() != f.rows()) std::exit(1);
        t.Close();
        c.Close();
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// SQLite's own sorted query of the same rows through the index, on a connection opened as the
// station opens its files, every value read, the connection closed, in milliseconds.
double sqliteOrderByMs(const FilledToolList &f)
{
    const auto start = std::chrono::steady_clock::now();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(f.path().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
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
    if (rows != f.rows()) std::exit(1);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Whether SQLite answers the query through the index (its plan names it).
bool queryUsesIndex(const FilledToolList &f)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(f.path().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, "EXPLAIN QUERY PLAN SELECT * FROM TabLista ORDER BY Macchina ASC, Assieme ASC, Utensile ASC",
                       -1, &s, nullptr);
    bool index = false;
    while (sqlite3_step(s) == SQLITE_ROW)
        index = index || std::strstr(reinterpret_cast<const char *>(sqlite3_column_text(s, 3)), "ListOrder") != nullptr;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return index;
}

struct OpenTable {
    dataset::Connection c;
    dataset::Table t{QStringLiteral("TabLista")};
    explicit OpenTable(const FilledToolList &f)
    {
        c.SetConnectionString(QStringLiteral("Data Source=") + f.path());
        t.SetConnection(&c);
        if (!c.Open() || !t.Open() || !t.SetSort(ToolListOrder)) std::exit(1);
    }
};

void BM_OpenSortClose(benchmark::State &state)
{
    const FilledToolList &f = file(int(state.range(0)));
    for (auto _ : state) state.SetIterationTime(openSortCloseMs(f) / 1000);
}

void BM_SqliteIndexedOrderBy(benchmark::State &state)
{
    const FilledToolList &f = file(int(state.range(0)));
    for (auto _ : state) state.SetIterationTime(sqliteOrderByMs(f) / 1000);
}

void BM_BuildToolTree(benchmark::State &state, int expand)
{
    const FilledToolList &f = file(int(state.range(0)));
    OpenTable table(f);
    const QString machine = expand > 0 ? f.machine() : QString(), assembly = expand > 1 ? f.assembly() : QString();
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
    return benchsupport::Median(t);
}

} // namespace

int main(int argc, char **argv)
{
    // The schema file is found from the source folder.
    if (qEnvironmentVariableIsEmpty("STATION_SOURCE_DIR")) qputenv("STATION_SOURCE_DIR", STATION_SOURCE_DIR);
    for (int rows : Sizes) {
        file(rows);
        benchmark::RegisterBenchmark("BM_OpenSortClose", BM_OpenSortClose)->Arg(rows)->Unit(benchmark::kMillisecond)->UseManualTime();
        benchmark::RegisterBenchmark("BM_SqliteIndexedOrderBy", BM_SqliteIndexedOrderBy)->Arg(rows)->Unit(benchmark::kMillisecond)->UseManualTime();
        benchmark::RegisterBenchmark("BM_BuildToolTree/collapsed", BM_BuildToolTree, 0)->Arg(rows)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_BuildToolTree/machine", BM_BuildToolTree, 1)->Arg(rows)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_BuildToolTree/assembly", BM_BuildToolTree, 2)->Arg(rows)->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The figures side by side, each the median of 15 runs, the two queries interleaved.
    bool ok = true;
    const auto verdict = [](bool met) { return met ? "met" : "NOT MET"; };
    std::printf("\ntool list, medians of %d runs (limits in brackets)\n", Runs);
    for (int rows : Sizes) {
        const FilledToolList &f = file(rows);
        std::vector<double> ours, theirs;
        for (int i = 0; i < Runs; ++i) {
            ours.push_back(openSortCloseMs(f));
            theirs.push_back(sqliteOrderByMs(f));
        }
        const double open = benchsupport::Median(ours), query = benchsupport::Median(theirs);
        OpenTable table(f);
        const double machine = medianMs([&] { return BuildToolTree(table.t, f.machine(), QString()).size(); }, Runs);
        const double assembly = medianMs([&] { return BuildToolTree(table.t, f.machine(), f.assembly()).size(); }, Runs);
        const double ratio = open / query, treeLimit = rows >= 200000 ? 20 : rows >= 20000 ? 2 : 0;
        const bool indexed = queryUsesIndex(f);
        const bool openMet = ratio <= QueryLimit && indexed;
        const bool treeMet = treeLimit == 0 || (machine <= treeLimit && assembly <= treeLimit);
        ok = ok && openMet && treeMet;
        std::printf("  %7d rows: open, sort and close %7.2f ms, sqlite3 ORDER BY through the index %7.2f ms%s, ratio %5.2f [<= %.1f] %s\n",
                    rows, open, query, indexed ? "" : " (INDEX NOT USED)", ratio, QueryLimit, verdict(openMet));
        std::printf("  %7d rows: BuildToolTree one machine %6.2f ms, one assembly %6.2f ms", rows, machine, assembly);
        if (treeLimit > 0) std::printf(" [<= %.0f ms] %s", treeLimit, verdict(treeMet));
        std::printf("\n");
    }
    std::printf("  every limit: %s\n", verdict(ok));
    return ok ? 0 : 1;
}
