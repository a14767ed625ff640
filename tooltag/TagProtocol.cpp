/*
 * Exchanges telegrams with the head over the serial port and builds the read, write and format
 * operations from them. A command goes out with its block check, and after a fixed pause the first
 * reply byte must be ACK before the data phase starts. TagBuffer carries the data in both
 * directions, so it has to be filled anew before each write and used before the next exchange
 * replaces it. The calls block their thread for the length of the pauses.
 */
#include "TagProtocol.h"

#include "forms/DialogService.h"
#include "forms/TextFile.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

namespace tooltag {

namespace {

const QString ReadCommand = QStringLiteral("L0000010001271R");
constexpr int CommandPauseMs = 100;
constexpr int DataPauseMs = 200;
constexpr int LongDataPauseMs = 1000;
constexpr int ReadCommandPauseMs = 300;
constexpr int ReadGoPauseMs = 500;

PauseHook &pauseHook()
{
    static PauseHook hook;
    return hook;
}

void information(const QString &text)
{
    forms::dialogs().message(text, TagTexts::Caption, forms::MsgButtons::Ok, forms::MsgIcon::Information);
}

void error(const QString &text)
{
    forms::dialogs().message(text, TagTexts::Caption, forms::MsgButtons::Ok, forms::MsgIcon::Error);
}

} // namespace

void SetPauseHook(PauseHook hook) { pauseHook() = std::move(hook); }

void Pause(int ms)
{
    if (pauseHook()) pauseHook()(ms);
    else QThread::msleep(static_cast<unsigned long>(ms));
}

QString BlockDigits(TagField f)
{
    // Type, at 1 with length 18, gives "000001000018".
    return QStringLiteral("%1%2").arg(f.address, 6, 10, QLatin1Char('0')).arg(f.length, 6, 10, QLatin1Char('0'));
}

quint8 BlockCheck(const QByteArray &bytes)
{
    quint8 x = 0;
    // For "P0" this is 0x50 ^ 0x30 = 0x60.
    for (char c : bytes) x ^= static_cast<quint8>(c);
    return x;
}

QByteArray LowBytes(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) out += char(c.unicode() & 0xFF);
    return out;
}

QString AppendBcc(const QString &text) { return text + QChar(BlockCheck(LowBytes(text))); }

QString FieldData(const QString &text, int length)
{
    // With length 4, "12" becomes two blanks and "12", and "12345" becomes "1234".
    return text.left(length).rightJustified(length, QLatin1Char(' '));
}

// Addresses count from 1 here and mid from 0: Serial at 19 starts at index 18.
QString FieldFromBuffer(const QString &buffer, TagField f) { return buffer.mid(f.address - 1, f.length); }

bool IsFormatted(const QString &buffer)
{
    return FieldFromBuffer(buffer, TagMemory::FormatMark) == QLatin1String(TagMemory::FormatMarkText);
}

void SetBusyCursor(bool busy)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) return;
    if (busy) {
        // Qt stacks override cursors, so one is set only when none is there, and the release below
        // empties the stack.
        if (!QGuiApplication::overrideCursor()) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    } else {
        while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    }
}

void TagHead::send(const QString &telegram)
{
    // Input left from an earlier exchange must go first, or it could be taken for the reply to
    // this telegram.
    port_.ClearDeviceInput();
    for (QChar c : telegram) {
        port_.SendChar(c.unicode());
        port_.FlushOutputBuffer();
    }
}

bool TagHead::acknowledged(int pauseMs)
{
    Pause(pauseMs);
    if (port_.InputCount() <= 0) return false;
    const QByteArray reply = port_.ReadString();
    // Only the first byte counts; silence, an empty reply or any other byte is a refusal.
    return !reply.isEmpty() && reply[0] == ACK;
}

bool TagHead::SendCommandAndData(const QString &command, int mode)
{
    send(AppendBcc(command));
    if (!acknowledged(CommandPauseMs)) return false;
    if (TagBuffer.isEmpty()) return false;
    // This changes TagBuffer itself: afterwards it holds STX, the data and a check that covers STX
    // too, so a repeated call needs fresh data.
    TagBuffer = AppendBcc(QChar(STX) + TagBuffer);
    send(TagBuffer);
    return acknowledged(mode != 0 ? LongDataPauseMs : DataPauseMs);
}

bool TagHead::WriteTagBlock(const QString &digits, int mode)
{
    if (SendCommandAndData(QStringLiteral("P") + digits + QStringLiteral("1R"), mode)) return true;
    error(TagTexts::WriteFailed);
    SetBusyCursor(false);
    return false;
}

bool TagHead::ReadTagMemory()
{
    send(AppendBcc(ReadCommand));
    if (!acknowledged(ReadCommandPauseMs)) return false;
    // A lone STX, sent without a check, asks for the data. If the read fails after this, TagBuffer
    // still holds that STX and not tag data.
    TagBuffer = QString(QChar(STX));
    send(TagBuffer);
    Pause(ReadGoPauseMs);
    if (port_.InputCount() <= 0) return false;
    const QByteArray reply = port_.ReadString();
    if (reply.isEmpty()) return false;
    const QByteArray data = reply.left(reply.size() - 1);
    // The last reply byte is the check of all those before it. It is compared on the raw bytes,
    // before the conversion to text.
    if (BlockCheck(data) == static_cast<quint8>(reply.back())) {
        TagBuffer = forms::fromAnsi(data);
        return true;
    }
    error(TagTexts::BadBlockCheck);
    SetBusyCursor(false);
    return false;
}

bool TagHead::ReadOperation()
{
    SetBusyCursor(true);
    const bool read = ReadTagMemory();
    SetBusyCursor(false);
    if (!read) return false;
    if (!IsFormatted(TagBuffer)) {
        information(TagTexts::ReadUnformatted);
        return false;
    }
    information(TagTexts::ReadDone);
    return true;
}

bool TagHead::WriteOperation(const std::vector<FieldWrite> &fields)
{
    // The tag is read first only to prove its format mark; the loop below then reuses TagBuffer
    // for each field.
    const bool read = ReadTagMemory();
    SetBusyCursor(false);
    if (!read) return false;
    if (!IsFormatted(TagBuffer)) {
        information(TagTexts::WriteUnformatted);
        return false;
    }
    SetBusyCursor(true);
    for (const FieldWrite &w : fields) {
        TagBuffer = FieldData(w.text, w.field.length);
        // Fields written before a failure stay on the tag. WriteTagBlock has already reported the
        // failure and released the cursor.
        if (!WriteTagBlock(BlockDigits(w.field), 0)) return false;
    }
    SetBusyCursor(false);
    information(TagTexts::WriteDone);
    return true;
}

bool TagHead::FormatOperation()
{
    if (forms::dialogs().message(TagTexts::FormatQuestion, TagTexts::Caption, forms::MsgButtons::YesNo,
                                 forms::MsgIcon::Question) != forms::MsgResult::Yes)
        return false;
    SetBusyCursor(true);
    // Blanks go over the whole tag, old mark included, and the mark follows last, so a format that
    // stops between the two writes leaves a tag that IsFormatted rejects.
    TagBuffer = QString(TagSize, QLatin1Char(' '));
    if (!WriteTagBlock(BlockDigits(TagMemory::Whole), 1)) return false;
    TagBuffer = QLatin1String(TagMemory::FormatMarkText);
    if (!WriteTagBlock(BlockDigits(TagMemory::FormatMark), 0)) return false;
    SetBusyCursor(false);
    information(TagTexts::FormatDone);
    return true;
}

} // namespace tooltag
