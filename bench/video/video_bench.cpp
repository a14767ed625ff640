// Speed of the frame handler and of the whole video chain.
//
// - The frame handler on three 1024 x 768 frames: the tool in view (each row's search stops at
//   its edge), the empty view (no tool: every row searched to its end) and the tool at the far
//   side (its edge near the end of the rows). Each in the default mode and with the digital
//   view, the tangent lines and the per-row profile on, against one copy of the frame read from
//   cache (the same frame again and again) and from memory (frames of 24 different buffers in
//   turn, more than the processor's caches hold). Every case eleven times, interleaved; the
//   medians are compared.
// - Every measuring aid and the zoom block at once, against the camera's frame period.
// - The averaging resize on the same picture: the main view's (1024 x 768 to 501 x 376) and the
//   measuring frame's from the largest camera frame (1280 x 960 to 1024 x 768), each against a
//   copy of its incoming frame from cache and, when OpenCV is there
//   (scripts/install-bench-deps.sh), against cv::resize with INTER_AREA, single-threaded, on the
//   same picture; the output checked against the straightforward resize. Interleaved with the
//   frame handler's cases.
// - The chain from the picture-file camera to the three views at 30 frames per second with
//   camera frames of 1024 x 768 and of 1280 x 960 (processor time per frame and per second of
//   running, in cores; runs interleaved, medians) and at 10 frames per second (frames lost on
//   the way).
// After the benchmarks the figures and their ratios are printed against their limits; the exit
// code is 0 only when every limit holds.
#include "picture/FrameHandler.h"
#include "picture/MeasuringOverlays.h"
#include "picture/VideoChain.h"
#include "video/VideoView.h"

#include "../BenchSupport.h"
#include "ReferenceResize.h"

#include <QApplication>
#include <QDir>
#include <benchmark/benchmark.h>
#if defined(VIDEO_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace video;

namespace {

const QString OfflinePicture = QStringLiteral(STATION_DATA_DIR "/Offline camera.bmp");
constexpr int Repetitions = 11;
constexpr int MemoryFrames = 24;   // 24 x 2.25 MiB: more than the last-level cache
constexpr double CopyLimit = 3;    // a default-mode frame, in copies of the frame from cache
constexpr double DrawingLimit = 2; // the drawing modes, in default-mode frames of the same picture
constexpr double ResizeCopyLimit = 12;   // a resize, in copies of its incoming frame from cache
constexpr double ResizeOpenCvLimit = 0.3;   // a resize, in cv::resize INTER_AREA of the same picture
constexpr int ChainRuns = 3;          // each camera size at 30 fps
constexpr double ChainSeconds = 3;

const Frame &toolFrame()
{
    static const Frame f = [] {
        MutableFramePtr p = loadPictureFile(OfflinePicture);
        if (!p) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(OfflinePicture));
            std::exit(1);
        }
        return *p;
    }();
    return f;
}

FrameModes defaultModes()
{
    FrameModes m;
    m.Orientation = 1;
    m.CmdFissaDown = true;
    m.MmPerPixelD = m.MmPerPixelL = 0.01;
    return m;
}

// The background of the picture everywhere.
Frame emptyView()
{
    const Frame &tool = toolFrame();
    Frame f(tool.width(), tool.height());
    const uint32_t background = tool.pixel(0, 0);
    for (int y = 0; y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x) f.setPixel(x, y, background);
    return f;
}

// The picture moved to the right, so that the tool's edge lies 14 columns before the end of
// the search region's interior.
Frame farSide()
{
    const Frame &tool = toolFrame();
    Frame out = tool;
    FrameHandler h;
    const int edge = h.Process(tool, out, defaultModes()).EdgeColumn;
    const int shift = std::max(0, tool.width() - 10 - 1 - 14 - edge);
    Frame f(tool.width(), tool.height());
    for (int y = 0; y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x) f.setPixel(x, y, tool.pixel(x >= shift ? x - shift : 0, y));
    return f;
}

const char *const PictureNames[] = {"tool in view", "empty view", "tool at the far side"};

const Frame &picture(int kind)
{
    static const Frame empty = emptyView(), far = farSide();
    return kind == 0 ? toolFrame() : kind == 1 ? empty : far;
}

std::map<std::string, std::vector<double>> g_us;   // microseconds per iteration, by run

template <class Body> void Measure(benchmark::State &state, const std::string &key, Body body)
{
    benchsupport::MeasureMicroseconds(state, g_us[key], std::size_t(state.range(0)), body);
}

