// Cost of the snapshot and of the profile capture.
//
// - On the frame handler's worker: a frame with a capture request and a frame with a snapshot
//   request against a frame with neither, the difference measured in copies of the frame
//   (the capture adds a counter step per pixel of the sampled rows, the snapshot one copy).
// - On the main thread: saving the snapshot in each of its forms, and the DXF text of a full
//   capture.
// Every case eleven times, the cases interleaved; the medians are printed after the benchmarks.
#include "picture/DxfProfile.h"
#include "picture/FrameHandler.h"
#include "picture/MeasuringOverlays.h"
#include "picture/SnapshotFile.h"

#include "../BenchSupport.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace video;

namespace {

constexpr int Repetitions = 11;

std::map<std::string, std::vector<double>> g_us;   // microseconds per iteration, by run

template <class Body> void Measure(benchmark::State &state, const std::string &key, Body body)
{
    benchsupport::MeasureMicroseconds(state, g_us[key], std::size_t(state.range(0)), body);
}

const Frame &toolFrame()
{
    static const Frame f = [] {
        const QString path = QStringLiteral(STATION_DATA_DIR "/Offline camera.bmp");
        MutableFramePtr p = loadPictureFile(path);
        if (!p) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            std::exit(1);
        }
        return *p;
    }();
    return f;
}

void BM_Copy(benchmark::State &state)
{
    const Frame &in = toolFrame();
    std::vector<uint8_t> copy(in.byteCount());
    Measure(state, "copy", [&] {
        std::memcpy(copy.data(), in.bits(), copy.size());
        benchmark::ClobberMemory();
    });
}

// One frame of the default mode, with the requests of `kind` (0 none, 1 capture, 2 snapshot).
void BM_Handler(benchmark::State &state)
{
    const Frame &in = toolFrame();
    Frame out = in;
    MeasuringOverlays overlays;
    FrameHandler handler(&overlays);
    FrameModes m;
    m.CmdFissaDown = true;
    m.MmPerPixelD = m.MmPerPixelL = 0.01;
    m.ProfileCaptureRequested = state.range(1) == 1;
    m.SnapshotRequested = state.range(1) == 2;
    m.SnapshotFileName = QStringLiteral("shot.bmp");
    int points = 0;
    Measure(state, "handler " + std::to_string(state.range(1)), [&] {
        FrameResults r = handler.Process(in, out, m);
        if (r.ProfileCapture) points = r.ProfileCapture->Columns[0];
        benchmark::DoNotOptimize(r.Snapshot);
    });
    benchmark::DoNotOptimize(points);
}

// Saving the snapshot by filter index (2 bitmap, 3 sixteen colours, 4 black and white, 5 JPEG).
void BM_SaveSnapshot(benchmark::State &state)
{
    const QImage picture = toolFrame().toImage();
    QTemporaryDir dir;
    const int filter = int(state.range(1));
    const QString name = dir.filePath(filter == 5 ? QStringLiteral("shot.jpg") : QStringLiteral("shot.bmp"));
    Measure(state, "save " + std::to_string(filter), [&] {
        const SnapshotSave s = SaveSnapshot(picture, name, filter);
        if (!s.Ok) state.SkipWithError(qPrintable(s.Error));
    });
}

void BM_DxfText(benchmark::State &state)
{
    ProfileDxf::Points columns, rows;
    for (int k = 0; k < ProfilePointCount; ++k) {
        columns[std::size_t(k)] = 300 + 40 * (k % 2);
        rows[std::size_t(k)] = 12 + 3 * (k / 2);
    }
    const ProfileDxf drawing(columns, rows, true, 0.0123, 0.0117);
    Measure(state, "dxf", [&] { benchmark::DoNotOptimize(drawing.Lines()); });
}

void RegisterInterleaved()
{
    for (int rep = 0; rep < Repetitions; ++rep) {
        benchmark::RegisterBenchmark("BM_Copy", BM_Copy)->Arg(rep)->ArgName("rep")->Unit(benchmark::kMicrosecond)->MinTime(0.05);
        for (int kind = 0; kind <= 2; ++kind)
            benchmark::RegisterBenchmark("BM_Handler", BM_Handler)->Args({rep, kind})->ArgNames({"rep", "request"})
                ->Unit(benchmark::kMicrosecond)->MinTime(0.05);
        for (int filter = 2; filter <= 5; ++filter)
            benchmark::RegisterBenchmark("BM_SaveSnapshot", BM_SaveSnapshot)->Args({rep, filter})->ArgNames({"rep", "filter"})
                ->Unit(benchmark::kMillisecond)->MinTime(0.05);
        benchmark::RegisterBenchmark("BM_DxfText", BM_DxfText)->Arg(rep)->ArgName("rep")->Unit(benchmark::kMicrosecond)->MinTime(0.05);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    RegisterInterleaved();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto at = [](const std::string &key) { return benchsupport::Median(g_us[key]); };
    const double copy = at("copy"), plain = at("handler 0");
    const double capture = at("handler 1"), snapshot = at("handler 2");
    std::printf("\nSummary, medians of %d interleaved runs\n", Repetitions);
    if (copy > 0) std::printf("  one copy of the frame:               %8.3f ms\n", copy / 1000);
    if (plain > 0) std::printf("  handler, no request:                 %8.3f ms\n", plain / 1000);
    if (capture > 0 && plain > 0 && copy > 0)
        std::printf("  handler, capture:                    %8.3f ms   adds %5.2f frame copies\n", capture / 1000,
                    (capture - plain) / copy);
    if (snapshot > 0 && plain > 0 && copy > 0)
        std::printf("  handler, snapshot:                   %8.3f ms   adds %5.2f frame copies\n", snapshot / 1000,
                    (snapshot - plain) / copy);
    const char *forms[] = {"bitmap", "16 colours", "black and white", "JPEG"};
    for (int f = 2; f <= 5; ++f) {
        const double t = at("save " + std::to_string(f));
        if (t > 0 && copy > 0)
            std::printf("  snapshot saved as %-16s   %8.3f ms   %6.1f frame copies (main thread)\n", forms[f - 2], t / 1000, t / copy);
    }
    const double dxf = at("dxf");
    if (dxf > 0) std::printf("  DXF text of 376 points:              %8.3f ms\n", dxf / 1000);
    return 0;
}
