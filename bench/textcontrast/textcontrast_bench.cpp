// Speed of the Letrano filter through the host on 1920 x 1080 frames: each input format
// (I420, YUY2, HDYC) in manual mode (conversion only), global mode and local mode with the
// default 16 x 9 grid, the threshold recalculated on every frame. One thread, one input
// sample sent again and again; the filter runs from the source's sample to the sink's
// Receive. Each case is measured five times, interleaved; the medians, and each mode's ratio
// to manual mode of the same format, are printed after the benchmarks.
#include "ILetrano.h"
#include "LetranoGuids.h"
#include "LetranoRoutines.h"

#include "com/ComPtr.h"
#include "com/Server.h"
#include "dshow/TestHost.h"
#include "../FilterBenchSupport.h"

#include <benchmark/benchmark.h>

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

constexpr int Width = 1920;
constexpr int Height = 1080;
constexpr int Repetitions = 5;

struct Format {
    const char *name;
    GUID subtype;
    DWORD fourcc;
    WORD bits;
};
const Format Formats[] = {
    {"I420", MakeGuid("{30323449-0000-0010-8000-00AA00389B71}"), FOURCC_I420, 12},
    {"YUY2", MakeGuid("{32595559-0000-0010-8000-00AA00389B71}"), FOURCC_YUY2, 16},
    {"HDYC", MakeGuid("{43594448-0000-0010-8000-00AA00389B71}"), FOURCC_HDYC, 16},
};
const char *const ModeNames[] = {"manual", "global", "local"};

struct Chain {
    ComPtr<TestGraph> graph;
    ComPtr<FakeSource> source;
    ComPtr<FakeSink> sink;
    ComPtr<IBaseFilter> filter;
    ComPtr<IMediaSample> input;

    ~Chain()
    {
        input.Reset();
        if (graph)
            graph->Clear();
    }
};

// Dark text-like strokes on a bright, slowly varying background.
void FillPicture(BYTE *p, const Format &f)
{
    const bool planar = f.bits == 12;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const bool stroke = ((x / 6) % 9 == 0) || ((y / 5) % 11 == 0 && (x / 40) % 3 != 0);
            const BYTE luma = BYTE(stroke ? 30 + (x + y) % 25 : 170 + (x / 16 + y / 9) % 60);
            if (planar)
                p[std::size_t(y) * Width + x] = luma;
            else
                p[(std::size_t(y) * Width + x) * 2 + (f.fourcc == FOURCC_HDYC ? 1 : 0)] = luma;
        }
}

std::unique_ptr<Chain> MakeChain(const Format &f, DWORD mode)
{
    auto c = std::make_unique<Chain>();
    if (FAILED(CoCreateInstance(CLSID_Letrano, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, c->filter.PutVoid())))
        return nullptr;
    ComPtr<ILetrano> settings;
    if (FAILED(c->filter.As(IID_ILetrano, settings)) || FAILED(settings->SetMode(mode)))
        return nullptr;
    c->graph = ComPtr<TestGraph>::Attach(TestGraph::Create());
    c->source =
        ComPtr<FakeSource>::Attach(FakeSource::Create(MakeVideoType(f.subtype, Width, Height, f.bits, false, 0, f.fourcc)));
    c->sink = ComPtr<FakeSink>::Attach(FakeSink::Create());
    c->sink->keepData = false;
    c->graph->AddFilter(c->source.Get(), u"Source");
    c->graph->AddFilter(c->filter.Get(), u"Letrano");
    c->graph->AddFilter(c->sink.Get(), u"Sink");
    if (FAILED(c->graph->ConnectDirect(FindPinByDirection(c->source.Get(), PINDIR_OUTPUT).Get(),
                                       FindPinByDirection(c->filter.Get(), PINDIR_INPUT).Get(), nullptr)) ||
        FAILED(c->graph->ConnectDirect(FindPinByDirection(c->filter.Get(), PINDIR_OUTPUT).Get(),
                                       FindPinByDirection(c->sink.Get(), PINDIR_INPUT).Get(), nullptr)) ||
        FAILED(c->graph->Run()) || FAILED(c->source->GetFrameBuffer(c->input.Put())))
        return nullptr;
    BYTE *bytes = nullptr;
    c->input->GetPointer(&bytes);
    std::memset(bytes, 128, std::size_t(c->input->GetSize()));
    FillPicture(bytes, f);
    return c;
}

std::map<int, std::unique_ptr<Chain>> g_chains;
std::map<int, std::vector<double>> g_fps;

int Key(int format, int mode) { return format * 3 + mode; }

Chain &ChainOf(int format, int mode)
{
    auto &c = g_chains[Key(format, mode)];
    if (!c)
        c = MakeChain(Formats[format], DWORD(mode));
    if (!c) {
        std::fprintf(stderr, "cannot build the chain for %s, %s mode\n", Formats[format].name, ModeNames[mode]);
        std::exit(1);
    }
    return *c;
}

void BM_Letrano(benchmark::State &state)
{
    const int format = int(state.range(0));
    const int mode = int(state.range(1));
    Chain &c = ChainOf(format, mode);
    IMediaSample *sample = c.input.Get();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        if (c.source->SendSample(sample) != S_OK)
            state.SkipWithError("the filter refused a sample");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    auto &list = g_fps[Key(format, mode)];
    const std::size_t rep = std::size_t(state.range(2));
    if (list.size() <= rep)
        list.resize(rep + 1);
    list[rep] = double(state.iterations()) / seconds;
}

} // namespace

int main(int argc, char **argv)
{
    filterbench::OwnRegistry registry("bench_textcontrast", TEXTCONTRAST_LIBRARY);
    if (!registry.registered()) return 1;
    for (int rep = 0; rep < Repetitions; ++rep)
        for (int format = 0; format < 3; ++format)
            for (int mode = 0; mode < 3; ++mode)
                benchmark::RegisterBenchmark("letrano", BM_Letrano)
                    ->Args({format, mode, rep})
                    ->ArgNames({"format", "mode", "rep"})
                    ->Unit(benchmark::kMicrosecond)
                    ->MinTime(0.1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nLetrano through the host, %d x %d, threshold every frame, median of %d runs (frames per second)\n",
                Width, Height, Repetitions);
    std::printf("%-6s %12s %12s %12s %14s %14s\n", "input", "manual", "global", "local", "global/manual",
                "local/manual");
    for (int format = 0; format < 3; ++format) {
        double fps[3];
        for (int mode = 0; mode < 3; ++mode)
            fps[mode] = filterbench::Median(g_fps[Key(format, mode)]);
        if (fps[0] == 0)
            continue;
        std::printf("%-6s %12.0f %12.0f %12.0f %14.2f %14.2f\n", Formats[format].name, fps[0], fps[1], fps[2],
                    fps[1] / fps[0], fps[2] / fps[0]);
    }

    g_chains.clear();
    registry.Remove();
    return 0;
}
