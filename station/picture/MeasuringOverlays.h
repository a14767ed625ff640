#pragma once
// What the frame handler draws into the outgoing frame besides the measurement: the digital
// view, the capture-region tint, the per-row profile, the angle and circle templates, the
// cross-hair or the edge lines, the tangent lines, the point crosses and the eccentric
// mode's outer-column line; and the frame side of the profile capture for the DXF export.
// Runs on the frame handler's worker; everything it keeps belongs to that thread.
#include "picture/FrameHandler.h"

#include <array>
#include <vector>

// Pixel values drawn into the frame (red in the low byte).
inline constexpr uint32_t PixelMagenta = 0xFF00FF;
inline constexpr uint32_t PixelGreen = 0x00FF00;
inline constexpr uint32_t PixelRed = 0x0000FF;
inline constexpr uint32_t PixelYellow = 0x00FFFF;
inline constexpr uint32_t PixelWhite = 0xFFFFFF;

// Centre and radius of the circle through points 1..3 (frame pixels); false, with centre
// (0, 0) and radius 0, when the points lie on one line or two coincide.
bool CircleFromThreePoints(const std::array<int, 5> &x, const std::array<int, 5> &y, double &cx, double &cy, double &radius);

// The value panels' number form: 3 significant digits, 2 decimals, the locale's separator.
QString ValuePanelText(double value);

class MeasuringOverlays : public FrameDrawing {
public:
    void FrameStart(FrameContext &c) override;
    void RegionRow(FrameContext &c, int row) override;
    void ScanEnd(FrameContext &c) override;
    void AngleTemplate(FrameContext &c) override;
    void Circle(FrameContext &c) override;
    void CrossHair(FrameContext &c) override;
    void EdgeLines(FrameContext &c) override;
    void TangentLines(FrameContext &c) override;
    void PointCrosses(FrameContext &c) override;
    void OuterColumnLine(FrameContext &c) override;
    void FrameEnd(FrameContext &c) override;

    // Per-row profile: first dark column of each row (-1 none) and its state
    // (-1 reset, -2 capturing, 0 complete).
    const std::vector<int> &RowProfile() const { return rowProfile_; }
    int RowProfileState() const { return rowProfileState_; }
    bool ProfileCaptureActive() const { return captureActive_; }

private:
    // A tangent line of this frame as the region rows it covers: the first and the last column
    // of each row (none when first > last). Drawn in the scan while a row is at hand, unless a
    // row's columns are not one run; then after the scan as a whole.
    struct TangentRows {
        bool inScan = false;                // this frame
        bool planned = false, oneRun = false;
        std::array<int, 11> plannedFor{};   // points, spread and region the rows were planned for
        std::vector<int> first, last;
    };
    void planTangent(const FrameContext &c, TangentRows &t, int a, int b, int spread);
    void drawTangentRow(FrameContext &c, const TangentRows &t, int row);
    std::array<TangentRows, 2> tangents_;
    // What the steps between the scan and the tangent lines drew: whole columns and rows, and
    // whether a template was drawn.
    std::vector<int> linesColumns_, linesRows_;
    bool templateDrawn_ = false;

    std::vector<int> rowProfile_;
    int rowProfileState_ = -1;

    // Profile capture of the current frame.
    bool captureActive_ = false;
    int rowCounter_ = 0, columnCounter_ = 0, point_ = 1, pointState_ = 0;
    CapturedProfile captured_;
};

// The zoom: the 81 x 81 block around the picture centre copied into the top-left corner
// of the outgoing frame; pixels outside the frame are neither read nor written.
void CopyZoomBlock(const video::Frame &in, video::Frame &out);
// Left edge of the zoom view for the orientation.
inline int ZoomViewLeft(bool rightSide) { return rightSide ? 37 : 313; }
