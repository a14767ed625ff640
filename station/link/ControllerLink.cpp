/*
 * Exchanges text commands with the machine's controller over a serial port. SendMachineCommand
 * chooses the protocol: older controllers get the command unchanged through Transceive, newer ones
 * get single-character commands from sendToNewController, which also shapes the reply. The "CNC"
 * command makes that choice and stores it in Variabili.NewProtocol, so it belongs before the
 * others. Transceive does one send and read and reports through Variabili.ReplyReceived whether
 * the answer was completed.
 */
#include "link/ControllerLink.h"

#include "common/Variabili.h"

#include <QCursor>
#include <QGuiApplication>
#include <optional>
#include <thread>

namespace {

PauseHook &pauseHook()
{
    static PauseHook hook;
    return hook;
}

serial::Port *registeredPort = nullptr;

// The deadline of a SharedExchangeDeadline that lives, else none.
std::optional<std::chrono::steady_clock::time_point> sharedDeadline;

// The newer controller's reply to "TPD"/"TPL": from the 3rd character on, without points.
QString positionText(const QString &reply)
{
    // A reply "X 12.345" becomes "12345".
    QString s = reply.mid(2);
    s.remove(QLatin1Char('.'));
    return s;
}

void sendToNewController(serial::Port &port, const QString &command, QString &reply)
{
    port.ClearDeviceInput();
    const QString code = command.left(3);
    const qsizetype cr = command.indexOf(QLatin1Char('\r'));
    // For "PW11" and a carriage return the code is "PW1" and the argument "1", which sends "L"; an
    // argument of 0 or less sends "l". Without a carriage return the rest of the command is the
    // argument.
    const QString argument = command.mid(3, cr < 0 ? -1 : cr - 3);
    QString answer;

    if (code == QLatin1String("PW2")) {
        reply.clear();
    } else if (code == QLatin1String("PW1")) {
        // An argument that is not an integer sends nothing.
        bool ok = false;
        const int level = argument.trimmed().toInt(&ok);
        if (ok) Transceive(port, level <= 0 ? QStringLiteral("l") : QStringLiteral("L"), answer, 1);
        reply.clear();
    } else if (code == QLatin1String("SB0") || code == QLatin1String("SB1") || code == QLatin1String("SB2")) {
        const QString digit = code.mid(2, 1);
        Transceive(port, digit, answer, 1);
        reply = digit;
    } else if (code == QLatin1String("SB3")) {
        reply = QStringLiteral("3");
    } else if (code == QLatin1String("LSW")) {
        reply = QString::fromLatin1(NewControllerVersionText);
    } else if (code == QLatin1String("PON")) {
        reply = QStringLiteral("16\r");
    } else if (code == QLatin1String("SZD")) {
        Transceive(port, QStringLiteral("l"), answer, 1);
        Transceive(port, QStringLiteral("Z"), answer, 1);
        reply.clear();
    } else if (code == QLatin1String("TEZ")) {
        Transceive(port, QStringLiteral("z"), answer, 1);
        // Silence is tested first, and an answer other than y or x also counts as N.
        if (!Variabili.ReplyReceived) reply = QStringLiteral("N");
        else if (answer == QLatin1String("y")) reply = QStringLiteral("L");
        else if (answer == QLatin1String("x")) reply = QStringLiteral("D");
        else reply = QStringLiteral("N");
    } else if (code == QLatin1String("SZL")) {
        reply.clear();
    } else if (code == QLatin1String("TPD") || code == QLatin1String("TPL")) {
        Transceive(port, code == QLatin1String("TPD") ? QStringLiteral("X") : QStringLiteral("Y"), answer, 0);
        reply = positionText(answer);
    } else {
        // A command with no counterpart sends nothing and gets its own code back as the reply.
        reply = code;
    }
}

} // namespace

// Lets several exchanges share one time limit. Only the outermost object sets and clears it; a
// nested one neither extends the limit nor ends it early.
SharedExchangeDeadline::SharedExchangeDeadline() : outermost_(!sharedDeadline)
{
    if (outermost_) sharedDeadline = std::chrono::steady_clock::now() + ExchangeTimeLimit;
}

SharedExchangeDeadline::~SharedExchangeDeadline()
{
    if (outermost_) sharedDeadline.reset();
}

void SetPauseHook(PauseHook hook) { pauseHook() = std::move(hook); }

// With a hook installed no thread sleeps here, but the deadlines in Transceive still follow the
// real clock.
void Pause(std::chrono::microseconds duration)
{
    if (pauseHook()) pauseHook()(duration);
    else std::this_thread::sleep_for(duration);
}

