// Speed of the Letrano filter through the host on 1920 x 1080 frames: each input format
// (I420, YUY2, HDYC) in manual mode (conversion only), global mode and local mode with the
// default 16 x 9 grid, the threshold recalculated on every frame. One thread, one input
// sample sent again and again; the filter runs from the source's sample to the sink's
// Receive (output allocation, the work, delivery).
//
// Beside it, when OpenCV is there (scripts/install-bench-deps.sh), OpenCV's composition of the
// global mode's steps on the same input buffer: the histogram of every third row's luma with
// cv::calcHist, the same mean-split threshold, and the two colours selected with cv::compare
// (cv::inRange on the luma channel of packed input) and Mat::copyTo through the mask. OpenCV
// only does the pixel work, single-threaded. Its output is checked against the filter's.
//
// Each case is measured seven times, interleaved; the medians, each mode's ratio to manual
// mode of the same format and the global mode's time against OpenCV's are printed after the
// benchmarks. The exit code is 0 only when the global mode takes at most 0.4 times OpenCV's
// time for every input format and the outputs are equal.
#include "ILetrano.h"
#include "LetranoGuids.h"
#include "LetranoRoutines.h"

#include "../FilterBenchSupport.h"
#include "com/ComPtr.h"
#include "com/Server.h"
#include "dshow/TestHost.h"

#include <benchmark/benchmark.h>
#if defined(LETRANO_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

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
constexpr int Repetitions = 7;
constexpr double OpenCvLimit = 0.4;   // the global mode's time, in OpenCV's composition's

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
int OpenCvKey(int format) { return 100 + format; }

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
    filterbench::RecordRun(g_fps[Key(format, mode)], std::size_t(state.range(2)), double(state.iterations()) / seconds);
}

#if defined(LETRANO_BENCH_OPENCV)
// The global mode's steps in OpenCV on the input buffer of a format's chain, written into a
// picture of the output format.
class OpenCvComposition {
public:
    OpenCvComposition(const Format &f, BYTE *input) : planar_(f.bits == 12), hdyc_(f.fourcc == FOURCC_HDYC)
    {
        const int type = planar_ ? CV_8UC1 : CV_8UC2;
        const std::size_t stride = std::size_t(Width) * (planar_ ? 1 : 2);
        in_ = cv::Mat(Height, Width, type, input, stride);
        sampled_ = cv::Mat(Height / Delta, Width, type, input, stride * Delta);
        out_.create(Height, Width, CV_8UC2);
        mask_.create(Height, Width, CV_8UC1);
        const DWORD *table = hdyc_ ? ColorTableBT709 : ColorTableBT601;
        fill(dark_, table[0]);   // black at or below the threshold
        fill(bright_, table[7]); // white above it
    }

    void Frame()
    {
        const int channel = planar_ ? 0 : hdyc_ ? 1 : 0, size = HistogramLevels;
        const float range[] = {0, 256};
        const float *ranges[] = {range};
        cv::calcHist(&sampled_, 1, &channel, cv::noArray(), hist_, 1, &size, ranges);
        LONG h[HistogramLevels];
        for (int i = 0; i < HistogramLevels; ++i)
            h[i] = LONG(hist_.at<float>(i));
        threshold_ = ComputeThreshold(h, {threshold_, 2, 0, 255, false, 1}).threshold;
        if (planar_)
            cv::compare(in_, double(threshold_), mask_, cv::CMP_LE);
        else if (hdyc_)
            cv::inRange(in_, cv::Scalar(0, 0), cv::Scalar(255, threshold_), mask_);
        else
            cv::inRange(in_, cv::Scalar(0, 0), cv::Scalar(threshold_, 255), mask_);
        bright_.copyTo(out_);
        dark_.copyTo(out_, mask_);
    }

    const cv::Mat &Output() const { return out_; }

private:
    static constexpr int Delta = 3;   // the filter's default row step

    // A picture of one colour in the output's pixel pairs: Y U Y V, or U Y V Y.
    void fill(cv::Mat &m, DWORD colour) const
    {
        m.create(Height, Width, CV_8UC2);
        const BYTE y = BYTE(colour), u = BYTE(colour >> 8), v = BYTE(colour >> 16);
        const BYTE pair[4] = {hdyc_ ? u : y, hdyc_ ? y : u, hdyc_ ? v : y, hdyc_ ? y : v};
        for (int r = 0; r < Height; ++r)
            for (int i = 0; i < Width * 2; ++i)
                m.ptr<BYTE>(r)[i] = pair[i % 4];
    }

    bool planar_, hdyc_;
    cv::Mat in_, sampled_, out_, mask_, hist_, dark_, bright_;
    LONG threshold_ = 100;   // the filter's first split; then the last result, as the filter keeps it
};

