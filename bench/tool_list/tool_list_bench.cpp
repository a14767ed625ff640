// The tool list at 2,000, 20,000 (its full size: 200 machines, 2,000 assemblies), 200,000 and
// 2,000,000 rows, ten rows to an assembly and ten assemblies to a machine, stored in random
// order, with two kinds of names: short ones that fit the sort's first eight characters
// ("M0012", "A0012-03", "T 21") and long ones of 12 to 30 characters that share their
// beginnings, as real machine, assembly and tool names do.
// - Opening, sorting and closing the table as the station does it, against the fastest of
//   three ways sqlite3 gives the same rows in the same order, each reading every value and
//   closing its connection: the walk of an index on the three sort fields (ORDER BY), a plain
//   scan sorted with std::sort, and sqlite3's own sorter (ORDER BY with the index not used).
//   All from opening the connection to closing it.
// - How the cost grows with the rows: per row and binary digit of the row count (n log n),
//   from each size to the one a hundred times larger (one step of ten crosses a cache size on
//   its own, for sqlite3's ways as much as for this one).
// - The tree of one expanded machine and of one expanded assembly.
// Each figure is the median of repeated runs, the four ways interleaved. The exit code is 0
// only when every limit holds.
#include "records/StationDatabases.h"
#include "records/ToolTree.h"

#include "../BenchSupport.h"
#include "StationDatabaseFiles.h"

#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>
#include <sqlite3.h>

