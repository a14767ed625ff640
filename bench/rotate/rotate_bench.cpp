// Speed of the rotate filter through the host on 1024 x 768 RGB32, each mode against the
// OpenCV call that writes the same buffer: mode 0 Mat::copyTo, mode 1 cv::rotate (a quarter
// turn clockwise in memory order, which is counter-clockwise on a bottom-up screen), mode 2
// cv::transpose, mode 3 cv::flip about the horizontal axis. One thread, one input buffer;
// OpenCV writes into a buffer of the allocator the filter's output buffers come from.
// The filter runs from the source's sample to the sink's Receive (output allocation, the
// transform, delivery); OpenCV only moves the pixels. Each pair is measured eleven times,
// interleaved; the medians and their ratios are printed after the benchmarks.
#include "IRotateFilter.h"

#include "../FilterBenchSupport.h"
#include "com/ComPtr.h"
#include "com/Server.h"
#include "dshow/TestHost.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace com;
using namespace dshow;

namespace {

constexpr int Width = 1024;
constexpr int Height = 768;
constexpr int Repetitions = 11;
const char *const ModeNames[] = {"copy", "quarter turn", "transpose", "vertical flip"};
const char *const OpenCvNames[] = {"Mat::copyTo", "cv::rotate", "cv::transpose", "cv::flip"};

// One source -> rotate -> sink chain per mode, running, with one filled input sample.
struct ModeChain {
    ComPtr<TestGraph> graph;
    ComPtr<FakeSource> source;
    ComPtr<FakeSink> sink;
    ComPtr<IBaseFilter> rotate;
    ComPtr<IMediaSample> input;
    BYTE *inputBytes = nullptr;

    ~ModeChain()
    {
        input.Reset();
        if (graph)
            graph->Clear();
    }
};

std::vector<BYTE> TestPicture()
{
    std::vector<BYTE> bytes(std::size_t(Width) * Height * 4);
    std::uint32_t v = 0x12345678u;
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        v = v * 1664525u + 1013904223u;
        std::memcpy(&bytes[i], &v, 4);
    }
    return bytes;
}

std::unique_ptr<ModeChain> MakeChain(DWORD mode)
{
    auto c = std::make_unique<ModeChain>();
    if (FAILED(CoCreateInstance(CLSID_RotateFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                c->rotate.PutVoid())))
        return nullptr;
    ComPtr<IRotateFilter> settings;
    if (FAILED(c->rotate.As(IID_IRotateFilter, settings)) || FAILED(settings->SetMode(mode)))
        return nullptr;
    c->graph = ComPtr<TestGraph>::Attach(TestGraph::Create());
    c->source = ComPtr<FakeSource>::Attach(FakeSource::Create(MakeVideoType(MEDIASUBTYPE_RGB32, Width, Height, 32)));
    c->sink = ComPtr<FakeSink>::Attach(FakeSink::Create());
    c->sink->keepData = false;
    c->graph->AddFilter(c->source.Get(), u"Source");
    c->graph->AddFilter(c->rotate.Get(), u"Rotate");
    c->graph->AddFilter(c->sink.Get(), u"Sink");
    if (FAILED(c->graph->ConnectDirect(FindPinByDirection(c->source.Get(), PINDIR_OUTPUT).Get(),
                                       FindPinByDirection(c->rotate.Get(), PINDIR_INPUT).Get(), nullptr)) ||
        FAILED(c->graph->ConnectDirect(FindPinByDirection(c->rotate.Get(), PINDIR_OUTPUT).Get(),
                                       FindPinByDirection(c->sink.Get(), PINDIR_INPUT).Get(), nullptr)) ||
        FAILED(c->graph->Run()) || FAILED(c->source->GetFrameBuffer(c->input.Put())))
        return nullptr;
    c->input->GetPointer(&c->inputBytes);
    static const std::vector<BYTE> picture = TestPicture();
    std::memcpy(c->inputBytes, picture.data(), picture.size());
    return c;
}

// The OpenCV call of a mode, from the input buffer into out.
void OpenCvMode(int mode, const cv::Mat &in, cv::Mat &out)
{
    switch (mode) {
    case 0: in.copyTo(out); break;
    case 1: cv::rotate(in, out, cv::ROTATE_90_CLOCKWISE); break;
    case 2: cv::transpose(in, out); break;
    default: cv::flip(in, out, 0); break;
    }
}

std::map<int, std::unique_ptr<ModeChain>> g_chains;
std::map<std::string, std::vector<double>> g_fps; // median taken over the repetitions

ModeChain &Chain(int mode)
{
    auto &c = g_chains[mode];
    if (!c)
        c = MakeChain(DWORD(mode));
    if (!c) {
        std::fprintf(stderr, "cannot build the rotate chain for mode %d\n", mode);
        std::exit(1);
    }
    return *c;
}

template <class Body> void Measure(benchmark::State &state, const std::string &key, Body body)
{
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        body();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    filterbench::RecordRun(g_fps[key], std::size_t(state.range(1)), double(state.iterations()) / seconds);
}

