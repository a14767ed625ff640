#pragma once
// What the tool-tag window does with its fields, without widgets: which field goes to the
// tag under which switch, filling the fields from a read tag, the key filters, the residual
// life, the setting files and the start-up texts.
#include "TagProtocol.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace tooltag {

// The texts of the tag fields as the window holds them.
struct ToolData {
    QString Type, Serial, Posi;
    int SizeIndex = 0;                        // the chosen item of SizeTxt, 0 to 4
    QString Vita, VitaTot, VitaUsa;
    QString Wear, Speed, Feed, Power;
    std::array<QString, 3> UteL, UteR;        // correctors 1 to 3
};

// The write switches: the six boxes, the three corrector radio buttons and the radius boxes.
struct WriteSwitches {
    bool CheckTipo = false, CheckVita = false, CheckLimite = false;
    bool CheckSpeed = false, CheckFeed = false, CheckPower = false;
    std::array<bool, 3> RadioCor{true, false, false};
    std::array<bool, 3> OkR{false, false, false};
};

// The fields to write, in the order of the layout.
std::vector<TagHead::FieldWrite> FieldsToWrite(const ToolData &data, const WriteSwitches &on);

// Every field from a read TagBuffer, blanks included. The position choice takes the item of
// its digit "0" to "4"; any other character leaves the selection as it was.
void FillFromTag(const QString &buffer, ToolData &data);

// Key filters of the edits. The length is that of the whole text before the key; Backspace
// always passes. No filter lets a field grow beyond its length.
enum class KeyFilter {
    Type,      // TypeTxt: any key up to 18 characters
    Posi,      // PosiTxt: any key up to 4
    Vita,      // SerialTxt, VitaTxt: digits up to 4
    VitaTot,   // VitaTot, VitaUsa: digits up to 4
    Power,     // WearTxt, SpeedTxt, FeedTxt, PowerTxt: digits and "." up to 6
    Ute,       // the corrector edits: digits, "." and "-" up to 10
};
inline constexpr QChar Backspace{8};
bool KeyAccepted(KeyFilter filter, const QString &textBefore, QChar key);
int FilterLength(KeyFilter filter);

// VitaTot - VitaUsa (whole numbers, leading blanks skipped) in decimal when above 0, else
// empty; nullopt when either text is empty or no whole number (VitaTxt then stays).
std::optional<QString> ResidualLife(const QString &vitaTot, const QString &vitaUsa);

// Impostazioni.TXT: CheckTipo, CheckVita, CheckLimite, CheckSpeed, CheckFeed, CheckPower,
// RadioCor1, RadioCor2, RadioCor3; a line is on only when it is exactly "TRUE".
inline const QString ImpostazioniFile = QStringLiteral("Impostazioni.TXT");
inline const QString DriverBalluffFile = QStringLiteral("DriverBalluff.TXT");
inline const QString QuoteFile = QStringLiteral("QuoteRL.TXT");
using SettingLines = std::array<bool, 9>;
SettingLines SettingsFromLines(const QStringList &lines);
QStringList SettingsToLines(const SettingLines &s);
// The corrector chosen by lines 7 to 9: the last one that is on, -1 for none.
int CorrectorFromSettings(const SettingLines &s);

// QuoteRL.TXT: its two lines, and the file deleted; nullopt when it cannot be opened.
std::optional<std::pair<QString, QString>> TakeQuoteFile(const QString &path);

// The number after the first three characters of a port name ("COM12" gives 12).
int PortNumberOf(const QString &portName);
QString CaptionForPort(int portNumber);

namespace FormTexts {
inline const QString DesignCaption = QStringLiteral("Convertitore Cnc ->Balluff   by Zenk System  rel. 1.00");
inline const QString QuoteMissing = QStringLiteral("Manca File quote!");
inline const QString NoHead =
    QStringLiteral("Apparecchio Balluff NON CONNESSO\n\rcontrolla alimentazione o connessione USB");
inline const QString Attention = QStringLiteral("Attenzione");
inline const QString DataChanged =
    QStringLiteral("Dati Balluff modificati. Salvi?\n\rselezione SCRIVI BALLUFF e usa il tasto Legge/Scrive");
inline const QString SettingsChanged = QStringLiteral("Impostazioni modificate. Salvo?");
inline const QString NoValue = QStringLiteral("0.000");
} // namespace FormTexts

} // namespace tooltag
