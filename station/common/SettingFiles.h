#pragma once
// The station's setting files in WorkDir: TaraQv.TXT, Rtc.TXT, TimeLuce.TXT, Orienta.TXT,
// the language files, the camera settings file and EseguiQv.TXT. A file that cannot be read
// leaves the defaults in place, without a message.
#include <QString>
#include <array>

// Lines 1 to 21 of TaraQv.TXT as the settings window writes them.
struct TaraQvValues {
    double AxisScaleD = 0, AxisScaleL = 0;
    QString LanguageLetter;
    double UnitFactor = 0;
    double LabelHeight = 0, LabelWidth = 0;
    int LabelsAcross = 0, LabelsDown = 0;
    int PortChoice = 0;        // line 9
    int BaudChoice = 0;        // line 10 (the chosen item + 1)
    double MmPerPixelD = 0, MmPerPixelL = 0;
    QString CaptureDeviceName;
    bool MirrorImage = false;
    QString LedLevel, ExposureText;
    int ReticleResolution = 0;
    bool UsePrimaryMonitor = false, FullToolHandling = false;
    QString SettingsLine20, HwDeviceDescription;
};

namespace SettingFiles {

inline const QString TaraQv = QStringLiteral("TaraQv.TXT");
inline const QString Rtc = QStringLiteral("Rtc.TXT");
inline const QString TimeLuce = QStringLiteral("TimeLuce.TXT");
inline const QString Orienta = QStringLiteral("Orienta.TXT");
inline const QString EseguiQv = QStringLiteral("EseguiQv.TXT");

QString PathInWorkDir(const QString &name);   // WorkDir joined with a file name

// Reads TaraQv.TXT's 22 lines into Variabili; false when the file could not be opened.
bool ReadTaraQv();
// The values Variabili holds now, as the settings window would write them.
TaraQvValues CurrentTaraQv();
// Creates TaraQv.TXT anew with lines 1 to 21; false with the system's error text.
bool WriteTaraQv(const TaraQvValues &v, QString *error = nullptr);
QStringList TaraQvLines(const TaraQvValues &v);

void ReadRtc();        // Variabili.PollInterval, 150 when missing
void ReadTimeLuce();   // Variabili.LampOffDelay, 1800000 when missing
// Variabili.Orientation from Orienta.TXT; false when the file is missing (Orientation then 1).
bool ReadOrienta();
bool WriteOrienta(QString *error = nullptr);

QString MessageFileName();   // LanguageLetter + "Testo.TXT"
QString HintFileName();      // LanguageLetter + "TestoH.TXT"
void ReadLanguageFiles();

// The camera settings file's name for a device name: the name + ".TXT", each "/" and "\\" of
// it replaced by "_" (so "/dev/video0" gives "_dev_video0.TXT").
QString CameraSettingsFileName(const QString &deviceName);
// That file of CaptureDeviceName in WorkDir; empty for a name that is no file name there.
QString CameraSettingsPath();
void ReadCameraSettings();
bool WriteCameraSettings(QString *error = nullptr);   // the values Variabili holds
// The file with these values: the two headers, the sets and the roll, one a line; false
// with the file's name and the system's reason.
bool WriteCameraSettings(const std::array<int, 9> &capture, const std::array<int, 9> &view, int roll,
                         QString *error = nullptr);

// Line 1 of EseguiQv.TXT; empty when missing.
QString ReadEseguiQv();

} // namespace SettingFiles
