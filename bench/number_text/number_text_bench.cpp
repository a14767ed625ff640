// Speed of the fixed-point number texts against snprintf("%.3f") and std::to_chars with 3
// decimals writing the same texts: the coordinates of a DXF export (15 significant digits,
// 3 decimals) in real units and in pixels. All three run over the same values, interleaved,
// eleven times; the medians and their ratios are printed after the benchmarks, and the exit
// code tells whether the ratios keep their limits and the texts are equal.
#include "forms/NumberText.h"

#include "../BenchSupport.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int Repetitions = 11;
constexpr double Limit = 3;          // FormatFixed at most this many times snprintf
constexpr double ToCharsLimit = 2;   // and this many times std::to_chars

// The end points of a full profile capture, as the DXF export writes them.
std::vector<double> Coordinates()
{
    std::vector<double> v;
    for (int k = 0; k < 376; ++k) {
        const int column = 300 + 40 * (k % 2) + k / 7, row = 12 + 3 * (k / 2);
        v.push_back((376 - column) * 0.0123 * 100);   // real units
        v.push_back(row * 0.0117 * 100);
        v.push_back(double(column));                  // pixels
        v.push_back(double(376 - row));
    }
    return v;
}

const std::vector<double> &Values()
{
    static const std::vector<double> v = Coordinates();
    return v;
}

std::map<std::string, std::vector<double>> g_ns;   // nanoseconds per text, by run

template <class Body> void Measure(benchmark::State &state, const char *key, Body body)
{
    const std::vector<double> &values = Values();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        for (double v : values)
            body(v);
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.counters["ns_per_text"] = ns / double(state.iterations() * values.size());
    benchsupport::RecordRun(g_ns[key], std::size_t(state.range(0)), ns / double(state.iterations() * values.size()));
}

void BM_FormatFixed(benchmark::State &state)
{
    Measure(state, "FormatFixed", [](double v) { benchmark::DoNotOptimize(forms::FormatFixed(v, 15, 3)); });
}

void BM_Snprintf(benchmark::State &state)
{
    Measure(state, "snprintf", [](double v) {
        char text[64];
        benchmark::DoNotOptimize(std::snprintf(text, sizeof text, "%.3f", v));
        benchmark::ClobberMemory();
    });
}

void BM_ToChars(benchmark::State &state)
{
    Measure(state, "to_chars", [](double v) {
        char text[64];
        benchmark::DoNotOptimize(std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 3).ptr);
        benchmark::ClobberMemory();
    });
}

// The texts are the same on all sides (none of these values lies half-way).
int DifferentTexts()
{
    int differ = 0;
    for (double v : Values()) {
        char text[64], other[64];
        std::snprintf(text, sizeof text, "%.3f", v);
        *std::to_chars(other, other + sizeof other - 1, v, std::chars_format::fixed, 3).ptr = '\0';
        const std::string mine = forms::FormatFixed(v, 15, 3).toStdString();
        if (mine != text || mine != other)
            ++differ;
    }
    return differ;
}

} // namespace

int main(int argc, char **argv)
{
    const int differ = DifferentTexts();
    for (int rep = 0; rep < Repetitions; ++rep) {
        benchmark::RegisterBenchmark("FormatFixed", BM_FormatFixed)->Arg(rep)->ArgName("rep")->MinTime(0.05);
        benchmark::RegisterBenchmark("snprintf", BM_Snprintf)->Arg(rep)->ArgName("rep")->MinTime(0.05);
        benchmark::RegisterBenchmark("to_chars", BM_ToChars)->Arg(rep)->ArgName("rep")->MinTime(0.05);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double mine = benchsupport::Median(g_ns["FormatFixed"]), theirs = benchsupport::Median(g_ns["snprintf"]);
    const double toChars = benchsupport::Median(g_ns["to_chars"]);
    std::printf("\nnumber texts of a DXF export, %zu values, median of %d runs (nanoseconds a text)\n", Values().size(),
                Repetitions);
    std::printf("  FormatFixed(v, 15, 3):   %8.1f ns\n", mine);
    std::printf("  snprintf(\"%%.3f\"):         %8.1f ns\n", theirs);
    std::printf("  std::to_chars, 3 decimals: %6.1f ns\n", toChars);
    bool ok = differ == 0;
    if (mine > 0 && theirs > 0) {
        const double ratio = mine / theirs;
        ok = ok && ratio <= Limit;
        std::printf("  ratio to snprintf:       %8.2f    [<= %.0f] %s\n", ratio, Limit, ratio <= Limit ? "met" : "NOT MET");
    }
    if (mine > 0 && toChars > 0) {
        const double ratio = mine / toChars;
        ok = ok && ratio <= ToCharsLimit;
        std::printf("  ratio to std::to_chars:  %8.2f    [<= %.0f] %s\n", ratio, ToCharsLimit,
                    ratio <= ToCharsLimit ? "met" : "NOT MET");
    }
    std::printf("  texts that differ:       %8d    [0] %s\n", differ, differ == 0 ? "met" : "NOT MET");
    return ok ? 0 : 1;
}
