// Speed of the alpha filter's pixel routines on 1024 x 768 RGB32 against OpenCV doing the same
// work, single-threaded, on the same input:
// - ARGB32 with keying (key colour with a tolerance, opacity 50 %): cv::inRange for the key
//   box, cv::bitwise_and clearing the fourth byte and cv::bitwise_or with the alpha,
//   Mat::setTo(0) through the mask;
// - ARGB32 without keying (disabled): cv::bitwise_or with an opaque alpha;
// - AYUV, every pixel opaque: the same formula as a 4 x 5 matrix (with the offsets) in
//   cv::transform, which works in floating point and rounds where the routine's eight tables
//   round down, so only the time is compared.
// Each pair is measured eleven times, interleaved; the medians and their ratios are printed.
// The ARGB32 outputs are checked against OpenCV's; the exit code says whether they are equal.
#include "AlphaRoutines.h"

#include "../BenchSupport.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int Width = 1024;
constexpr int Height = 768;
constexpr int Repetitions = 11;
const char *const CaseNames[] = {"ARGB32 with keying", "ARGB32 without keying", "AYUV"};
const char *const OpenCvNames[] = {"inRange, bitwise and/or, setTo", "bitwise_or", "transform"};

// A picture with the key colour in part of it, the rest scattered colours.
const cv::Mat &Input()
{
    static const cv::Mat m = [] {
        cv::Mat p(Height, Width, CV_8UC4);
        std::uint32_t v = 0x12345678u;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                v = v * 1664525u + 1013904223u;
                const std::uint32_t pixel = (x / 64 + y / 48) % 3 == 0 ? 0x00F07814u + (v >> 29) : v;
                std::memcpy(p.ptr<std::uint8_t>(y) + 4 * x, &pixel, 4);
            }
        return p;
    }();
    return m;
}

alpha::KeySettings Settings(int c)
{
    // Key RGB(255, 128, 0), tolerance 10 %, opacity 50 %; disabled (every pixel opaque) for
    // ARGB32 without keying and for AYUV, whose OpenCV side sets A to 255.
    return {c == 0 ? 1 : 0, 10, 50, 0x000080FF};
}

void Routine(int c, const cv::Mat &in, cv::Mat &out)
{
    if (c == 2)
        alpha::TransformAyuv(in.data, std::ptrdiff_t(in.step), out.data, Width, Height, Settings(c));
    else
        alpha::TransformArgb32(in.data, std::ptrdiff_t(in.step), out.data, std::ptrdiff_t(out.step), Width, Height,
                               Settings(c));
}

struct OpenCvWork {
    cv::Mat mask, matrix;
    cv::Scalar lo, hi, alpha;

    explicit OpenCvWork(int c)
    {
        const alpha::KeyBox box = alpha::MakeKeyBox(Settings(c));
        const auto channel = [](std::uint32_t v, int i) { return double((v >> (8 * i)) & 0xFF); };
        lo = cv::Scalar(channel(box.lo, 0), channel(box.lo, 1), channel(box.lo, 2), 0);
        hi = cv::Scalar(channel(box.hi, 0), channel(box.hi, 1), channel(box.hi, 2), 255);
        alpha = cv::Scalar(0, 0, 0, c == 0 ? double(box.alpha >> 24) : 255);
        // Input B, G, R, x; output bytes V, U, Y, A.
        matrix = (cv::Mat_<float>(4, 5) << -0.071f, -0.368f, 0.439f, 0, 128,   // V
                  0.439f, -0.291f, -0.148f, 0, 128,                             // U
                  0.098f, 0.504f, 0.257f, 0, 16,                                // Y
                  0, 0, 0, 0, 255);                                             // A
    }

    void Run(int c, const cv::Mat &in, cv::Mat &out)
    {
        if (c == 0) {
            cv::inRange(in, lo, hi, mask);
            cv::bitwise_and(in, cv::Scalar(255, 255, 255, 0), out);
            cv::bitwise_or(out, alpha, out);
            out.setTo(cv::Scalar::all(0), mask);
        } else if (c == 1) {
            cv::bitwise_or(in, alpha, out);
        } else {
            cv::transform(in, out, matrix);
        }
    }
};

std::map<std::string, std::vector<double>> g_us;

template <class Body> void Measure(benchmark::State &state, const std::string &key, Body body)
{
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        body();
        benchmark::ClobberMemory();
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
                      double(state.iterations());
    benchsupport::RecordRun(g_us[key], std::size_t(state.range(1)), us);
}

void BM_Routine(benchmark::State &state)
{
    const int c = int(state.range(0));
    cv::Mat out(Height, Width, CV_8UC4);
    Measure(state, "routine" + std::to_string(c), [&] { Routine(c, Input(), out); });
}

void BM_OpenCV(benchmark::State &state)
{
    const int c = int(state.range(0));
    OpenCvWork work(c);
    cv::Mat out(Height, Width, CV_8UC4);
    Measure(state, "opencv" + std::to_string(c), [&] { work.Run(c, Input(), out); });
}

// The ARGB32 outputs are OpenCV's: with keying (the key colour is in the picture) and without.
bool SameArgb32()
{
    bool same = true;
    for (int c = 0; c < 2; ++c) {
        cv::Mat mine(Height, Width, CV_8UC4), theirs(Height, Width, CV_8UC4);
        Routine(c, Input(), mine);
        OpenCvWork(c).Run(c, Input(), theirs);
        const bool equal = std::memcmp(mine.data, theirs.data, mine.total() * 4) == 0;
        if (!equal) std::printf("%s: output differs from OpenCV's\n", CaseNames[c]);
        same = same && equal;
    }
    return same;
}

} // namespace

int main(int argc, char **argv)
{
    cv::setNumThreads(1);
    const bool same = SameArgb32();
    for (int rep = 0; rep < Repetitions; ++rep)
        for (int c = 0; c < 3; ++c) {
            benchmark::RegisterBenchmark("routine", BM_Routine)->Args({c, rep})->ArgNames({"case", "rep"})
                ->Unit(benchmark::kMicrosecond)->MinTime(0.05);
            benchmark::RegisterBenchmark("opencv", BM_OpenCV)->Args({c, rep})->ArgNames({"case", "rep"})
                ->Unit(benchmark::kMicrosecond)->MinTime(0.05);
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nalpha routines, %d x %d RGB32, median of %d runs (microseconds a frame; ratio = routine's time in OpenCV's)\n",
                Width, Height, Repetitions);
    std::printf("%-22s %10s  %-28s %10s %8s\n", "routine", "time", "OpenCV", "time", "ratio");
    for (int c = 0; c < 3; ++c) {
        const double mine = benchsupport::Median(g_us["routine" + std::to_string(c)]);
        const double theirs = benchsupport::Median(g_us["opencv" + std::to_string(c)]);
        if (mine == 0 || theirs == 0) continue;
        std::printf("%-22s %10.1f  %-28s %10.1f %8.2f\n", CaseNames[c], mine, OpenCvNames[c], theirs, mine / theirs);
    }
    std::printf("ARGB32 outputs equal to OpenCV's: %s\n", same ? "yes" : "NO");
    return same ? 0 : 1;
}