namespace {

constexpr int AssembliesPerMachine = 10, RowsPerAssembly = 10;
constexpr int Sizes[] = {2000, 20000, 200000, 2000000};
constexpr double QueryLimit = 1.2;    // open, sort and close, in the fastest sqlite3 way
constexpr double GrowthLimit = 1.25;  // cost per row and binary digit, from a size to a hundred times it

// Runs of each size: fewer of the big ones.
int runsFor(int rows) { return rows >= 2000000 ? 5 : rows >= 200000 ? 9 : 15; }

enum class Names { Short, Long };
const char *namesText(Names n) { return n == Names::Short ? "short names" : "long names"; }

struct ToolRow {
    QString machine, assembly, tool;
    int n;
};

QString number(int v, int digits) { return QStringLiteral("%1").arg(v, digits, 10, QLatin1Char('0')); }

// Machine m's names and the names of its assemblies and tools.
QString machineName(Names names, int m)
{
    if (names == Names::Short) return QStringLiteral("M") + number(m, 4);
    static const char *const kinds[] = {"CENTRO LAVORO ", "TORNIO CNC ", "FRESATRICE 5 ASSI "};
    static const char *const makers[] = {"DMU", "QT", "C42"};
    return QString::fromLatin1(kinds[m % 3]) + QString::fromLatin1(makers[(m / 3) % 3]) + QStringLiteral(" ") + number(m, 4);
}

QString assemblyName(Names names, int m, int a)
{
    if (names == Names::Short) return QStringLiteral("A") + number(m, 4) + QStringLiteral("-") + number(a, 2);
    static const char *const holders[] = {"MANDRINO HSK63 ", "PORTAUTENSILE SK40 ", "ATTACCO CAPTO C6 "};
    return QString::fromLatin1(holders[a % 3]) + number(m, 4) + QStringLiteral("/") + number(a, 2);
}

QString toolName(Names names, int t)
{
    if (names == Names::Short) return QStringLiteral("T %1").arg(t * 7);
    static const char *const tools[] = {"FRESA CANDELA D", "PUNTA ELICOIDALE D", "MASCHIO M", "ALESATORE D"};
    return QString::fromLatin1(tools[t % 4]) + QString::number(4 + t) + QStringLiteral(" Z4 ") + number(t * 7, 3);
}

// The tool list file of `rows` rows, filled once in random row order, with the index.
class FilledToolList {
public:
    FilledToolList(int rows, Names names) : rows_(rows), names_(names)
    {
        if (!stationtest::CreateStationDatabases(dir_.path())) {
            std::fprintf(stderr, "cannot create the databases in %s\n", qPrintable(dir_.path()));
            std::exit(1);
        }
        path_ = dir_.filePath(::ToolListFile);
        std::vector<ToolRow> list;
        for (int m = 0; m < rows / (AssembliesPerMachine * RowsPerAssembly); ++m)
            for (int a = 0; a < AssembliesPerMachine; ++a) {
                const QString machine = machineName(names, m), assembly = assemblyName(names, m, a);
                list.push_back({machine, assembly, assembly, 0});   // the assembly record
                for (int t = 1; t < RowsPerAssembly; ++t) list.push_back({machine, assembly, toolName(names, t), t});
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
        for (const ToolRow &r : list) {
            const QByteArray a = r.assembly.toUtf8(), m = r.machine.toUtf8(), u = r.tool.toUtf8();
            const QByteArray comment = QStringLiteral("comment of %1 %2").arg(r.tool, r.assembly).toUtf8();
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
    QString machine() const { return machineName(names_, rows_ / 170); }
    QString assembly() const { return assemblyName(names_, rows_ / 170, 6); }

private:
    int rows_;
    Names names_;
    QTemporaryDir dir_;
    QString path_;
};

FilledToolList &file(int rows, Names names)
{
    static std::map<std::pair<int, Names>, std::unique_ptr<FilledToolList>> files;
    auto &f = files[{rows, names}];
    if (!f) f = std::make_unique<FilledToolList>(rows, names);
    return *f;
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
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
    return msSince(start);
}

sqlite3 *openAsTheStationDoes(const FilledToolList &f)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(f.path().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    return db;
}

// Every value of the statement's rows read as sqlite3 gives it; the number of rows.
int readEveryValue(sqlite3_stmt *s)
{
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
    return rows;
}

const char *const IndexedQuery = "SELECT * FROM TabLista ORDER BY Macchina ASC, Assieme ASC, Utensile ASC";
const char *const SorterQuery = "SELECT * FROM TabLista NOT INDEXED ORDER BY Macchina ASC, Assieme ASC, Utensile ASC";

// sqlite3's sorted query of the rows: through the index, or with the index not used (its sorter).
double sqliteOrderByMs(const FilledToolList &f, const char *query)
{
    const auto start = std::chrono::steady_clock::now();
    sqlite3 *db = openAsTheStationDoes(f);
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, query, -1, &s, nullptr);
    const int rows = readEveryValue(s);
    sqlite3_finalize(s);
    sqlite3_close(db);
    if (rows != f.rows()) std::exit(1);
    return msSince(start);
}

// A plain scan into memory, every value kept (texts one after the other in one buffer), the
// rows sorted by the three fields with std::sort, the connection closed.
double sqliteScanAndSortMs(const FilledToolList &f)
{
    const auto start = std::chrono::steady_clock::now();
    sqlite3 *db = openAsTheStationDoes(f);
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid, * FROM TabLista", -1, &s, nullptr);
    const int columns = sqlite3_column_count(s);
    struct Value {
        int type;
        sqlite3_int64 integer;
        double number;
        std::size_t at, size;   // a text in `texts`
    };
    std::vector<Value> values;
    std::string texts;
    int machine = -1, assembly = -1, tool = -1;
    for (int i = 0; i < columns; ++i) {
        const std::string_view name = sqlite3_column_name(s, i);
        if (name == "Macchina") machine = i;
        else if (name == "Assieme") assembly = i;
        else if (name == "Utensile") tool = i;
    }
    std::size_t rows = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i) {
            Value v{sqlite3_column_type(s, i), 0, 0, 0, 0};
            if (v.type == SQLITE_INTEGER) v.integer = sqlite3_column_int64(s, i);
            else if (v.type == SQLITE_FLOAT) v.number = sqlite3_column_double(s, i);
            else if (v.type == SQLITE_TEXT) {
                const char *t = reinterpret_cast<const char *>(sqlite3_column_text(s, i));
                v.at = texts.size();
                v.size = std::size_t(sqlite3_column_bytes(s, i));
                texts.append(t, v.size);
            }
            values.push_back(v);
        }
        ++rows;
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    const std::size_t width = std::size_t(columns);
    const auto text = [&](std::size_t row, int column) {
        const Value &v = values[row * width + std::size_t(column)];
        return std::string_view(texts.data() + v.at, v.size);
    };
    std::vector<std::uint32_t> order(rows);
    for (std::size_t i = 0; i < rows; ++i) order[i] = std::uint32_t(i);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        for (int column : {machine, assembly, tool})
            if (const int c = text(a, column).compare(text(b, column)); c != 0) return c < 0;
        return values[a * width].integer < values[b * width].integer;
    });
    benchmark::DoNotOptimize(order.data());
    if (int(rows) != f.rows()) std::exit(1);
    return msSince(start);
}

// Whether sqlite3 answers the query through the index (its plan names it) or with its sorter.
bool planNames(const FilledToolList &f, const char *query, const char *what)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(f.path().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, (std::string("EXPLAIN QUERY PLAN ") + query).c_str(), -1, &s, nullptr);
    bool named = false;
    while (sqlite3_step(s) == SQLITE_ROW)
        named = named || std::strstr(reinterpret_cast<const char *>(sqlite3_column_text(s, 3)), what) != nullptr;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return named;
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

enum Way { Ours, IndexWalk, ScanAndSort, Sorter, WayCount };
const char *const WayNames[] = {"open, sort and close", "sqlite3 index walk", "sqlite3 scan and std::sort",
                                "sqlite3 sorter"};

double runWay(Way way, const FilledToolList &f)
{
    switch (way) {
    case Ours: return openSortCloseMs(f);
    case IndexWalk: return sqliteOrderByMs(f, IndexedQuery);
    case ScanAndSort: return sqliteScanAndSortMs(f);
    case Sorter: return sqliteOrderByMs(f, SorterQuery);
    case WayCount: break;
    }
    return 0;
}

