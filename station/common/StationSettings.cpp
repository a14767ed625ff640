/*
 * Converts between the settings window's control contents and the values in Variabili, and works
 * out the reticle calibration. Saving runs in a fixed order: CheckNumbers, then TakeIntoMemory,
 * then FileValues, which builds on what was just stored. Calibrate works only on the samples
 * passed to it and leaves storing the result to its caller.
 */
#include "common/StationSettings.h"

#include "common/Variabili.h"
#include "forms/NumberText.h"
#include "video/Frame.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace StationSettings {

QString WidthTen(double value, int decimals)
{
    // 1.5 with three decimals becomes "1.500" behind five blanks. Longer text is not cut, so the
    // width is a minimum.
    return forms::FormatFixed(value, 18, decimals).rightJustified(10, QLatin1Char(' '));
}

QString WidthTen(int value) { return QString::number(value).rightJustified(10, QLatin1Char(' ')); }

SettingsFields FieldsFromVariabili()
{
    const TVariabili &v = Variabili;
    SettingsFields f;
    f.VKD = WidthTen(v.AxisScaleD, 3);
    f.VkL = WidthTen(v.AxisScaleL, 3);
    f.VL = v.LanguageLetter;
    // The comparison is exact: any factor other than 1, even 0, shows as inches.
    f.MMInc = v.UnitFactor == 1 ? 0 : 1;
    f.RadioRisRet = v.ReticleResolution;
    f.Valt = WidthTen(v.LabelHeight, 3);
    f.VLE = WidthTen(v.LabelWidth, 3);
    f.VEO = WidthTen(v.LabelsAcross);
    f.VEV = WidthTen(v.LabelsDown);
    f.EditReticoloD = WidthTen(v.MmPerPixelD, 8);
    f.EditReticoloL = WidthTen(v.MmPerPixelL, 8);
    f.EditCattura = v.CaptureDeviceName;
    f.Mirror = v.MirrorImage;
    f.MonitorP = v.UsePrimaryMonitor;
    f.SchermoI = v.FullToolHandling;
    // A port index outside 0 to 4 has no matching choice and is shown as no selection.
    f.SelIO = v.ComPortIndex >= 0 && v.ComPortIndex <= 4 ? v.ComPortIndex : -1;
    // Memory counts the rates from 1, the control from 0: index 2 selects item 1, and index 0
    // gives -1, no selection. FileValues adds the 1 back.
    f.BaudRate = v.BaudIndex - 1;
    f.EditHWQV = v.HwDeviceDescription;
    f.Led = v.LedLevel;
    f.Texp = v.ExposureText;
    return f;
}

QString NotANumberText(const QString &text)
{
    return forms::NotAFloatText(text);
}

// Stops at the first bad edit, so the order of the table decides which one is reported when
// several are wrong.
std::optional<FieldError> CheckNumbers(const SettingsFields &f)
{
    const std::pair<const char *, const QString *> edits[] = {
        {"VKD", &f.VKD},  {"VkL", &f.VkL}, {"EditReticoloD", &f.EditReticoloD}, {"EditReticoloL", &f.EditReticoloL},
        {"Valt", &f.Valt}, {"VLE", &f.VLE}, {"VEO", &f.VEO},                     {"VEV", &f.VEV}};
    for (const auto &[name, text] : edits) {
        double ignored = 0;
        if (!forms::TryParseNumber(*text, ignored)) return FieldError{QString::fromLatin1(name), NotANumberText(*text)};
    }
    return std::nullopt;
}

namespace {

double oneWhenZero(double v) { return v == 0 ? 1.0 : v; }
int oneWhenZero(int v) { return v == 0 ? 1 : v; }

} // namespace

