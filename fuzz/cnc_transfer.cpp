// The CNC transfer's files, each from its own part of the input (parts end at "\0\0"):
// ListaCnc.TXT, CncSetUp.TXT, the template of the chosen type, the merge file and the tool
// blocks. The set-up section of the chosen type gives the port settings and the sequences as
// the SEND does, then the template engine runs over the template in the range the first byte
// picks, every output coded as it would go to the port.
#include "FuzzSupport.h"

#include "cnc/CncSetUp.h"
#include "cnc/CncTemplate.h"
#include "forms/LineList.h"
#include "forms/TextFile.h"

#include <QDir>

namespace {

forms::LineList load(const QString &path)
{
    return forms::LineList(path.isEmpty() ? QStringList() : forms::readTextLines(path).value_or(QStringList()));
}

} // namespace

STATION_FUZZ_TARGET(cnc_transfer)
{
    fuzz::Reader in(data, size);
    const std::uint8_t switches = in.byte();
    const std::uint8_t choice = in.byte();
    const QString work = fuzz::ScratchPath(QStringLiteral("cnc"));
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    const QDir dir(work);
    fuzz::WriteFile(dir.filePath(CncListFileName), in.part());
    fuzz::WriteFile(dir.filePath(CncSetUpFileName), in.part());
    const QByteArray templateBytes = in.part();
    fuzz::WriteFile(dir.filePath(QStringLiteral("merge.TXT")), in.part());
    fuzz::WriteFile(dir.filePath(QStringLiteral("blocks.TXT")), in.rest());

    const QStringList types = ReadCncTypeList(work);
    const QString type = types.isEmpty() ? QString() : types[choice % types.size()];
    const QString templatePath = forms::fileInFolder(work, type + QStringLiteral(".TXT"));
    if (!templatePath.isEmpty()) fuzz::WriteFile(templatePath, templateBytes);

    const forms::LineList setup = load(dir.filePath(CncSetUpFileName));
    const int section = FindCncSetupSection(setup, type);
    const auto values = [&](int line) { return ParseCncSetupValues(setup.line(section + line)); };
    CncPortNumber(values(CncLinePort));
    CncBaudRate(values(CncLineBaud));
    CncParity(setup.line(section + CncLineParity));
    CncDataBits(values(CncLineDataBits));
    CncStopBits(values(CncLineStopBits));
    const bool raw = CncRawOutputCoding(setup.line(section + CncLineCoding));

    forms::LineList def = load(templatePath);
    forms::LineList file = switches & 4 ? load(dir.filePath(QStringLiteral("merge.TXT"))) : def;
    const forms::LineList blocks = load(dir.filePath(QStringLiteral("blocks.TXT")));
    bool sendEnabled = false;
    QByteArray wire;
    CncTemplateEngine engine(def, file, blocks, sendEnabled,
                             {[&](const QString &text) {
                                  if (!sendEnabled) return;
                                  QByteArray bytes = CncTextBytes(text);
                                  if (!raw) ApplyEvenParity(bytes);
                                  wire += bytes;
                              },
                              [](const QString &) {}, [] { return false; }});
    engine.Range = switches % 3 == 0 ? CncRange::All : switches % 3 == 1 ? CncRange::Preset : CncRange::Selected;
    engine.CollectOutput = switches & 8;
    engine.Sequences = ReadCncSequences(setup, section);
    engine.Run();
    return 0;
}