void BM_FrameCopyFromCache(benchmark::State &state)
{
    const Frame &in = toolFrame();
    Frame out(in.width(), in.height());
    Measure(state, "copy cache", [&] {
        std::memcpy(out.bits(), in.bits(), in.byteCount());
        benchmark::DoNotOptimize(out.bits());
        benchmark::ClobberMemory();
    });
}

void BM_FrameCopyFromMemory(benchmark::State &state)
{
    static const std::vector<Frame> frames(MemoryFrames, toolFrame());
    Frame out(toolFrame().width(), toolFrame().height());
    std::size_t next = 0;
    Measure(state, "copy memory", [&] {
        const Frame &in = frames[next];
        next = (next + 1) % frames.size();
        std::memcpy(out.bits(), in.bits(), in.byteCount());
        benchmark::DoNotOptimize(out.bits());
        benchmark::ClobberMemory();
    });
}

// The digital view, both tangent lines and the per-row profile (captured in the first frame).
FrameModes drawingModes()
{
    FrameModes m = defaultModes();
    m.CmdDigitaleDown = true;
    m.CmdProfiloDown = true;
    m.RowProfileResetRequested = true;
    m.TangentClickState = 5;   // both lines
    m.PointPixelX = {0, 100, 600, 200, 700};
    m.PointPixelY = {0, 100, 400, 700, 300};
    return m;
}

// Frames of `in` through the handler with the measuring overlays, the outgoing frame a copy of
// the incoming one as the component makes it (the copy is not counted).
void runHandler(benchmark::State &state, const Frame &in, FrameModes m, bool zoom, const std::string &key)
{
    Frame out = in, zoomed = in;
    MeasuringOverlays overlays;   // the cross-hair of the default mode
    FrameHandler h(&overlays);
    Measure(state, key, [&] {
        FrameResults r = h.Process(in, out, m);
        m.RowProfileResetRequested = false;   // captured once, then drawn every frame
        if (zoom) {
            zoomed = out;
            CopyZoomBlock(out, zoomed);
            benchmark::DoNotOptimize(zoomed.bits());
        }
        benchmark::DoNotOptimize(r.EdgeColumn);
    });
}

void BM_FrameHandlerDefault(benchmark::State &state)
{
    const int kind = int(state.range(1));
    runHandler(state, picture(kind), defaultModes(), false, "default " + std::to_string(kind));
}

void BM_FrameHandlerDigitalTangentProfile(benchmark::State &state)
{
    const int kind = int(state.range(1));
    runHandler(state, picture(kind), drawingModes(), false, "drawing " + std::to_string(kind));
}

// Every measuring aid at once, with the zoom block after the handler: all of it has to fit
// in the camera's frame period.
void BM_FrameHandlerEveryAidAndZoom(benchmark::State &state)
{
    FrameModes m = drawingModes();
    m.CmdFissaDown = true;
    m.AngleTemplateOn = true;
    m.CircleClickState = 4;   // the three-point circle besides the lines
    runHandler(state, toolFrame(), m, true, "every aid");
}

// The two resizes of the chain: the main view's from the measuring frame, and the measuring
// frame's from the largest camera frame.
struct ResizeCase {
    const char *name;
    int inW, inH, outW, outH;
};
const ResizeCase ResizeCases[] = {
    {"main view, 1024 x 768 to 501 x 376", FrameWidth, FrameHeight, 501, 376},
    {"camera, 1280 x 960 to 1024 x 768", 1280, 960, FrameWidth, FrameHeight},
};

