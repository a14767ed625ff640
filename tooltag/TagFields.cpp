/*
 * Turns the window's texts and switches into an ordered list of tag writes and fills the texts
 * back from a read buffer, with the TagMemory layout serving both directions. It also judges
 * single keystrokes, works out the residual life and converts the setting lines, the quote file
 * and the port name. The functions keep no state between calls, and TakeQuoteFile is the one that
 * touches the disk.
 */
#include "TagFields.h"

#include "forms/TextFile.h"

#include <QFile>

namespace tooltag {

std::vector<TagHead::FieldWrite> FieldsToWrite(const ToolData &d, const WriteSwitches &on)
{
    using namespace TagMemory;
    std::vector<TagHead::FieldWrite> out;
    if (on.CheckTipo) {
        out.push_back({Type, d.Type});
        out.push_back({Serial, d.Serial});
        out.push_back({Posi, d.Posi});
        // Size is one character long on the tag, so the index 0 to 4 goes out as its digit.
        out.push_back({Size, QString::number(d.SizeIndex)});
    }
    if (on.CheckVita) {
        out.push_back({Vita, d.Vita});
        out.push_back({VitaTot, d.VitaTot});
        out.push_back({VitaUsa, d.VitaUsa});
    }
    if (on.CheckLimite) out.push_back({Wear, d.Wear});
    if (on.CheckSpeed) out.push_back({Speed, d.Speed});
    if (on.CheckFeed) out.push_back({Feed, d.Feed});
    if (on.CheckPower) out.push_back({Power, d.Power});
    const TagField l[] = {Ute1L, Ute2L, Ute3L}, r[] = {Ute1R, Ute2R, Ute3R};
    for (std::size_t i = 0; i < 3; ++i) {
        // A radius goes out only together with its chosen corrector: OkR[1] alone writes nothing,
        // while RadioCor[1] and OkR[1] give Ute2L followed by Ute2R.
        if (!on.RadioCor[i]) continue;
        out.push_back({l[i], d.UteL[i]});
        if (on.OkR[i]) out.push_back({r[i], d.UteR[i]});
    }
    return out;
}

void FillFromTag(const QString &b, ToolData &d)
{
    using namespace TagMemory;
    d.Type = FieldFromBuffer(b, Type);
    d.Serial = FieldFromBuffer(b, Serial);
    d.Posi = FieldFromBuffer(b, Posi);
    const QString size = FieldFromBuffer(b, Size);
    // The size test comes first because a short buffer can give an empty text, which has no
    // character 0. "3" sets 3; a blank keeps the old index.
    if (size.size() == 1 && size[0] >= QLatin1Char('0') && size[0] <= QLatin1Char('4'))
        d.SizeIndex = size[0].unicode() - '0';
    d.Vita = FieldFromBuffer(b, Vita);
    d.VitaTot = FieldFromBuffer(b, VitaTot);
    d.VitaUsa = FieldFromBuffer(b, VitaUsa);
    d.Wear = FieldFromBuffer(b, Wear);
    d.Speed = FieldFromBuffer(b, Speed);
    d.Feed = FieldFromBuffer(b, Feed);
    d.Power = FieldFromBuffer(b, Power);
    const TagField l[] = {Ute1L, Ute2L, Ute3L}, r[] = {Ute1R, Ute2R, Ute3R};
    for (std::size_t i = 0; i < 3; ++i) {
        d.UteL[i] = FieldFromBuffer(b, l[i]);
        d.UteR[i] = FieldFromBuffer(b, r[i]);
    }
}

int FilterLength(KeyFilter f)
{
    switch (f) {
    case KeyFilter::Type: return TagMemory::Type.length;
    case KeyFilter::Posi: return TagMemory::Posi.length;
    case KeyFilter::Vita: return TagMemory::Vita.length;
    case KeyFilter::VitaTot: return TagMemory::VitaTot.length;
    case KeyFilter::Power: return TagMemory::Power.length;
    case KeyFilter::Ute: return TagMemory::Ute1L.length;
    }
    return 0;
}

bool KeyAccepted(KeyFilter f, const QString &before, QChar key)
{
    // Backspace must pass before the length test, or a full field could not be corrected.
    if (key == Backspace) return true;
    // The count excludes the new key: with a length of 4, three characters let a fourth in and
    // four refuse the next.
    if (before.size() >= FilterLength(f)) return false;
    const bool digit = key >= QLatin1Char('0') && key <= QLatin1Char('9');
    switch (f) {
    case KeyFilter::Type:
    case KeyFilter::Posi: return true;
    case KeyFilter::Vita:
    case KeyFilter::VitaTot: return digit;
    case KeyFilter::Power: return digit || key == QLatin1Char('.');
    case KeyFilter::Ute: return digit || key == QLatin1Char('.') || key == QLatin1Char('-');
    }
    return false;
}

std::optional<QString> ResidualLife(const QString &vitaTot, const QString &vitaUsa)
{
    if (vitaTot.isEmpty() || vitaUsa.isEmpty()) return std::nullopt;
    auto whole = [](const QString &t, bool *ok) {
        qsizetype i = 0;
        while (i < t.size() && t[i] == QLatin1Char(' ')) ++i;
        return t.mid(i).toInt(ok, 10);
    };
    bool okTot = false, okUsa = false;
    const int tot = whole(vitaTot, &okTot), usa = whole(vitaUsa, &okUsa);
    if (!okTot || !okUsa) return std::nullopt;
    // Widened before subtracting so that two extreme ints cannot overflow. "50" and "12" give
    // "38"; "12" and "12" give an empty text, which is still a result, unlike nullopt.
    const long long diff = static_cast<long long>(tot) - usa;
    return diff > 0 ? QString::number(diff) : QString();
}

SettingLines SettingsFromLines(const QStringList &lines)
{
    SettingLines s{};
    // The comparison is case-sensitive, so "True" reads as off.
    for (int i = 0; i < int(s.size()); ++i) s[std::size_t(i)] = forms::lineAt(lines, i) == QLatin1String("TRUE");
    return s;
}

QStringList SettingsToLines(const SettingLines &s)
{
    QStringList out;
    for (bool on : s) out << (on ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    return out;
}

int CorrectorFromSettings(const SettingLines &s)
{
    int chosen = -1;
    for (int i = 0; i < 3; ++i)
        if (s[std::size_t(6 + i)]) chosen = i;
    return chosen;
}

std::optional<std::pair<QString, QString>> TakeQuoteFile(const QString &path)
{
    const auto lines = forms::readTextLines(path);
    if (!lines) return std::nullopt;
    // Removed only after it was read, so the same quotes are not taken twice.
    QFile::remove(path);
    return std::make_pair(forms::lineAt(*lines, 0), forms::lineAt(*lines, 1));
}

// toInt gives 0 when the rest is empty or no number.
int PortNumberOf(const QString &portName) { return portName.mid(3).toInt(); }

QString CaptionForPort(int portNumber)
{
    return QStringLiteral("Gestione Balluff      by Zenk System rel 1.00 9/2023 su com: ") +
           QString::number(portNumber) + QStringLiteral(" Virtual USB COM Port");
}

} // namespace tooltag
