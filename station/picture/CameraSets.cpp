/*
 * Puts stored picture values on the camera and switches the two light outputs through the
 * controller link. Both camera paths copy the current adjustments, change their own rows and write
 * the record back in one call, so values not asked for stay as they were.
 */
#include "picture/CameraSets.h"

#include "common/Variabili.h"
#include "link/ControllerLink.h"

namespace CameraSets {

namespace {

// Works on the caller's copy only; a row outside the enum changes nothing.
void setRowValue(video::PictureAdjustments &a, int row, int value)
{
    switch (row) {
    case RowBrightness: a.brightness = value; break;
    case RowContrast: a.contrast = value; break;
    case RowHue: a.hue = value; break;
    case RowSaturation: a.saturation = value; break;
    case RowSharpness: a.sharpness = value; break;
    case RowGamma: a.gamma = value; break;
    case RowWhiteBalance: a.whiteBalance = value; break;
    case RowBacklight: a.backlightCompensation = value == 1; break;
    case RowExposure:
        a.exposure = value;
        a.exposureSet = true;
        a.exposureAuto = false;
        break;
    default: break;
    }
}

void send(const QString &command)
{
    QString reply;
    SendMachineCommand(command, reply);
}

} // namespace

void Apply(video::Capture &camera, const CameraSet &set, const CameraSetParts &parts)
{
    video::PictureAdjustments a = camera.adjustments();
    for (int row = RowBrightness; row <= RowWhiteBalance; ++row) setRowValue(a, row, set[row]);
    if (parts.backlight) setRowValue(a, RowBacklight, set[RowBacklight]);
    if (parts.exposure != CameraSetParts::NoExposure) {
        setRowValue(a, RowExposure, set[RowExposure]);
        // Has to follow setRowValue, which has just switched the exposure to manual.
        a.exposureAuto = parts.exposure == CameraSetParts::AutomaticExposure;
    }
    if (parts.roll) a.roll = *parts.roll;
    camera.setAdjustments(a);
}

void SetRow(video::Capture &camera, int row, int value)
{
    video::PictureAdjustments a = camera.adjustments();
    setRowValue(a, row, value);
    camera.setAdjustments(a);
}

void SendBackLightOutputs()
{
    // The first output goes off before the second comes on. An ExposureText of "5" makes the next
    // command "PW25".
    send(QStringLiteral("PW10\r"));
    send(QStringLiteral("PW2") + Variabili.ExposureText + QLatin1Char('\r'));
}

void SendLampOutputs()
{
    send(QStringLiteral("PW20\r"));
    send(QStringLiteral("PW1") + Variabili.LedLevel + QLatin1Char('\r'));
}

} // namespace CameraSets
