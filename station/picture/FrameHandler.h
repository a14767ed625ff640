#pragma once
// The per-frame measuring step of the main window's video chain: edge finding for the six
// orientations, the eccentric outer column and height, the focus cycle, the deviation gauges
// and the segment gauge colours. It runs on the frame filter's worker; it never touches a
// control. The operator's side reaches it as a copy of FrameModes taken under
// FrameModesLock; what a frame changes outside its own pixels goes back as FrameResults.
#include "common/Variabili.h"
#include "video/Frame.h"

#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

// Colours of the instruments (ARGB).
inline constexpr uint32_t GaugeGreen = 0xFF00FF00;
inline constexpr uint32_t GaugeRed = 0xFFFF0000;
inline constexpr uint32_t GaugeGrey = 0xFF808080;
inline constexpr uint32_t GaugeLightGreen = 0xFF90EE90;
inline const QString DeviationCaption = QStringLiteral("|| 0.01 mm");

// Start values when no edge was found.
inline constexpr int NoEdgeRight = 9999;

// The operator's settings and one-shot requests, as the frame handler needs them. The main
// thread changes a field under FrameModesLock together with its control.
struct FrameModes {
    int Orientation = 1;              // the orientation button down, 1..6
    bool CmdFissaDown = false;        // fixed cross-hair
    bool CmdEccentricoDown = false;
    bool CmdCatturaDown = false;
    bool CmdDigitaleDown = false;
    bool CmdProfiloDown = false;
    bool CmdZoomDown = false;
    bool DistancePictureMode = false; // VisDistanza visible with DistPreset chosen
    bool CapturePointSet = false;
    int CapturePointX = 0, CapturePointY = 0;
    bool RadiusMode = false;
    double MmPerPixelD = 0, MmPerPixelL = 0;
    bool AngleTemplateOn = false;
    double AngleTemplateDeg = 30;
    bool CircleTemplateOn = false;
    double CircleTemplateRadiusPx = 0;
    int TangentClickState = 0, CircleClickState = 0;
    std::array<int, 5> PointPixelX{0, -1, -1, -1, -1};   // entries 1 to 4
    std::array<int, 5> PointPixelY{0, -1, -1, -1, -1};
    int DxfStepX = 3, DxfStepY = 3;
    // Grows whenever the main thread itself changes the value panels, the click states or the
    // template radius; results of frames taken before carry the older number.
    uint64_t PanelGeneration = 0;

    // One-shot requests, cleared in the shared record when the handler takes them.
    bool ProfileCaptureRequested = false;
    bool SnapshotRequested = false;
    QString SnapshotFileName;
    int SnapshotFilterIndex = 0;
    bool OuterColumnResetRequested = false;
    int OuterColumnResetValue = 0;
    bool RowProfileResetRequested = false;

    bool RightSide() const { return Orientation >= 1 && Orientation <= 3; }
    bool BottomOrientation() const { return Orientation == 2 || Orientation == 5; }
    bool CentreOrientation() const { return Orientation == 3 || Orientation == 6; }
    void ClearOneShots();
};

// The shared record and its lock. The main thread holds the lock only while it writes;
// the handler only while it copies and takes the requests.
class FrameModesRecord {
public:
    template <class Fn> void Change(Fn &&fn)
    {
        std::lock_guard g(FrameModesLock);
        fn(modes_);
    }
    FrameModes Copy() const;   // the requests stay
    FrameModes Take();         // a copy with the requests; they are cleared in the record

    mutable std::mutex FrameModesLock;

private:
    FrameModes modes_;
};

// A completed profile capture: entries 1..376 of ProfileColumns and ProfileRows (index 0 = entry 1).
struct CapturedProfile {
    std::array<int, ProfilePointCount> Columns{};
    std::array<int, ProfilePointCount> Rows{};
};

// The incoming frame of a snapshot request, with the save dialog's choices.
struct SnapshotPicture {
    QImage Picture;
    QString FileName;
    int FilterIndex = 0;
};

// A value panel under the picture, as a frame left it.
struct ValuePanelResult {
    std::optional<QString> Caption;
    std::optional<bool> Visible;
};

// What one handled frame changes outside its pixels. Optional items are those a frame sets
// only sometimes.
struct FrameResults {
    uint64_t Sequence = 0;   // frame order, from 1
    int EdgeColumn = NoEdgeRight, EdgeRow = NoEdgeRight, OuterColumn = 0;
    double EccentricHeight = 0;

    std::optional<double> DistanzaRValue;
    bool DistanzaRVisible = false;
    std::optional<uint32_t> DistanzaRHandColor;
    QString DistanzaRCaption = DeviationCaption;
    double DistanzaRMinimum = -25, DistanzaRMaximum = 25;

    std::optional<double> DistanzaLValue;
    bool DistanzaLVisible = false;
    std::optional<uint32_t> DistanzaLHandColor;