// Sends the command character by character, then collects chunks until one ends in a carriage
// return, with or without a line feed after it. The chunks "12" and "3\r\n" give the reply "123".
// On failure the text received so far stays in reply, so callers have to look at ReplyReceived.
void Transceive(serial::Port &port, const QString &command, QString &reply, int mode)
{
    Variabili.ReplyReceived = true;
    reply.clear();
    // Drops leftovers of an earlier exchange, which would otherwise be read as this answer.
    port.ClearDeviceInput();
    for (const QChar c : command) {
        port.SendChar(c.unicode());
        port.FlushOutputBuffer();
    }
    port.FlushOutputBuffer();
    PauseMs(AfterSendPauseMs);

    QChar last;   // null: the chunk was empty
    int count = 0;
    auto deadline = std::chrono::steady_clock::now() + ExchangeTimeLimit;
    // The earlier limit wins, so a series under a shared deadline cannot run longer by starting
    // another exchange.
    if (sharedDeadline && *sharedDeadline < deadline) deadline = *sharedDeadline;
    for (;;) {
        QString chunk = QString::fromLatin1(port.ReadString());
        // Mode 1 is for answers that come without a terminator: the first non-empty chunk
        // completes them. "y" becomes "y\r\n", loses the line feed and ends as the reply "y".
        if (mode == 1 && !chunk.isEmpty()) chunk += QStringLiteral("\r\n");
        last = chunk.isEmpty() ? QChar() : chunk.back();
        if (last == QLatin1Char('\n')) {
            chunk.chop(1);
            last = chunk.isEmpty() ? QChar() : chunk.back();
        }
        if (!last.isNull() && last != QLatin1Char('\r')) {
            reply += chunk;
            // Counting restarts with each piece of text, so the read limit applies to a run of
            // reads that bring none, not to a long answer in pieces.
            count = 0;
        } else if (!chunk.isEmpty()) {
            reply += chunk.left(chunk.size() - 1);
        }
        ++count;
        // A line that keeps sending without a terminator is no answer either; what it sent is
        // kept up to the length that no reply reaches.
        const bool tooLong = reply.size() > ReplyLengthLimit;
        if (tooLong) reply.truncate(ReplyLengthLimit);
        // The deadline does not apply to a chunk that has just brought the terminator. Giving up
        // sets last to a carriage return, which ends the loop the same way as a complete answer.
        if (count >= ReplyReadLimit || tooLong ||
            (last != QLatin1Char('\r') && std::chrono::steady_clock::now() >= deadline)) {
            last = QLatin1Char('\r');
            Variabili.ReplyReceived = false;
        }
        if (last == QLatin1Char('\r')) break;
        // Only an empty read waits; while text is arriving the next read follows at once.
        if (last.isNull()) Pause(EmptyReadPause);
    }
}

void SendMachineCommand(serial::Port &port, const QString &command, QString &reply)
{
    // With no port chosen, reply and ReplyReceived keep their former values.
    if (Variabili.ComPortIndex == 0) return;
    const QString code = command.left(3);
    if (code == QLatin1String("CNC")) {
        QString answer;
        Transceive(port, QStringLiteral("l"), answer, 1);
        Variabili.NewProtocol = !answer.isEmpty();
        // Silence here means the controller does not speak the newer protocol, not that an
        // exchange failed, so the flag set by Transceive is undone.
        if (answer.isEmpty()) Variabili.ReplyReceived = true;
        return;
    }
    if (!Variabili.NewProtocol) {
        Transceive(port, command, reply, 0);
        return;
    }
    sendToNewController(port, command, reply);
}

void SetMachinePort(serial::Port *port) { registeredPort = port; }
serial::Port *MachinePort() { return registeredPort; }

void SendMachineCommand(const QString &command, QString &reply)
{
    if (registeredPort) SendMachineCommand(*registeredPort, command, reply);
}

// Returns the number of the port whose device description matches Variabili.HwDeviceDescription,
// or 0 when there is none. The port is closed before the devices are listed.
int FindComPortByDescription(serial::Port &port)
{
    port.SetActive(false);
    PauseMs(100);
    // Override cursors need a GUI application, so they are left alone under a plain
    // QCoreApplication.
    const bool cursor = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    if (cursor) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    port.SetEnumPorts(serial::EnumMode::FullPresent);
    port.Update();
    if (cursor) QGuiApplication::restoreOverrideCursor();

    int result = 0;
    for (int i = 0; i < port.DeviceCount(); ++i) {
        const serial::DeviceInfo &d = port.Device(i);
        if (d.description != Variabili.HwDeviceDescription) continue;
        // A port name that does not end in a number is no match.
        bool ok = false;
        // Skips a three-letter prefix: "COM12" gives 12.
        const int number = d.portName.mid(3).toInt(&ok);
        if (!ok) continue;
        // The loop goes on after a match, so with several matching devices the last one counts.
        result = number;
        port.SetActive(false);
    }
    return result;
}
