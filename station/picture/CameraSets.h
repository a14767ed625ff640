#pragma once
// The camera's two picture sets (CaptureSettings, ViewSettings) as the camera windows and
// the video chain put them on the camera, and the lamp outputs of the back-light view.
#include "video/Sources.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

using CameraSet = std::array<int, 9>;

// The nine values of a set, in the order of the camera settings file.
enum CameraRow {
    RowBrightness, RowContrast, RowHue, RowSaturation, RowSharpness, RowGamma, RowWhiteBalance, RowBacklight,
    RowExposure, CameraRowCount
};

struct CameraRowRange {
    int minimum, maximum;
};
// The range of each row's scroll bar in the camera settings window (both columns).
inline constexpr std::array<CameraRowRange, CameraRowCount> CameraRowRanges{{
    {0, 255}, {0, 127}, {-15, 15}, {0, 127}, {0, 15}, {1, 10}, {2800, 6500}, {0, 1}, {-10, 0},
}};

// What of a set goes to the camera besides brightness .. white balance.
struct CameraSetParts {
    bool backlight = true;                 // on exactly when the set's value is 1
    enum Exposure { NoExposure, ManualExposure, AutomaticExposure } exposure = NoExposure;
    std::optional<int> roll;               // the roll, manual
};

namespace CameraSets {

// Brightness, contrast, hue, saturation, sharpness, gamma and white balance of `set`, and
// the parts asked for, in one change of the camera.
void Apply(video::Capture &camera, const CameraSet &set, const CameraSetParts &parts);
// One row's value on the camera: backlight compensation on exactly for 1, the exposure manual.
void SetRow(video::Capture &camera, int row, int value);

// Back-light outputs: lamp off ("PW10"), second output on at ExposureText ("PW2" ...).
void SendBackLightOutputs();
// Measuring outputs: second output off ("PW20"), lamp on at LedLevel ("PW1" ...).
void SendLampOutputs();

} // namespace CameraSets
