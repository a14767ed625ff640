// Cost of the snapshot and of the profile capture.
//
// - On the frame handler's worker: a frame with a capture request and a frame with a snapshot
//   request against a frame with neither, the difference measured in copies of the frame
//   (the capture adds a counter step per pixel of the sampled rows, the snapshot one copy).
// - On the main thread: saving the snapshot in each of its forms, and the DXF text of a full
//   capture.
#include "picture/DxfProfile.h"
#include "picture/FrameHandler.h"
#include "picture/MeasuringOverlays.h"
#include "picture/SnapshotFile.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

using namespace video;

namespace {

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
    for (auto _ : state) {
        std::memcpy(copy.data(), in.bits(), copy.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Copy)->Unit(benchmark::kMicrosecond);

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
    m.ProfileCaptureRequested = state.range(0) == 1;
    m.SnapshotRequested = state.range(0) == 2;
    m.SnapshotFileName = QStringLiteral("shot.bmp");
    int points = 0;
    for (auto _ : state) {
        FrameResults r = handler.Process(in, out, m);
        if (r.ProfileCapture) points = r.ProfileCapture->Columns[0];
        benchmark::DoNotOptimize(r.Snapshot);
    }
    benchmark::DoNotOptimize(points);
}
BENCHMARK(BM_Handler)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Saving the snapshot by filter index (2 bitmap, 3 sixteen colours, 4 black and white, 5 JPEG).
void BM_SaveSnapshot(benchmark::State &state)
{
    const QImage picture = toolFrame().toImage();
    QTemporaryDir dir;
    const int filter = int(state.range(0));
    const QString name = dir.filePath(filter == 5 ? QStringLiteral("shot.jpg") : QStringLiteral("shot.bmp"));
    for (auto _ : state) {
        const SnapshotSave s = SaveSnapshot(picture, name, filter);
        if (!s.Ok) state.SkipWithError(qPrintable(s.Error));
    }
}
BENCHMARK(BM_SaveSnapshot)->DenseRange(2, 5)->Unit(benchmark::kMillisecond);

void BM_DxfText(benchmark::State &state)
{
    ProfileDxf::Points columns, rows;
    for (int k = 0; k < ProfilePointCount; ++k) {
        columns[std::size_t(k)] = 300 + 40 * (k % 2);
        rows[std::size_t(k)] = 12 + 3 * (k / 2);
    }
    const ProfileDxf drawing(columns, rows, true, 0.0123, 0.0117);
    for (auto _ : state) benchmark::DoNotOptimize(drawing.Lines());
}
BENCHMARK(BM_DxfText)->Unit(benchmark::kMicrosecond);

class Summary : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                us[r.benchmark_name()] = r.GetAdjustedRealTime() * 1e6 / benchmark::GetTimeUnitMultiplier(r.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
    double at(const std::string &name) const
    {
        const auto it = us.find(name);
        return it == us.end() ? -1 : it->second;
    }
    std::map<std::string, double> us;   // microseconds per iteration
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Summary s;
    benchmark::RunSpecifiedBenchmarks(&s);
    benchmark::Shutdown();

    const double copy = s.at("BM_Copy"), plain = s.at("BM_Handler/0");
    const double capture = s.at("BM_Handler/1"), snapshot = s.at("BM_Handler/2");
    std::printf("\nSummary\n");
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
        const double t = s.at("BM_SaveSnapshot/" + std::to_string(f));
        if (t > 0 && copy > 0)
            std::printf("  snapshot saved as %-16s   %8.3f ms   %6.1f frame copies (main thread)\n", forms[f - 2], t / 1000, t / copy);
    }
    const double dxf = s.at("BM_DxfText");
    if (dxf > 0) std::printf("  DXF text of 376 points:              %8.3f ms\n", dxf / 1000);
    return 0;
}