std::map<int, std::unique_ptr<OpenCvComposition>> g_opencv;

OpenCvComposition &OpenCvOf(int format)
{
    auto &o = g_opencv[format];
    if (!o) {
        // The input of the format's global-mode chain.
        BYTE *bytes = nullptr;
        ChainOf(format, 1).input->GetPointer(&bytes);
        o = std::make_unique<OpenCvComposition>(Formats[format], bytes);
    }
    return *o;
}

void BM_OpenCV(benchmark::State &state)
{
    const int format = int(state.range(0));
    OpenCvComposition &o = OpenCvOf(format);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        o.Frame();
        benchmark::DoNotOptimize(o.Output().data);
        benchmark::ClobberMemory();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    filterbench::RecordRun(g_fps[OpenCvKey(format)], std::size_t(state.range(1)), double(state.iterations()) / seconds);
}

// The first frame of a fresh global-mode chain equals OpenCV's first frame.
bool SameOutputs()
{
    bool same = true;
    for (int format = 0; format < 3; ++format) {
        std::unique_ptr<Chain> c = MakeChain(Formats[format], 1);
        if (!c) return false;
        c->sink->keepData = true;
        BYTE *bytes = nullptr;
        c->input->GetPointer(&bytes);
        OpenCvComposition o(Formats[format], bytes);
        o.Frame();
        const bool ok = c->source->SendSample(c->input.Get()) == S_OK && c->sink->Samples().size() == 1 &&
                        c->sink->Samples()[0].data.size() >= o.Output().total() * 2 &&
                        std::memcmp(c->sink->Samples()[0].data.data(), o.Output().data, o.Output().total() * 2) == 0;
        if (!ok) std::printf("%s: the filter's output differs from OpenCV's\n", Formats[format].name);
        same = same && ok;
    }
    return same;
}
#endif

} // namespace

int main(int argc, char **argv)
{
    filterbench::OwnRegistry registry("bench_textcontrast", TEXTCONTRAST_LIBRARY);
    if (!registry.registered()) return 1;
#if defined(LETRANO_BENCH_OPENCV)
    cv::setNumThreads(1);
    const bool same = SameOutputs();
#endif
    for (int rep = 0; rep < Repetitions; ++rep)
        for (int format = 0; format < 3; ++format) {
            for (int mode = 0; mode < 3; ++mode)
                benchmark::RegisterBenchmark("letrano", BM_Letrano)
                    ->Args({format, mode, rep})
                    ->ArgNames({"format", "mode", "rep"})
                    ->Unit(benchmark::kMicrosecond)
                    ->MinTime(0.1);
#if defined(LETRANO_BENCH_OPENCV)
            benchmark::RegisterBenchmark("opencv", BM_OpenCV)
                ->Args({format, rep})
                ->ArgNames({"format", "rep"})
                ->Unit(benchmark::kMicrosecond)
                ->MinTime(0.1);
#endif
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nLetrano through the host, %d x %d, threshold every frame, median of %d runs (frames per second;\n"
                "global/OpenCV is the global mode's time in OpenCV's)\n",
                Width, Height, Repetitions);
    std::printf("%-6s %12s %12s %12s %14s %14s %12s %16s\n", "input", "manual", "global", "local", "global/manual",
                "local/manual", "OpenCV", "global/OpenCV");
    bool ok = true;
    for (int format = 0; format < 3; ++format) {
        double fps[3];
        for (int mode = 0; mode < 3; ++mode)
            fps[mode] = filterbench::Median(g_fps[Key(format, mode)]);
        if (fps[0] == 0)
            continue;
        std::printf("%-6s %12.0f %12.0f %12.0f %14.2f %14.2f", Formats[format].name, fps[0], fps[1], fps[2],
                    fps[1] / fps[0], fps[2] / fps[0]);
        const double opencv = filterbench::Median(g_fps[OpenCvKey(format)]);
        if (opencv > 0 && fps[1] > 0) {
            // Times are the inverse of the rates.
            const double ratio = opencv / fps[1];
            ok = ok && ratio <= OpenCvLimit;
            std::printf(" %12.0f %8.2f [<= %.1f] %s", opencv, ratio, OpenCvLimit, ratio <= OpenCvLimit ? "met" : "NOT MET");
        }
        std::printf("\n");
    }
#if defined(LETRANO_BENCH_OPENCV)
    std::printf("global mode's output equal to OpenCV's: %s\n", same ? "yes" : "NO");
    ok = ok && same;
    g_opencv.clear();
#else
    std::printf("OpenCV is not installed (scripts/install-bench-deps.sh): no comparison\n");
#endif
    std::printf("every limit: %s\n", ok ? "met" : "NOT MET");
    g_chains.clear();
    registry.Remove();
    return ok ? 0 : 1;
}
