// The station program as it runs: Velmora, offscreen, in a work folder made as
// scripts/prepare-work-folder.sh makes it (the sample settings, which start it offline with the
// picture-file camera "Offline camera"). Once it runs, its camera is set to 30 frames per
// second through the capture pin's dialog, as the settings window's camera button opens it,
// and restarted; after a few seconds the processor time of the whole process (every thread)
// is read over a minute ($STATION_BENCH_SECONDS to change it) and the main window is closed
// as the operator closes it, the question answered Yes. The exit code is 0 only when the station used at most 0.10 cores.
#include "app/Program.h"
#include "forms/DialogService.h"
#include "video/CapturePinDialog.h"
#include "video/Sources.h"
#include "windows/MainWindowLink.h"

#include "StationDatabaseFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr double FramesPerSecond = 30;
constexpr double CoreLimit = 0.10;
constexpr int StartMs = 4000, SettleMs = 3000;

double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Run {
    double seconds = 60, cores = -1, wall = 0;
    double cpu0 = 0;
    std::chrono::steady_clock::time_point t0;
    uint64_t frames0 = 0, frames = 0;
} g_run;

void finish()
{
    MainWindowLink *main = MainWindow();
    g_run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - g_run.t0).count();
    g_run.cores = (processSeconds() - g_run.cpu0) / g_run.wall;
    g_run.frames = main->Camera()->framesDelivered() - g_run.frames0;
    // The closing question answered Yes.
    static forms::ScriptedDialogs closing;
    closing.answer(forms::MsgResult::Yes);
    forms::setDialogs(&closing);
    main->Window()->close();
}

void measure()
{
    MainWindowLink *main = MainWindow();
    if (!main || !main->Camera()) {
        std::fprintf(stderr, "the station has no main window with a camera\n");
        QCoreApplication::exit(2);
        return;
    }
    video::setCapturePinDialogRunner([](video::VideoCapturePinDialog &d) {
        d.FrameRate->setValue(FramesPerSecond);
        d.OkClick();
    });
    main->ShowCameraDialog(MainWindowLink::CameraDialog::CapturePin);
    video::setCapturePinDialogRunner(nullptr);
    main->Camera()->close();
    main->Camera()->open();
    QTimer::singleShot(SettleMs, [] {
        g_run.cpu0 = processSeconds();
        g_run.t0 = std::chrono::steady_clock::now();
        g_run.frames0 = MainWindow()->Camera()->framesDelivered();
        QTimer::singleShot(int(g_run.seconds * 1000), finish);
    });
}

void startUp() { QTimer::singleShot(StartMs, measure); }
Q_COREAPP_STARTUP_FUNCTION(startUp)

// The files that come with the station, and its empty databases.
bool prepareWorkFolder(const QString &folder)
{
    const QDir data(QStringLiteral(STATION_SOURCE_DIR "/data"));
    for (const QString &name : data.entryList(QDir::Files)) {
        if (name.endsWith(QLatin1String(".sql")) || name.endsWith(QLatin1String(".md"))) continue;
        if (!QFile::copy(data.filePath(name), QDir(folder).filePath(name))) return false;
    }
    return stationtest::CreateStationDatabases(folder);
}

} // namespace

int main(int argc, char **argv)
{
    if (const char *s = std::getenv("STATION_BENCH_SECONDS")) g_run.seconds = std::atof(s);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("STATION_SOURCE_DIR")) qputenv("STATION_SOURCE_DIR", STATION_SOURCE_DIR);
    QTemporaryDir work;
    if (!work.isValid() || !prepareWorkFolder(work.path()) || !QDir::setCurrent(work.path())) {
        std::fprintf(stderr, "cannot prepare a work folder\n");
        return 2;
    }
    // Nobody is at the screen: boxes are written into the work folder and answered OK (or No).
    qputenv("STATION_DIALOG_LOG", QDir(work.path()).filePath(QStringLiteral("dialogs.txt")).toLocal8Bit());
    qunsetenv("STATION_DIALOG_ANSWERS");
    const int rc = RunVelmora(argc, argv);
    QDir::setCurrent(QDir::tempPath());
    if (rc != 0 || g_run.cores < 0) {
        std::fprintf(stderr, "the station ended before the measurement (exit code %d)\n", rc);
        return 2;
    }
    const bool met = g_run.cores <= CoreLimit;
    std::printf("station at %.0f fps on the picture-file camera: %.3f cores over %.1f s (%llu camera frames, %.2f ms of "
                "processor time a frame)   [<= %.2f cores] %s\n",
                FramesPerSecond, g_run.cores, g_run.wall, (unsigned long long)g_run.frames,
                g_run.frames ? g_run.cores * g_run.wall * 1000 / double(g_run.frames) : 0.0, CoreLimit, met ? "met" : "NOT MET");
    return met ? 0 : 1;
}
