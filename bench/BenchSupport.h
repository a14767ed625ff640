#pragma once
// What every benchmark shares: the figures of repeated runs and their median.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace benchsupport {

// The median of the runs made (a filter on the command line may leave some out: those are 0).
inline double Median(std::vector<double> v)
{
    v.erase(std::remove(v.begin(), v.end(), 0.0), v.end());
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Records the figure of repetition `rep`. Google Benchmark runs a benchmark to estimate its
// iterations before the measured run: the last run of a repetition replaces the ones before.
inline void RecordRun(std::vector<double> &runs, std::size_t rep, double v)
{
    if (runs.size() <= rep) runs.resize(rep + 1);
    runs[rep] = v;
}

// Runs the benchmark's loop over `body` and records the microseconds an iteration took as
// repetition `rep`.
template <class Body> void MeasureMicroseconds(benchmark::State &state, std::vector<double> &runs, std::size_t rep, Body body)
{
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) body();
    RecordRun(runs, rep,
              std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / double(state.iterations()));
}

} // namespace benchsupport
