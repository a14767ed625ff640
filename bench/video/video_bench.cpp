// Speed of the frame handler and of the whole video chain.
//
// - The frame handler on a 1024 x 768 frame with a tool in view, in the default mode and with
//   the digital view, the tangent lines and the per-row profile on, against one copy of the
//   frame measured in the same run; and with every measuring aid and the zoom block at once,
//   against the camera's frame period.
// - The chain from the picture-file camera to the three views at 30 frames per second (processor
//   time per second of running, in cores) and at 10 frames per second (frames lost on the way).
// After the benchmarks the figures and their ratios are printed against their limits.
#include "FrameHandler.h"
#include "MeasuringOverlays.h"
#include "VideoChain.h"
#include "video/VideoView.h"

#include <QApplication>
#include <QDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <thread>

using namespace video;

namespace {

const QString OfflinePicture = QStringLiteral(STATION_DATA_DIR "/Offline camera.bmp");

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

void BM_FrameCopy(benchmark::State &state)
{
    const Frame &in = toolFrame();
    Frame out(in.width(), in.height());
    for (auto _ : state) {
        std::memcpy(out.bits(), in.bits(), in.byteCount());
        benchmark::DoNotOptimize(out.bits());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.byteCount()));
}
BENCHMARK(BM_FrameCopy)->Unit(benchmark::kMicrosecond);

void BM_FrameHandlerDefault(benchmark::State &state)
{
    const Frame &in = toolFrame();
    Frame out = in;
    MeasuringOverlays overlays;   // the cross-hair of the default mode
    FrameHandler h(&overlays);
    const FrameModes m = defaultModes();
    for (auto _ : state) {
        FrameResults r = h.Process(in, out, m);
        benchmark::DoNotOptimize(r.EdgeColumn);
    }
}
BENCHMARK(BM_FrameHandlerDefault)->Unit(benchmark::kMicrosecond);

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

void runDrawing(benchmark::State &state, FrameModes m, bool zoom)
{
    const Frame &in = toolFrame();
    Frame out = in, zoomed = in;
    MeasuringOverlays overlays;
    FrameHandler h(&overlays);
    for (auto _ : state) {
        FrameResults r = h.Process(in, out, m);
        m.RowProfileResetRequested = false;   // captured once, then drawn every frame
        if (zoom) {
            zoomed = out;
            CopyZoomBlock(out, zoomed);
            benchmark::DoNotOptimize(zoomed.bits());
        }
        benchmark::DoNotOptimize(r.EdgeColumn);
    }
}

void BM_FrameHandlerDigitalTangentProfile(benchmark::State &state) { runDrawing(state, drawingModes(), false); }
BENCHMARK(BM_FrameHandlerDigitalTangentProfile)->Unit(benchmark::kMicrosecond);

// Every measuring aid at once, with the zoom block after the handler: all of it has to fit
// in the camera's frame period.
void BM_FrameHandlerEveryAidAndZoom(benchmark::State &state)
{
    FrameModes m = drawingModes();
    m.CmdFissaDown = true;
    m.AngleTemplateOn = true;
    m.CircleClickState = 4;   // the three-point circle besides the lines
    runDrawing(state, m, true);
}
BENCHMARK(BM_FrameHandlerEveryAidAndZoom)->Unit(benchmark::kMicrosecond);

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

ChainRun runChain(double fps, double seconds)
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

std::map<std::string, ChainRun> chainRuns;

void BM_ChainAtRate(benchmark::State &state)
{
    const double fps = double(state.range(0));
    ChainRun r;
    for (auto _ : state) r = runChain(fps, 3.0);
    chainRuns[std::to_string(int(fps))] = r;
    state.counters["cores"] = r.cores;
    state.counters["camera_frames"] = double(r.cameraFrames);
    state.counters["handled"] = double(r.handled);
    state.counters["dropped"] = double(r.dropped);
    state.counters["tele_shown"] = double(r.teleShown);
}
BENCHMARK(BM_ChainAtRate)->Arg(30)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Keeps the mean time per iteration of every benchmark, for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                perIteration[r.benchmark_name()] = r.GetAdjustedRealTime() * 1e6 / benchmark::GetTimeUnitMultiplier(r.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> perIteration;   // microseconds
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto us = [&](const char *name) {
        auto it = reporter.perIteration.find(name);
        return it == reporter.perIteration.end() ? -1.0 : it->second;
    };
    const double copy = us("BM_FrameCopy"), plain = us("BM_FrameHandlerDefault");
    const double drawn = us("BM_FrameHandlerDigitalTangentProfile");
    auto verdict = [](bool ok) { return ok ? "met" : "NOT MET"; };
    std::printf("\nSummary (limits in brackets)\n");
    if (copy > 0) std::printf("  one copy of the frame:             %8.3f ms\n", copy / 1000);
    if (plain > 0)
        std::printf("  frame handler, default mode:       %8.3f ms per frame   [<= 2 ms] %s\n", plain / 1000, verdict(plain <= 2000));
    if (plain > 0 && copy > 0)
        std::printf("  default mode / frame copy:         %8.2f               [<= 5]    %s\n", plain / copy, verdict(plain <= 5 * copy));
    if (drawn > 0) std::printf("  digital view, tangents, profile:   %8.3f ms per frame\n", drawn / 1000);
    if (drawn > 0 && plain > 0)
        std::printf("  those modes / default mode:        %8.2f               [<= 3]    %s\n", drawn / plain, verdict(drawn <= 3 * plain));
    const double every = us("BM_FrameHandlerEveryAidAndZoom");
    if (every > 0)
        std::printf("  every measuring aid and the zoom:  %8.3f ms per frame   [<= 100 ms frame period] %s   (%.2f x default mode)\n",
                    every / 1000, verdict(every <= 100000), plain > 0 ? every / plain : 0.0);
    for (const auto &[fps, r] : chainRuns) {
        const bool at10 = fps == "10";
        const bool ok = at10 ? r.dropped == 0 && r.handled == r.cameraFrames && r.teleReceived == r.handled : r.cores < 1;
        std::printf("  chain at %2s fps: %.2f cores, camera %llu frames, handled %llu, dropped %llu, main view %llu received / %llu shown   [%s] %s\n",
                    fps.c_str(), r.cores, (unsigned long long)r.cameraFrames, (unsigned long long)r.handled,
                    (unsigned long long)r.dropped, (unsigned long long)r.teleReceived, (unsigned long long)r.teleShown,
                    at10 ? "no frame dropped" : "< 1 core", verdict(ok));
    }
    return 0;
}