// The tool picture at a camera size.
const FramePtr &cameraPicture(int w, int h)
{
    static std::map<std::pair<int, int>, FramePtr> pictures;
    FramePtr &p = pictures[{w, h}];
    if (!p) {
        const QImage tool = toolFrame().toImage();
        p = tool.width() == w && tool.height() == h ? std::make_shared<Frame>(toolFrame())
                                                    : FramePtr(frameFromImage(tool.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    }
    return p;
}

void BM_FrameCopyFromCacheOfSize(benchmark::State &state)
{
    const ResizeCase &c = ResizeCases[state.range(1)];
    const Frame &in = *cameraPicture(c.inW, c.inH);
    Frame out(in.width(), in.height());
    Measure(state, "copy cache " + std::to_string(state.range(1)), [&] {
        std::memcpy(out.bits(), in.bits(), in.byteCount());
        benchmark::DoNotOptimize(out.bits());
        benchmark::ClobberMemory();
    });
}

// As the chain's stage does it: a new frame each time.
void BM_Resize(benchmark::State &state)
{
    const ResizeCase &c = ResizeCases[state.range(1)];
    const FramePtr &in = cameraPicture(c.inW, c.inH);
    Resize r;
    r.setSize(c.outW, c.outH);
    Measure(state, "resize " + std::to_string(state.range(1)), [&] {
        FramePtr out = r.process(in);
        benchmark::DoNotOptimize(out->bits());
    });
}

// Whether the stage's output equals the straightforward resize.
bool ResizeEqualsReference(const ResizeCase &c)
{
    Resize r;
    r.setSize(c.outW, c.outH);
    const FramePtr out = r.process(cameraPicture(c.inW, c.inH));
    const Frame expected = reference::Resize(*cameraPicture(c.inW, c.inH), QRect(), c.outW, c.outH);
    return out && out->byteCount() == expected.byteCount() && std::memcmp(out->bits(), expected.bits(), expected.byteCount()) == 0;
}

#if defined(VIDEO_BENCH_OPENCV)
void BM_OpenCvResize(benchmark::State &state)
{
    const ResizeCase &c = ResizeCases[state.range(1)];
    const Frame &in = *cameraPicture(c.inW, c.inH);
    const cv::Mat source(in.height(), in.width(), CV_8UC3, const_cast<uint8_t *>(in.bits()), size_t(in.bytesPerLine()));
    cv::Mat scaled;
    Measure(state, "opencv " + std::to_string(state.range(1)), [&] {
        cv::resize(source, scaled, cv::Size(c.outW, c.outH), 0, 0, cv::INTER_AREA);
        benchmark::DoNotOptimize(scaled.data);
        benchmark::ClobberMemory();
    });
}
#endif

void RegisterInterleaved()
{
    for (int rep = 0; rep < Repetitions; ++rep) {
        benchmark::RegisterBenchmark("BM_FrameCopyFromCache", BM_FrameCopyFromCache)->Arg(rep)->ArgName("rep")
            ->Unit(benchmark::kMicrosecond)->MinTime(0.05);
        benchmark::RegisterBenchmark("BM_FrameCopyFromMemory", BM_FrameCopyFromMemory)->Arg(rep)->ArgName("rep")
            ->Unit(benchmark::kMicrosecond)->MinTime(0.05);
        for (int kind = 0; kind < 3; ++kind) {
            benchmark::RegisterBenchmark("BM_FrameHandlerDefault", BM_FrameHandlerDefault)->Args({rep, kind})
                ->ArgNames({"rep", "picture"})->Unit(benchmark::kMicrosecond)->MinTime(0.05);
            benchmark::RegisterBenchmark("BM_FrameHandlerDigitalTangentProfile", BM_FrameHandlerDigitalTangentProfile)
                ->Args({rep, kind})->ArgNames({"rep", "picture"})->Unit(benchmark::kMicrosecond)->MinTime(0.05);
        }
        for (int c = 0; c < 2; ++c) {
            benchmark::RegisterBenchmark("BM_FrameCopyFromCacheOfSize", BM_FrameCopyFromCacheOfSize)->Args({rep, c})
                ->ArgNames({"rep", "resize"})->Unit(benchmark::kMicrosecond)->MinTime(0.05);
            benchmark::RegisterBenchmark("BM_Resize", BM_Resize)->Args({rep, c})->ArgNames({"rep", "resize"})
                ->Unit(benchmark::kMicrosecond)->MinTime(0.05);
#if defined(VIDEO_BENCH_OPENCV)
            benchmark::RegisterBenchmark("BM_OpenCvResize", BM_OpenCvResize)->Args({rep, c})->ArgNames({"rep", "resize"})
                ->Unit(benchmark::kMicrosecond)->MinTime(0.05);
#endif
        }
    }
    benchmark::RegisterBenchmark("BM_FrameHandlerEveryAidAndZoom", BM_FrameHandlerEveryAidAndZoom)->Arg(0)->ArgName("rep")
        ->Unit(benchmark::kMicrosecond);
}

double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The whole chain of the main window for a while at a frame rate, the GUI thread running.
struct ChainRun {
    double cores = 0;
    uint64_t cameraFrames = 0, handled = 0, dropped = 0, teleShown = 0, teleReceived = 0;
};

ChainRun runChain(double fps, double seconds, int cameraW, int cameraH)
{
    VideoChain chain;
    chain.SetUpResizeAndMirror(false);
    MeasuringOverlays overlays;
    FrameHandler handler(&overlays);
    FrameModesRecord modes;
    modes.Change([](FrameModes &m) { m = defaultModes(); });
    FrameResultsMailbox box;
    chain.VLGenericFilter1.setOnProcessData([&](const Frame &in, Frame &out, bool &) { box.Post(handler.ProcessData(in, out, modes)); });
    VideoView tele, zoom, tool;
    tele.resize(501, 376);
    zoom.resize(239, 179);
    tool.resize(960, 720);
    tele.connectInput(chain.ResizeTele.output());
    zoom.connectInput(chain.ResizeZoom.output());
    tool.connectInput(chain.Mixer.output());
    tele.show();
    zoom.show();
    tool.show();
    chain.StartGenerators();
    chain.camera.setDeviceName(Capture::PictureFilePrefix + OfflinePicture);
    chain.camera.setFrameRate(fps);
    chain.camera.setFrameSize(cameraW, cameraH);

    const double cpu0 = processSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    chain.camera.open();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() < seconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        box.Take();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    chain.camera.close();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    chain.VLGenericFilter1.worker().waitIdle(2000);
    chain.ResizeTele.worker()->waitIdle(2000);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ChainRun r;
    r.cores = (processSeconds() - cpu0) / wall;
    r.cameraFrames = chain.camera.framesDelivered();
    r.handled = chain.VLGenericFilter1.framesHandled();
    r.dropped = chain.VLGenericFilter1.worker().framesDropped() + chain.ResizeTele.worker()->framesDropped();
    r.teleReceived = tele.framesReceived();
    r.teleShown = tele.framesShown();
    chain.FreeFrameFilter();
    return r;
}

// Runs by camera size and frame rate ("1280 x 960 at 30 fps").
std::map<std::string, std::vector<ChainRun>> chainRuns;

std::string chainKey(int w, int h, int fps)
{
    return std::to_string(w) + " x " + std::to_string(h) + " at " + std::to_string(fps) + " fps";
}

void BM_ChainAtRate(benchmark::State &state)
{
    const int fps = int(state.range(0)), w = int(state.range(1)), h = int(state.range(2));
    ChainRun r;
    for (auto _ : state) r = runChain(fps, ChainSeconds, w, h);
    chainRuns[chainKey(w, h, fps)].push_back(r);
    state.counters["cores"] = r.cores;
    state.counters["camera_frames"] = double(r.cameraFrames);
    state.counters["handled"] = double(r.handled);
    state.counters["dropped"] = double(r.dropped);
    state.counters["tele_shown"] = double(r.teleShown);
}

void RegisterChains()
{
    for (int rep = 0; rep < ChainRuns; ++rep)
        for (const ResizeCase &c : ResizeCases)
            benchmark::RegisterBenchmark("BM_ChainAtRate", BM_ChainAtRate)->Args({30, c.inW, c.inH, rep})
                ->ArgNames({"fps", "w", "h", "rep"})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_ChainAtRate", BM_ChainAtRate)->Args({10, FrameWidth, FrameHeight, 0})
        ->ArgNames({"fps", "w", "h", "rep"})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#if defined(VIDEO_BENCH_OPENCV)
    cv::setNumThreads(1);
#endif
    RegisterInterleaved();
    RegisterChains();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    auto median = [](const std::string &key) { return benchsupport::Median(g_us[key]); };
    auto verdict = [](bool ok) { return ok ? "met" : "NOT MET"; };
    bool ok = true;
    const double cache = median("copy cache"), memory = median("copy memory");
    std::printf("\nSummary, medians of %d interleaved runs (limits in brackets)\n", Repetitions);
    if (cache > 0) std::printf("  one copy of the frame from cache:   %8.3f ms\n", cache / 1000);
    if (memory > 0) std::printf("  one copy of the frame from memory:  %8.3f ms\n", memory / 1000);
    for (int kind = 0; kind < 3; ++kind) {
        const double plain = median("default " + std::to_string(kind)), drawn = median("drawing " + std::to_string(kind));
        if (plain > 0) {
            std::printf("  %-21s default mode        %8.3f ms", PictureNames[kind], plain / 1000);
            if (cache > 0) {
                const bool met = plain <= CopyLimit * cache;
                ok = ok && met;
                std::printf("  %5.2f copies from cache [<= %.0f] %s", plain / cache, CopyLimit, verdict(met));
            }
            if (memory > 0) std::printf(", %5.2f from memory", plain / memory);
            std::printf("\n");
        }
        if (drawn > 0) {
            std::printf("  %-21s digital, tangents, profile %8.3f ms", PictureNames[kind], drawn / 1000);
            if (plain > 0) {
                const bool met = drawn <= DrawingLimit * plain;
                ok = ok && met;
                std::printf("  %5.2f x default mode [<= %.0f] %s", drawn / plain, DrawingLimit, verdict(met));
            }
            std::printf("\n");
        }
    }
    const double every = median("every aid"), plain = median("default 0");
    if (every > 0) {
        ok = ok && every <= 100000;
        std::printf("  every measuring aid and the zoom:   %8.3f ms per frame   [<= 100 ms frame period] %s   (%.2f x default mode)\n",
                    every / 1000, verdict(every <= 100000), plain > 0 ? every / plain : 0.0);
    }
    // The resizes: each against a copy of its incoming frame and against OpenCV.
    double resizeMs[2] = {0, 0};
    for (int c = 0; c < 2; ++c) {
        const std::string k = std::to_string(c);
        const double copy = median("copy cache " + k), mine = median("resize " + k), theirs = median("opencv " + k);
        if (mine <= 0) continue;
        resizeMs[c] = mine / 1000;
        const bool same = ResizeEqualsReference(ResizeCases[c]);
        ok = ok && same;
        std::printf("  resize, %-36s %8.3f ms, output %s", ResizeCases[c].name, mine / 1000,
                    same ? "equal to the straightforward resize" : "DIFFERENT FROM THE STRAIGHTFORWARD RESIZE");
        if (copy > 0) {
            const bool met = mine <= ResizeCopyLimit * copy;
            ok = ok && met;
            std::printf("\n      %5.2f copies of its incoming frame from cache (%.3f ms) [<= %.0f] %s", mine / copy, copy / 1000,
                        ResizeCopyLimit, verdict(met));
        }
        if (theirs > 0) {
            const bool met = mine <= ResizeOpenCvLimit * theirs;
            ok = ok && met;
            std::printf("\n      %5.2f x cv::resize INTER_AREA (%.3f ms) [<= %.1f] %s", mine / theirs, theirs / 1000,
                        ResizeOpenCvLimit, verdict(met));
        }
        std::printf("\n");
    }
#if !defined(VIDEO_BENCH_OPENCV)
    std::printf("  OpenCV is not installed (scripts/install-bench-deps.sh): no comparison with cv::resize\n");
#endif
    // The chain, per frame and per second, beside its parts measured above.
    for (const auto &[key, runs] : chainRuns) {
        std::vector<double> cores;
        for (const ChainRun &r : runs) cores.push_back(r.cores);
        const double c = benchsupport::Median(cores);
        const bool at10 = key.find(" at 10 fps") != std::string::npos;
        const int fps = at10 ? 10 : 30;
        bool met = at10 ? true : c < 1;
        for (const ChainRun &r : runs)
            if (at10) met = met && r.dropped == 0 && r.handled == r.cameraFrames && r.teleReceived == r.handled;
        ok = ok && met;
        const ChainRun &last = runs.back();
        std::printf("  chain, camera %s: %.3f cores, %.2f ms a frame (%.1f copies from cache); camera %llu frames, handled %llu, "
                    "dropped %llu, main view %llu received / %llu shown   [%s] %s\n",
                    key.c_str(), c, c * 1000 / fps, cache > 0 ? c * 1e6 / fps / cache : 0.0, (unsigned long long)last.cameraFrames,
                    (unsigned long long)last.handled, (unsigned long long)last.dropped, (unsigned long long)last.teleReceived,
                    (unsigned long long)last.teleShown, at10 ? "no frame dropped" : "< 1 core", verdict(met));
    }
    if (plain > 0)
        std::printf("  of a frame: the frame handler %.3f ms (tool in view, default mode), the main view's resize %.3f ms, "
                    "the camera's resize from 1280 x 960 %.3f ms\n",
                    plain / 1000, resizeMs[0], resizeMs[1]);
    std::printf("  every limit: %s\n", verdict(ok));
    return ok ? 0 : 1;
}