void BM_Rotate(benchmark::State &state)
{
    const int mode = int(state.range(0));
    ModeChain &c = Chain(mode);
    IMediaSample *sample = c.input.Get();
    Measure(state, "rotate" + std::to_string(mode), [&] {
        if (c.source->SendSample(sample) != S_OK)
            state.SkipWithError("the filter refused a sample");
    });
}

void BM_OpenCV(benchmark::State &state)
{
    const int mode = int(state.range(0));
    ModeChain &c = Chain(mode);
    // OpenCV writes into a buffer of the same allocator that the filter's output comes from.
    ComPtr<IMediaSample> buffer;
    BYTE *outBytes = nullptr;
    IMemAllocator *allocator = c.sink->NotifiedAllocator();
    if (!allocator || FAILED(allocator->GetBuffer(buffer.Put(), nullptr, nullptr, 0)) ||
        FAILED(buffer->GetPointer(&outBytes))) {
        state.SkipWithError("no output buffer");
        return;
    }
    const cv::Mat in(Height, Width, CV_8UC4, c.inputBytes);
    cv::Mat out = mode == 1 || mode == 2 ? cv::Mat(Width, Height, CV_8UC4, outBytes)
                                         : cv::Mat(Height, Width, CV_8UC4, outBytes);
    Measure(state, "opencv" + std::to_string(mode), [&] {
        OpenCvMode(mode, in, out);
        benchmark::DoNotOptimize(out.data);
        benchmark::ClobberMemory();
    });
    if (out.data != outBytes)
        state.SkipWithError("OpenCV wrote elsewhere");
}

void RegisterInterleaved()
{
    for (int rep = 0; rep < Repetitions; ++rep)
        for (int mode = 0; mode < 4; ++mode) {
            benchmark::RegisterBenchmark("rotate", BM_Rotate)->Args({mode, rep})->ArgNames({"mode", "rep"})
                ->Unit(benchmark::kMicrosecond)->MinTime(0.1);
            benchmark::RegisterBenchmark("opencv", BM_OpenCV)->Args({mode, rep})->ArgNames({"mode", "rep"})
                ->Unit(benchmark::kMicrosecond)->MinTime(0.1);
        }
}

// The filter's output of each mode equals OpenCV's.
bool CheckOutputs()
{
    bool ok = true;
    for (int mode = 0; mode < 4; ++mode) {
        ModeChain &c = Chain(mode);
        c.sink->keepData = true;
        c.sink->ClearSamples();
        if (c.source->SendSample(c.input.Get()) != S_OK || c.sink->Samples().size() != 1) {
            std::printf("mode %d: no output\n", mode);
            ok = false;
        } else {
            const cv::Mat in(Height, Width, CV_8UC4, c.inputBytes);
            cv::Mat out;
            OpenCvMode(mode, in, out);
            const auto &data = c.sink->Samples()[0].data;
            const bool same = out.isContinuous() && data.size() == out.total() * out.elemSize() &&
                              std::memcmp(data.data(), out.data, data.size()) == 0;
            if (!same) {
                std::printf("mode %d (%s): output differs from %s\n", mode, ModeNames[mode], OpenCvNames[mode]);
                ok = false;
            }
        }
        c.sink->keepData = false;
        c.sink->ClearSamples();
    }
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    filterbench::OwnRegistry registry("bench_rotate", ROTATE_LIBRARY);
    if (!registry.registered()) return 1;
    cv::setNumThreads(1);
    const bool same = CheckOutputs();

    RegisterInterleaved();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nrotate filter through the host, %d x %d RGB32, median of %d runs (frames per second)\n", Width,
                Height, Repetitions);
    std::printf("%-14s %12s %-14s %12s %8s\n", "mode", "filter", "OpenCV", "OpenCV", "ratio");
    // Copy and flip are one memory copy per frame on both sides: there the two can only be
    // level, and medians that differ by less than the spread of single runs count as level.
    constexpr double Spread = 0.02;
    bool slower = false;
    for (int mode = 0; mode < 4; ++mode) {
        const double mine = filterbench::Median(g_fps["rotate" + std::to_string(mode)]);
        const double theirs = filterbench::Median(g_fps["opencv" + std::to_string(mode)]);
        if (mine == 0 || theirs == 0)
            continue; // left out by a filter on the command line
        const double ratio = mine / theirs;
        const char *verdict = ratio >= 1 + Spread ? "faster" : ratio >= 1 - Spread ? "level" : "SLOWER";
        slower = slower || ratio < 1 - Spread;
        std::printf("%d %-12s %12.0f %-14s %12.0f %8.2f  %s\n", mode, ModeNames[mode], mine, OpenCvNames[mode], theirs,
                    ratio, verdict);
    }
    std::printf("outputs equal to OpenCV's: %s; a mode slower than OpenCV (beyond %.0f%%): %s\n", same ? "yes" : "NO",
                Spread * 100, slower ? "YES" : "no");

    g_chains.clear();
    registry.Remove();
    return same ? 0 : 1;
}