    std::optional<double> FuocoValue;   // with the limits below, every fifth frame
    double FuocoMinimum = 1, FuocoMaximum = 10;

    uint32_t QuotaXSegmentColor = GaugeGreen, QuotaXCentreColor = GaugeGreen;
    std::optional<uint32_t> QuotaYSegmentColor, QuotaYCentreColor;

    ValuePanelResult ValoreM1, ValoreM2, ValoreM3;
    std::optional<double> CircleTemplateRadiusPx;
    uint64_t PanelGeneration = 0;   // of the modes the frame was drawn with

    // One-shot items: each delivered once.
    std::optional<SnapshotPicture> Snapshot;
    std::optional<CapturedProfile> ProfileCapture;

    // This is the newer of two results that wait: what it did not set comes from the older.
    void MergeOlder(const FrameResults &older);
};

// One-shot items of one frame, in the order the main thread delivers them.
struct FrameItems {
    uint64_t Sequence = 0;
    std::optional<SnapshotPicture> Snapshot;
    std::optional<CapturedProfile> ProfileCapture;
};

// Carries results from the handler to the main thread without either waiting for the other's
// work: the lock is held only to move a record. Results that wait are merged, newest first;
// one-shot items queue in frame order.
class FrameResultsMailbox {
public:
    // True when nothing was waiting, so the main thread has to be told.
    bool Post(FrameResults results);
    struct Delivery {
        std::optional<FrameResults> Newest;
        std::vector<FrameItems> Items;
    };
    Delivery Take();
    bool Empty() const;

private:
    mutable std::mutex m_;
    std::optional<FrameResults> waiting_;
    std::vector<FrameItems> items_;
};

class FrameHandler;

// What a frame's drawing steps see. Region rows RowFirst..RowLast and columns
// ColFirst..ColLast are the search region limited to the frame; Empty when it has none.
struct FrameContext {
    const FrameModes &Modes;
    const video::Frame &In;
    video::Frame &Out;
    FrameResults &Results;
    int W = 0, H = 0, P = 10, Q = 10;
    int RowFirst = 0, RowLast = -1, ColFirst = 0, ColLast = -1;
    bool Empty = true;
    int EdgeColumn = 0, EdgeRow = 0;           // as found so far (final after the scan)
    int OuterColumn = 0;
    double LastDistanzaR = 0, LastDistanzaL = 0;   // the values the gauges had before this frame
};

// The measuring overlays and the captures hook in here; every step does nothing by default.
class FrameDrawing {
public:
    virtual ~FrameDrawing() = default;
    virtual void FrameStart(FrameContext &) {}           // after the requests were taken
    virtual void RegionRow(FrameContext &, int /*row*/) {}   // start of the row and its pixels, border included
    virtual void ScanEnd(FrameContext &) {}
    virtual void AngleTemplate(FrameContext &) {}
    virtual void Circle(FrameContext &) {}
    virtual void CrossHair(FrameContext &) {}            // CmdFissa down
    virtual void EdgeLines(FrameContext &) {}            // CmdFissa up
    virtual void TangentLines(FrameContext &) {}
    virtual void PointCrosses(FrameContext &) {}
    virtual void OuterColumnLine(FrameContext &) {}      // eccentric mode with an outer column
    virtual void FrameEnd(FrameContext &) {}             // before the results are posted
};

class FrameHandler {
public:
    explicit FrameHandler(FrameDrawing *drawing = nullptr) : drawing_(drawing) {}
    void SetDrawing(FrameDrawing *d) { drawing_ = d; }

    // One frame with the requests already taken: `in` is measured, `out` (a copy of it) drawn on.
    FrameResults Process(const video::Frame &in, video::Frame &out, const FrameModes &modes);
    // The whole step, taking the modes from the shared record first.
    FrameResults ProcessData(const video::Frame &in, video::Frame &out, FrameModesRecord &record)
    {
        return Process(in, out, record.Take());
    }

    // State kept between frames.
    int FocusSum() const { return focusSum_; }
    int FocusFrameCount() const { return focusFrameCount_; }
    int OuterColumn() const { return outerColumn_; }
    double LastDistanzaR() const { return lastR_; }
    double LastDistanzaL() const { return lastL_; }

    // Pixel classes on the station's pixel value (red in the low byte).
    static bool IsDark(uint32_t v) { return uint8_t((v & 0xFF) - 41) <= 118; }
    static bool IsTip(uint32_t v);
    static bool IsRightFocusEnd(uint32_t v);
    static bool IsLeftFocusEnd(uint32_t v);

private:
    FrameDrawing *drawing_ = nullptr;
    uint64_t frames_ = 0;
    int focusSum_ = 0, focusFrameCount_ = 0;
    int outerColumn_ = 0;
    double eccentricHeight_ = 0;
    double lastR_ = 0, lastL_ = 0;
};
