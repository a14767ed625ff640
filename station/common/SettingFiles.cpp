/*
 * Moves settings between text files in WorkDir and the program-wide Variabili. A value is known
 * only by its line position, so a reader and its writer must keep the same order. WorkDir has to
 * be set before the files are read or written, and ReadTaraQv belongs first, because the language
 * letter and camera device name it loads decide which files ReadLanguageFiles and the camera
 * functions open. The writers pass back the file helper's result and error text.
 */
#include "common/SettingFiles.h"

#include "common/Variabili.h"
#include "forms/NumberText.h"
#include "forms/TextFile.h"

#include <QDir>

using forms::lineAt;
using forms::ParseInteger;
using forms::ParseNumber;

namespace SettingFiles {

namespace {

// The match is exact: "True", or "TRUE" followed by a blank, counts as false, and so does an empty
// line.
bool isTrue(const QString &line) { return line == QLatin1String("TRUE"); }
QString boolText(bool b) { return b ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }
QString floatText(double v) { return forms::FloatDefaultText(v); }
// Keeps a zero scale or label size out of the written file: 0 becomes 1, any other value, negative
// ones included, passes unchanged.
double nonZero(double v) { return v == 0 ? 1.0 : v; }

// An integer read directly: an empty or missing line is 0, a line that is not an integer
// leaves the value as it was.
void readDirectInteger(const QString &line, int &value)
{
    int v = 0;
    // Blanks alone count as empty, so "   " gives 0, while "12x" leaves the caller's value
    // standing. A caller that wants 0 for such text must set it beforehand.
    if (line.trimmed().isEmpty()) value = 0;
    else if (forms::TryStrictInteger(line, v)) value = v;
}

} // namespace

QString PathInWorkDir(const QString &name) { return QDir(Variabili.WorkDir).filePath(name); }

bool ReadTaraQv()
{
    auto lines = forms::readTextLines(PathInWorkDir(TaraQv));
    // Leaves before the first assignment, so an unreadable file changes nothing in Variabili.
    if (!lines) return false;
    const QStringList &l = *lines;
    TVariabili &v = Variabili;
    v.AxisScaleD = ParseNumber(lineAt(l, 0));
    v.AxisScaleL = ParseNumber(lineAt(l, 1));
    const QString lang = lineAt(l, 2);
    v.LanguageLetter = lang.isEmpty() ? QString() : lang.left(1);
    v.UnitFactor = ParseNumber(lineAt(l, 3));
    v.LabelHeight = ParseNumber(lineAt(l, 4));
    v.LabelWidth = ParseNumber(lineAt(l, 5));
    v.LabelsAcross = ParseInteger(lineAt(l, 6));
    v.LabelsDown = ParseInteger(lineAt(l, 7));
    v.ComPortIndex = ParseInteger(lineAt(l, 8));
    v.BaudIndex = ParseInteger(lineAt(l, 9));
    v.MmPerPixelD = ParseNumber(lineAt(l, 10));
    v.MmPerPixelL = ParseNumber(lineAt(l, 11));
    v.CaptureDeviceName = lineAt(l, 12);
    v.MirrorImage = isTrue(lineAt(l, 13));
    v.LedLevel = lineAt(l, 14);
    v.ExposureText = lineAt(l, 15);
    // Text that is no integer keeps the resolution already in memory, which is 1 at program start;
    // an empty line sets it to 0.
    readDirectInteger(lineAt(l, 16), v.ReticleResolution);
    v.UsePrimaryMonitor = isTrue(lineAt(l, 17));
    v.FullToolHandling = isTrue(lineAt(l, 18));
    v.SettingsLine20 = lineAt(l, 19);
    v.HwDeviceDescription.clear();
    v.HwDeviceDescription = lineAt(l, 20);
    v.NewProtocol = isTrue(lineAt(l, 21));
    return true;
}

// Gives a complete record of the values in memory, so a caller can change single fields and still
// write the whole file without losing the others.
TaraQvValues CurrentTaraQv()
{
    const TVariabili &v = Variabili;
    TaraQvValues t;
    t.AxisScaleD = v.AxisScaleD;
    t.AxisScaleL = v.AxisScaleL;
    t.LanguageLetter = v.LanguageLetter;
    t.UnitFactor = v.UnitFactor;
    t.LabelHeight = v.LabelHeight;
    t.LabelWidth = v.LabelWidth;
    t.LabelsAcross = v.LabelsAcross;
    t.LabelsDown = v.LabelsDown;
    t.PortChoice = v.ComPortIndex;
    t.BaudChoice = v.BaudIndex;
    t.MmPerPixelD = v.MmPerPixelD;
    t.MmPerPixelL = v.MmPerPixelL;
    t.CaptureDeviceName = v.CaptureDeviceName;
    t.MirrorImage = v.MirrorImage;
    t.LedLevel = v.LedLevel;
    t.ExposureText = v.ExposureText;
    t.ReticleResolution = v.ReticleResolution;
    t.UsePrimaryMonitor = v.UsePrimaryMonitor;
    t.FullToolHandling = v.FullToolHandling;
    t.SettingsLine20 = v.SettingsLine20;
    t.HwDeviceDescription = v.HwDeviceDescription;
    return t;
}

QStringList TaraQvLines(const TaraQvValues &v)
{
    // The order here must match the indexes in ReadTaraQv. LabelsAcross, for example, is the
    // seventh entry and is read back at index 6; an entry inserted in the middle would shift all
    // that follow. The unit factor and the two pixel sizes are written as they are, even when
    // zero.
    QStringList l;
    l << floatText(nonZero(v.AxisScaleD)) << floatText(nonZero(v.AxisScaleL)) << v.LanguageLetter.left(1)
      << floatText(v.UnitFactor) << floatText(nonZero(v.LabelHeight)) << floatText(nonZero(v.LabelWidth))
      << QString::number(v.LabelsAcross == 0 ? 1 : v.LabelsAcross)
      << QString::number(v.LabelsDown == 0 ? 1 : v.LabelsDown) << QString::number(v.PortChoice)
      << QString::number(v.BaudChoice) << floatText(v.MmPerPixelD) << floatText(v.MmPerPixelL)
      << v.CaptureDeviceName << boolText(v.MirrorImage) << v.LedLevel << v.ExposureText
      << QString::number(v.ReticleResolution) << boolText(v.UsePrimaryMonitor) << boolText(v.FullToolHandling)
      << v.SettingsLine20 << v.HwDeviceDescription;
    return l;
}

// Writes only what it is given and leaves Variabili alone, so a changed port or baud choice
// reaches memory when ReadTaraQv next runs.
bool WriteTaraQv(const TaraQvValues &v, QString *error)
{
    return forms::writeTextLines(PathInWorkDir(TaraQv), TaraQvLines(v), error);
}

void ReadRtc()
{
    // The default of 150 stands in only for an unreadable file; a file that opens supplies the
    // value from its first line, whatever number that gives.
    if (auto l = forms::readTextLines(PathInWorkDir(Rtc))) Variabili.PollInterval = ParseInteger(lineAt(*l, 0));
    else Variabili.PollInterval = 150;
}

void ReadTimeLuce()
{
    if (auto l = forms::readTextLines(PathInWorkDir(TimeLuce))) Variabili.LampOffDelay = ParseInteger(lineAt(*l, 0));
    else Variabili.LampOffDelay = 1800000;
}

bool ReadOrienta()
{
    auto l = forms::readTextLines(PathInWorkDir(Orienta));
    if (!l) {
        // Sets a usable orientation before reporting failure, so a caller may ignore the result.
        Variabili.Orientation = 1;
        return false;
    }
    Variabili.Orientation = ParseInteger(lineAt(*l, 0));
    return true;
}

bool WriteOrienta(QString *error)
{
    return forms::writeTextLines(PathInWorkDir(Orienta), {QString::number(Variabili.Orientation)}, error);
}

// The letter goes straight in front of the fixed name: "I" gives "ITesto.TXT", and an empty letter
// gives "Testo.TXT".
QString MessageFileName() { return Variabili.LanguageLetter + QStringLiteral("Testo.TXT"); }
QString HintFileName() { return Variabili.LanguageLetter + QStringLiteral("TestoH.TXT"); }

void ReadLanguageFiles()
{
    TVariabili &v = Variabili;
    for (int i = 0; i < 132; ++i) v.MessageTexts[i].clear();
    for (int i = 0; i < 71; ++i) v.HintTexts[i].clear();
    const QString msgPath = forms::fileInFolder(v.WorkDir, MessageFileName());
    // An empty path is treated like an unreadable file. Either way the hint file below is still
    // tried, so one table can load without the other.
    if (auto l = msgPath.isEmpty() ? std::nullopt : forms::readTextLines(msgPath)) {
        // Lines past the table's end are not read.
        for (int i = 0; i < l->size() && i < MessageTextCount; ++i) v.MessageTexts[i] = (*l)[i];
    }
    const QString hintPath = forms::fileInFolder(v.WorkDir, HintFileName());
    if (auto l = hintPath.isEmpty() ? std::nullopt : forms::readTextLines(hintPath)) {
        for (int i = 0; i < l->size() && i < 80; ++i) v.HintTexts[i] = (*l)[i];
    }
}

QString CameraSettingsFileName(const QString &deviceName)
{
    // The separators are replaced after the extension is added, which is harmless because ".TXT"
    // holds none. Without the replacement a device path would point into another folder.
    QString name = deviceName + QStringLiteral(".TXT");
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return name;
}

QString CameraSettingsPath() { return forms::fileInFolder(Variabili.WorkDir, CameraSettingsFileName(Variabili.CaptureDeviceName)); }

void ReadCameraSettings()
{
    TVariabili &v = Variabili;
    const QString path = CameraSettingsPath();
    auto l = path.isEmpty() ? std::nullopt : forms::readTextLines(path);
    // Without a file the camera values in memory stay as they were; they are not reset to zero.
    if (!l) return;
    for (int i = 0; i < 9; ++i) {
        // Cleared first because readDirectInteger keeps the old value for text that is no integer;
        // this way such a line ends as 0.
        v.CaptureSettings[i] = 0;
        // Indexes 0 and 10 are the heading lines, which are skipped without checking their text.
        // The capture set is at 1 to 9, the view set at 11 to 19 and the roll at 20, so for i = 8
        // the two reads take indexes 9 and 19.
        readDirectInteger(lineAt(*l, 1 + i), v.CaptureSettings[i]);
        v.ViewSettings[i] = 0;
        readDirectInteger(lineAt(*l, 11 + i), v.ViewSettings[i]);
    }
    v.CameraRoll = 0;
    readDirectInteger(lineAt(*l, 20), v.CameraRoll);
}

bool WriteCameraSettings(QString *error)
{
    const TVariabili &v = Variabili;
    return WriteCameraSettings(v.CaptureSettings, v.ViewSettings, v.CameraRoll, error);
}

bool WriteCameraSettings(const std::array<int, 9> &capture, const std::array<int, 9> &view, int roll, QString *error)
{
    const QString path = CameraSettingsPath();
    // The file helper is not reached here, so the error text has to be made on the spot.
    if (path.isEmpty()) {
        if (error) *error = CameraSettingsFileName(Variabili.CaptureDeviceName) + QStringLiteral(": not a file name");
        return false;
    }
    QStringList l;
    // Both headings must be written, since ReadCameraSettings finds the values by counting lines.
    l << QStringLiteral("parametri taratura telecamera");
    for (int x : capture) l << QString::number(x);
    l << QStringLiteral("parametri visualizza analogico");
    for (int x : view) l << QString::number(x);
    l << QString::number(roll);
    return forms::writeTextLines(path, l, error);
}

QString ReadEseguiQv()
{
    auto l = forms::readTextLines(PathInWorkDir(EseguiQv));
    // An empty result can mean a missing file or an empty first line; the caller cannot tell them
    // apart.
    return l ? lineAt(*l, 0) : QString();
}

} // namespace SettingFiles
