#pragma once
// The link to the measuring machine's controller: every command reaches the controller
// through SendMachineCommand, in the older controller's language (three letters, an
// optional argument, CR). The exchange is synchronous on the main thread.
#include "serial/SerialPort.h"

#include <QString>
#include <chrono>
#include <functional>

// Every pause of the link, the handshake and the poll goes through this hook, so that tests
// can watch or shorten them. nullptr restores the real sleep.
using PauseHook = std::function<void(std::chrono::microseconds)>;
void SetPauseHook(PauseHook hook);
void Pause(std::chrono::microseconds duration);
inline void PauseMs(int ms) { Pause(std::chrono::milliseconds(ms)); }

// Reply loop limits: 5000 reads without data end an exchange; each empty read waits
// EmptyReadPause, so a missing answer costs about half a second. However the line behaves
// (bytes that never end in a CR, bytes that trickle in), an exchange ends as a missing answer
// once its reading has taken ExchangeTimeLimit, or once more than ReplyLengthLimit characters
// have come (the controllers' longest reply is a few dozen).
inline constexpr int ReplyReadLimit = 5000;
inline constexpr std::chrono::microseconds EmptyReadPause{50};
inline constexpr std::chrono::milliseconds ExchangeTimeLimit{2000};
inline constexpr int AfterSendPauseMs = 20;
inline constexpr qsizetype ReplyLengthLimit = 65536;

// While one lives, every exchange shares one deadline, ExchangeTimeLimit after the first of
// them began to live: the exchanges of a poll tick together read for no longer than one
// exchange may. An exchange that starts after the deadline still sends its command and reads
// what has come once.
class SharedExchangeDeadline {
public:
    SharedExchangeDeadline();
    ~SharedExchangeDeadline();
    SharedExchangeDeadline(const SharedExchangeDeadline &) = delete;
    SharedExchangeDeadline &operator=(const SharedExchangeDeadline &) = delete;

private:
    bool outermost_;
};

// The reply the link gives for "LSW" on the newer controller.
inline constexpr char NewControllerVersionText[] = "VelmorCNC 1.01 11/2023";

// One command and its reply. Offline (ComPortIndex 0) nothing happens and Reply is left as
// it was; the probe "CNC\r" decides NewProtocol and leaves Reply alone too.
void SendMachineCommand(serial::Port &port, const QString &command, QString &reply);

// The same on the port registered with SetMachinePort (the main window's ComPort2).
// Without a registered port nothing is sent.
void SetMachinePort(serial::Port *port);
serial::Port *MachinePort();
void SendMachineCommand(const QString &command, QString &reply);

// The COM number of the last present device whose description equals HwDeviceDescription,
// 0 when none. Closes the port.
int FindComPortByDescription(serial::Port &port);

// One exchange: sends Command, polls for the reply. Mode 0 reads up to a CR, Mode 1 ends at
// the first chunk that carries anything. Sets ReplyReceived (false after a time-out, also the
// one of ExchangeTimeLimit, of a shared deadline or of ReplyLengthLimit).
void Transceive(serial::Port &port, const QString &command, QString &reply, int mode);
