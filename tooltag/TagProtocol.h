#pragma once
// The tool tag's memory layout and the telegrams of the read/write head. Everything is
// synchronous: a telegram goes out byte by byte, the reply is looked at after a fixed pause.
#include "serial/SerialPort.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

namespace tooltag {

inline constexpr int TagSize = 130;
inline constexpr char STX = 0x02;
inline constexpr char ACK = 0x06;
inline constexpr char NAK = 0x15;

// A field of the tag: its address (from 0, as the head counts) and its length.
struct TagField {
    int address;
    int length;
};

// TagMemory: every field is text, right-aligned and filled with leading blanks.
namespace TagMemory {
inline constexpr TagField Type{1, 18};
inline constexpr TagField Serial{19, 4};
inline constexpr TagField Posi{23, 4};
inline constexpr TagField Size{27, 1};
inline constexpr TagField Vita{28, 4};
inline constexpr TagField VitaTot{32, 4};
inline constexpr TagField VitaUsa{36, 4};
inline constexpr TagField Wear{40, 6};
inline constexpr TagField Speed{46, 6};
inline constexpr TagField Feed{52, 6};
inline constexpr TagField Power{58, 6};
inline constexpr TagField Ute1L{64, 10};
inline constexpr TagField Ute1R{74, 10};
inline constexpr TagField Ute2L{84, 10};
inline constexpr TagField Ute2R{94, 10};
inline constexpr TagField Ute3L{104, 10};
inline constexpr TagField Ute3R{114, 10};
inline constexpr TagField FormatMark{124, 4};
inline constexpr TagField Whole{0, 130};
inline constexpr char FormatMarkText[] = "ZENK";
} // namespace TagMemory

// The twelve digits of a field's write command: address, then length, six digits each.
QString BlockDigits(TagField f);

// Exclusive-or of all bytes, starting from 0.
quint8 BlockCheck(const QByteArray &bytes);
// The text with one more character whose code is the block check of the low bytes of its characters.
QString AppendBcc(const QString &text);
// The low byte of every character, as the head gets them.
QByteArray LowBytes(const QString &text);

// A field's data as it is written: right-aligned with leading blanks to the field's length.
// A longer text is cut to the field's length so it never spills into the next field.
QString FieldData(const QString &text, int length);
// A field out of a read TagBuffer (the byte of address n at position n, counted from 1);
// what the buffer lacks is simply missing.
QString FieldFromBuffer(const QString &buffer, TagField f);
// The format mark stands at addresses 124 to 127.
bool IsFormatted(const QString &buffer);

// The messages of the tag operations.
namespace TagTexts {
inline const QString Caption = QStringLiteral("Rifolio");
inline const QString WriteFailed = QStringLiteral("RESET Balluff non riuscito");
inline const QString BadBlockCheck =
    QStringLiteral("Scrittura / Lettura  in Balluff non riuscita\n\rse persiste CANCELLA BALLUFF o cambia memoria");
inline const QString ReadUnformatted =
    QStringLiteral("Memoria NON FORMATTATA, usa FORMATTA Balluff \n\rLettura NON RIUSCITA");
inline const QString WriteUnformatted =
    QStringLiteral("Memoria NON FORMATTATA, usa FORMATTA Balluff \n\rScrittura NON RIUSCITA");
inline const QString ReadDone = QStringLiteral("Lettura riuscita ");
inline const QString WriteDone = QStringLiteral("Scrittura riuscita ");
inline const QString FormatQuestion = QStringLiteral("TUTTI I DATI VERRANNO CANCELLATI, continuo? ");
inline const QString FormatDone = QStringLiteral("FORMATTAZIONE riuscita ");
} // namespace TagTexts

// Every fixed pause of the exchanges and of the start-up goes through Pause, so that tests can
// shorten them with a hook; nullptr restores the plain sleep.
using PauseHook = std::function<void(int ms)>;
void SetPauseHook(PauseHook hook);
void Pause(int ms);

// Hourglass on or back to the default cursor (nothing without a GUI application).
void SetBusyCursor(bool busy);

// The exchanges with the head on its port and the three tag operations. Messages go through
// the dialog service.
class TagHead {
public:
    explicit TagHead(serial::Port &port) : port_(port) {}

    // The last data read, or the data of the next write.
    QString TagBuffer;

    // One write exchange: the command telegram, then TagBuffer as the data telegram.
    // Mode 0 is a field write, any other the format's long write.
    bool SendCommandAndData(const QString &command, int mode);
    // "P" + digits + "1R" with TagBuffer as data; reports a failure.
    bool WriteTagBlock(const QString &digits, int mode);
    // Addresses 1 to 127 into TagBuffer.
    bool ReadTagMemory();

    struct FieldWrite {
        TagField field;
        QString text;
    };
    // The read operation; true when the tag was read and is formatted ("Lettura riuscita "
    // was shown and closed), so the fields are to be filled from TagBuffer.
    bool ReadOperation();
    // The write operation: reads the tag, checks the mark, writes the fields in order and
    // stops at the first failure. True when every field was written.
    bool WriteOperation(const std::vector<FieldWrite> &fields);
    // The format operation after the operator's confirmation. True when it succeeded.
    bool FormatOperation();

private:
    void send(const QString &telegram);
    bool acknowledged(int pauseMs);
    serial::Port &port_;
};

} // namespace tooltag