void TakeIntoMemory(const SettingsFields &f)
{
    TVariabili &v = Variabili;
    v.AxisScaleD = oneWhenZero(forms::ParseNumber(f.VKD));
    v.AxisScaleL = oneWhenZero(forms::ParseNumber(f.VkL));
    // The pixel sizes may stay zero, unlike the scales and label values, where zero becomes 1.
    v.MmPerPixelD = forms::ParseNumber(f.EditReticoloD);
    v.MmPerPixelL = forms::ParseNumber(f.EditReticoloL);
    v.LanguageLetter = f.VL.left(1);
    v.UnitFactor = f.MMInc == 0 ? 1.0 : InchFactor;
    v.LabelHeight = oneWhenZero(forms::ParseNumber(f.Valt));
    v.LabelWidth = oneWhenZero(forms::ParseNumber(f.VLE));
    v.LabelsAcross = oneWhenZero(forms::ParseInteger(f.VEO));
    v.LabelsDown = oneWhenZero(forms::ParseInteger(f.VEV));
    v.MirrorImage = f.Mirror;
    v.UsePrimaryMonitor = f.MonitorP;
    v.FullToolHandling = f.SchermoI;
    v.HwDeviceDescription = f.EditHWQV;
}

TaraQvValues FileValues(const SettingsFields &f)
{
    // Starts from memory, so TakeIntoMemory must have run before; otherwise the old scales and
    // label sizes would be written. The fields set below come from the controls because memory
    // keeps its start-up values for most of them.
    TaraQvValues t = SettingFiles::CurrentTaraQv();
    // With no port selected the index in memory is written again, so -1 does not reach the file.
    t.PortChoice = f.SelIO >= 0 ? f.SelIO : Variabili.ComPortIndex;
    t.BaudChoice = f.BaudRate + 1;
    t.CaptureDeviceName = f.EditCattura;
    t.MirrorImage = f.Mirror;
    t.ReticleResolution = f.RadioRisRet;
    return t;
}

QString LampCommand(const QString &level) { return QStringLiteral("PW1") + level + QLatin1Char('\r'); }

CalibrationResult Calibrate(CalibrationSamples s)
{
    CalibrationResult r;
    // Only the positions are swapped, not the columns or rows. That is enough because the pixel
    // distance below is taken without its sign.
    if (s.D1 < s.D2) std::swap(s.D1, s.D2);
    if (s.L1 < s.L2) std::swap(s.L1, s.L2);
    const int columns[] = {s.Column1, s.Column2}, rows[] = {s.Row1, s.Row2};
    for (int i = 0; i < 2; ++i) {
        if (columns[i] < 0 || columns[i] >= video::FrameWidth) {
            r.outcome = CalibrationResult::NoEdge;
            // Columns are samples 1 and 2, rows 3 and 4. Columns are checked first, so a bad
            // column hides a bad row.
            r.sample = 1 + i;
            return r;
        }
    }
    for (int i = 0; i < 2; ++i) {
        if (rows[i] < 0 || rows[i] >= video::FrameHeight) {
            r.outcome = CalibrationResult::NoEdge;
            r.sample = 3 + i;
            return r;
        }
    }
    // Equal pixels would mean dividing by zero. The result still holds its starting outcome,
    // SamePixels.
    if (s.Column2 == s.Column1 || s.Row2 == s.Row1) return r;
    r.outcome = CalibrationResult::Computed;
    // Positions 10 and 12 at columns 300 and 500 give (12 - 10) / 200 = 0.01 mm per pixel.
    r.MmPerPixelD = (s.D1 - s.D2) / std::abs(s.Column2 - s.Column1);
    r.MmPerPixelL = (s.L1 - s.L2) / std::abs(s.Row2 - s.Row1);
    return r;
}

QString CalibrationText(double value) { return forms::GeneralNumberText(value, QLatin1Char('.'), 10); }

QString NoEdgeText(int sample)
{
    return QStringLiteral("Taratura del reticolo: nessuno spigolo nell'immagine al campione %1; i valori restano "
                          "invariati.")
        .arg(sample);
}

} // namespace StationSettings
