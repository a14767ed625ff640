#pragma once
// The logic of the station settings window without its widgets: the texts and choices its
// controls show for the program-wide values, what saving takes from them into memory and
// into TaraQv.TXT, the lamp command of a level and the reticle calibration's arithmetic.
#include "common/SettingFiles.h"

#include <QString>
#include <optional>

// What the settings window's controls hold, by control.
struct SettingsFields {
    QString VKD, VkL, VL;
    int MMInc = 0;              // 0 "Millimetri", 1 "Pollici"
    QString Valt, VLE, VEO, VEV;
    int SelIO = -1;             // 0 "DEMO", 1..4 "Com1".."Com4", -1 none
    int BaudRate = -1;          // 0 "4800", 1 "9600", 2 "19200", -1 none
    QString EditReticoloD, EditReticoloL, EditCattura;
    bool Mirror = false;
    QString Led, Texp;
    int RadioRisRet = -1;
    bool MonitorP = false, SchermoI = false;
    QString EditHWQV;
};

namespace StationSettings {

inline constexpr double InchFactor = 1 / 25.4;

// A number padded with leading blanks to 10 characters, point as separator.
QString WidthTen(double value, int decimals);
QString WidthTen(int value);

// The controls' contents for the values Variabili holds.
SettingsFields FieldsFromVariabili();

// A number edit that holds no number: which one and the error to show.
struct FieldError {
    QString control;   // "VKD", "VkL", "Valt", "VLE", "VEO", "VEV", "EditReticoloD", "EditReticoloL"
    QString text;
};
// The first number edit, in the order of taking, that holds no number; none when all do.
std::optional<FieldError> CheckNumbers(const SettingsFields &f);
QString NotANumberText(const QString &text);

// Saving: the values the window takes into Variabili (ComPortIndex, BaudIndex,
// CaptureDeviceName and ReticleResolution stay until the next start).
void TakeIntoMemory(const SettingsFields &f);
// Then the lines 1 to 21 to write, from the values just taken and the controls.
TaraQvValues FileValues(const SettingsFields &f);

// "PW1" + level + CR.
QString LampCommand(const QString &level);

// The four samples of a calibration, in the order of the prompts.
struct CalibrationSamples {
    int Column1 = 0, Column2 = 0, Row1 = 0, Row2 = 0;
    double D1 = 0, D2 = 0, L1 = 0, L2 = 0;
};
struct CalibrationResult {
    enum Outcome {
        Computed,          // both values new
        SamePixels,        // equal columns or equal rows: edits keep their text
        NoEdge             // a sample with no edge in the picture: edits keep their text
    } outcome = SamePixels;
    double MmPerPixelD = 0, MmPerPixelL = 0;
    int sample = 0;        // NoEdge: the prompt (1..4) whose sample had no edge
};
// Positions ordered so that D1 >= D2 and L1 >= L2, then the travel over the pixel distance.
// The distance counts whichever way the edge moved between the prompts.
CalibrationResult Calibrate(CalibrationSamples s);
// A calibration value in the edit: general form, 10 significant digits, point separator.
QString CalibrationText(double value);
// The notice for a sample with no edge in view.
QString NoEdgeText(int sample);

} // namespace StationSettings