void BM_Way(benchmark::State &state)
{
    const FilledToolList &f = file(int(state.range(0)), Names(state.range(1)));
    for (auto _ : state) state.SetIterationTime(runWay(Way(state.range(2)), f) / 1000);
}

void BM_BuildToolTree(benchmark::State &state, int expand)
{
    const FilledToolList &f = file(int(state.range(0)), Names(state.range(1)));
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
        t.push_back(msSince(start));
    }
    return benchsupport::Median(t);
}

} // namespace

int main(int argc, char **argv)
{
    // The schema file is found from the source folder.
    if (qEnvironmentVariableIsEmpty("STATION_SOURCE_DIR")) qputenv("STATION_SOURCE_DIR", STATION_SOURCE_DIR);
    for (Names names : {Names::Short, Names::Long})
        for (int rows : Sizes) {
            file(rows, names);
            for (int way = 0; way < WayCount; ++way)
                benchmark::RegisterBenchmark((std::string("BM_") + WayNames[way]).c_str(), BM_Way)
                    ->Args({rows, int(names), way})->ArgNames({"rows", "long", "way"})->Iterations(1)
                    ->Unit(benchmark::kMillisecond)->UseManualTime();
            if (rows > 200000) continue;
            benchmark::RegisterBenchmark("BM_BuildToolTree/collapsed", BM_BuildToolTree, 0)->Args({rows, int(names)})
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark("BM_BuildToolTree/machine", BM_BuildToolTree, 1)->Args({rows, int(names)})
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark("BM_BuildToolTree/assembly", BM_BuildToolTree, 2)->Args({rows, int(names)})
                ->Unit(benchmark::kMillisecond);
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The figures side by side, each the median of its runs, the four ways interleaved.
    bool ok = true;
    const auto verdict = [](bool met) { return met ? "met" : "NOT MET"; };
    std::printf("\ntool list, medians of interleaved runs (limits in brackets)\n");
    for (Names names : {Names::Short, Names::Long}) {
        std::printf("  %s\n", namesText(names));
        std::map<int, double> perRow;   // cost per row and binary digit, by size
        for (int rows : Sizes) {
            const FilledToolList &f = file(rows, names);
            std::vector<double> times[WayCount];
            for (int i = 0; i < runsFor(rows); ++i)
                for (int way = 0; way < WayCount; ++way) times[way].push_back(runWay(Way(way), f));
            double median[WayCount];
            for (int way = 0; way < WayCount; ++way) median[way] = benchsupport::Median(times[way]);
            int best = IndexWalk;
            for (int way = IndexWalk; way < WayCount; ++way)
                if (median[way] < median[best]) best = way;
            const bool plans = planNames(f, IndexedQuery, "ListOrder") && planNames(f, SorterQuery, "TEMP B-TREE");
            const double ratio = median[Ours] / median[best];
            const bool met = ratio <= QueryLimit && plans;
            ok = ok && met;
            std::printf("    %7d rows: open, sort and close %8.2f ms; sqlite3: index walk %8.2f, scan and std::sort %8.2f, "
                        "sorter %8.2f ms%s\n",
                        rows, median[Ours], median[IndexWalk], median[ScanAndSort], median[Sorter],
                        plans ? "" : " (THE QUERY PLANS ARE NOT THE ONES MEANT)");
            std::printf("    %7d rows: %.2f x the fastest (%s) [<= %.1f] %s\n", rows, ratio, WayNames[best], QueryLimit,
                        verdict(met));
            // Cost per row and binary digit against the size a hundredth of this one.
            perRow[rows] = median[Ours] / (double(rows) * std::log2(double(rows)));
            if (perRow.count(rows / 100)) {
                const double growth = perRow[rows] / perRow[rows / 100];
                const bool grows = growth <= GrowthLimit;
                ok = ok && grows;
                std::printf("    %7d rows: cost per row and binary digit %.2f x that at %d rows [<= %.2f] %s\n", rows, growth,
                            rows / 100, GrowthLimit, verdict(grows));
            }
            if (rows > 200000) continue;
            OpenTable table(f);
            const int runs = runsFor(rows);
            const double machine = medianMs([&] { return BuildToolTree(table.t, f.machine(), QString()).size(); }, runs);
            const double assembly = medianMs([&] { return BuildToolTree(table.t, f.machine(), f.assembly()).size(); }, runs);
            const double treeLimit = rows >= 200000 ? 20 : rows >= 20000 ? 2 : 0;
            const bool treeMet = treeLimit == 0 || (machine <= treeLimit && assembly <= treeLimit);
            ok = ok && treeMet;
            std::printf("    %7d rows: BuildToolTree one machine %6.2f ms, one assembly %6.2f ms", rows, machine, assembly);
            if (treeLimit > 0) std::printf(" [<= %.0f ms] %s", treeLimit, verdict(treeMet));
            std::printf("\n");
        }
    }
    std::printf("  every limit: %s\n", verdict(ok));
    return ok ? 0 : 1;
}
