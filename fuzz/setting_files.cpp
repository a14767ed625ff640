// The setting and language files of both programs, each from its own part of the input (parts
// end at "\0\0"): TaraQv.TXT, Rtc.TXT, TimeLuce.TXT, Orienta.TXT, the message and hint files
// of the language letter read, the camera settings file of the device name read, EseguiQv.TXT,
// and Rifolio's Impostazioni.TXT, DriverBalluff.TXT and QuoteRL.TXT. Settings written back
// and read again are written the same way a second time.
#include "FuzzSupport.h"

#include "common/SettingFiles.h"
#include "common/Variabili.h"
#include "forms/TextFile.h"
#include "TagFields.h"

#include <QDir>
#include <QFile>
#include <cstdlib>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeInWorkDir(const QString &name, const QByteArray &bytes)
{
    const QString path = forms::fileInFolder(Variabili.WorkDir, name);
    if (!path.isEmpty()) fuzz::WriteFile(path, bytes);
}

void stationFiles(fuzz::Reader &in)
{
    ResetVariabili();
    const QString work = fuzz::ScratchPath(QStringLiteral("station"));
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    Variabili.WorkDir = work;

    fuzz::WriteFile(SettingFiles::PathInWorkDir(SettingFiles::TaraQv), in.part());
    fuzz::WriteFile(SettingFiles::PathInWorkDir(SettingFiles::Rtc), in.part());
    fuzz::WriteFile(SettingFiles::PathInWorkDir(SettingFiles::TimeLuce), in.part());
    fuzz::WriteFile(SettingFiles::PathInWorkDir(SettingFiles::Orienta), in.part());
    fuzz::WriteFile(SettingFiles::PathInWorkDir(SettingFiles::EseguiQv), in.part());
    const QByteArray messages = in.part(), hints = in.part(), camera = in.part();

    SettingFiles::ReadTaraQv();
    // The files named after what TaraQv.TXT holds.
    writeInWorkDir(SettingFiles::MessageFileName(), messages);
    writeInWorkDir(SettingFiles::HintFileName(), hints);
    const QString cameraPath = SettingFiles::CameraSettingsPath();
    if (!cameraPath.isEmpty() && QFileInfo(cameraPath).absolutePath() != QDir(work).absolutePath()) std::abort();
    if (!cameraPath.isEmpty()) fuzz::WriteFile(cameraPath, camera);

    SettingFiles::ReadRtc();
    SettingFiles::ReadTimeLuce();
    SettingFiles::ReadLanguageFiles();
    SettingFiles::ReadOrienta();
    SettingFiles::ReadCameraSettings();
    SettingFiles::ReadEseguiQv();

    // Written, read and written again: the same file both times.
    const QString tara = SettingFiles::PathInWorkDir(SettingFiles::TaraQv);
    if (!SettingFiles::WriteTaraQv(SettingFiles::CurrentTaraQv())) return;
    const QByteArray first = readAll(tara);
    SettingFiles::ReadTaraQv();
    SettingFiles::WriteTaraQv(SettingFiles::CurrentTaraQv());
    if (readAll(tara) != first) std::abort();
    SettingFiles::WriteOrienta();
    if (!cameraPath.isEmpty()) SettingFiles::WriteCameraSettings();
}

void tagProgramFiles(fuzz::Reader &in)
{
    const QString work = fuzz::ScratchPath(QStringLiteral("tooltag"));
    QDir().mkpath(work);
    const QDir dir(work);
    fuzz::WriteFile(dir.filePath(tooltag::ImpostazioniFile), in.part());
    fuzz::WriteFile(dir.filePath(tooltag::DriverBalluffFile), in.part());
    fuzz::WriteFile(dir.filePath(tooltag::QuoteFile), in.part());

    if (const auto lines = forms::readTextLines(dir.filePath(tooltag::ImpostazioniFile))) {
        const tooltag::SettingLines s = tooltag::SettingsFromLines(*lines);
        tooltag::CorrectorFromSettings(s);
        if (tooltag::SettingsFromLines(tooltag::SettingsToLines(s)) != s) std::abort();
    }
    if (const auto driver = forms::readTextLines(dir.filePath(tooltag::DriverBalluffFile)))
        tooltag::CaptionForPort(tooltag::PortNumberOf(forms::lineAt(*driver, 0)));
    tooltag::TakeQuoteFile(dir.filePath(tooltag::QuoteFile));
    if (QFile::exists(dir.filePath(tooltag::QuoteFile))) std::abort();
}

} // namespace

STATION_FUZZ_TARGET(setting_files)
{
    fuzz::Reader in(data, size);
    stationFiles(in);
    tagProgramFiles(in);
    return 0;
}
