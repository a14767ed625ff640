#pragma once
// What the other windows take from the main window: its three tables, the tool blocks of the
// CNC transfer, the camera, the poll timer, its place on the screen, and the steps the
// settings and DXF windows start there. The main window is the one implementation.
class QString;
class QWidget;
namespace dataset { class Table; }
namespace forms { class LineList; class Timer; }
namespace video { class Capture; }

class MainWindowLink {
public:
    enum class CameraDialog { CapturePin, CaptureFilter };

    virtual QWidget *Window() = 0;                 // for the windows placed beside it
    virtual dataset::Table &ToolTable() = 0;       // TabLista
    virtual dataset::Table &MachineTable() = 0;    // TabMacchine
    virtual dataset::Table &StoreTable() = 0;      // TabCosti
    virtual forms::LineList &ToolBlocks() = 0;     // TempLista: six lines a tool of the assembly
    virtual video::Capture *Camera() = 0;          // nullptr without the video chain
    virtual forms::Timer *PollTimer() = 0;         // the axis poll

    // Settings window
    virtual void SendPausingPoll(const QString &command) = 0;
    virtual void PrepareReticleCalibration() = 0;
    virtual void ApplySavedSettings() = 0;
    virtual void ShowCameraDialog(CameraDialog kind) = 0;
    // DXF options window: the next frame is sampled for the outline with these steps.
    virtual void StartProfileCapture(int stepX, int stepY, bool realUnits) = 0;

protected:
    ~MainWindowLink() = default;
};

// The main window while it exists, else nullptr.
MainWindowLink *MainWindow();
