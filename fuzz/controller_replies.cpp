// The controller's replies through the reply loop: the port on a pseudo-terminal, and at every
// pause of the link, the handshake and the poll the next chunk of the input arrives from the
// controller's side (a chunk may be empty; the length 255 keeps the controller silent for the
// rest of the exchange). The handshake, poll steps, the lamp, homing again
// and the commands of the other windows run over those replies, for either generation.
#include "FuzzSupport.h"

#include "common/Variabili.h"
#include "forms/DialogService.h"
#include "forms/TextFile.h"
#include "forms/Timer.h"
#include "link/ControllerLink.h"
#include "link/MachinePoll.h"

namespace {

// The main window as the handshake and the poll see it: nothing on the screen.
struct QuietWindow : MachineWindow {
    explicit QuietWindow(serial::Port &port) : port(port) {}
    serial::Port &port;
    bool fixed = true, eccentric = false;
    serial::Port &ControllerPort() override { return port; }
    void EnableStation() override {}
    void ResetForHoming() override {}
    void SetMachineCaption(const QString &) override {}
    void EnableCamera() override {}
    void PressFixedCrossHair() override { fixed = true; }
    bool FixedCrossHairDown() const override { return fixed; }
    bool EccentricDown() const override { return eccentric; }
    void ShowAxisValues(double, double) override {}
    void ShowLivePicture() override {}
    void ShowPausePicture() override {}
    void ShowSettingsModal() override {}
    void ExitProgram() override {}
};

struct PauseHookReset {
    ~PauseHookReset() { SetPauseHook(nullptr); }
};

} // namespace

STATION_FUZZ_TARGET(controller_replies)
{
    static fuzz::PtyPeer peer;
    fuzz::Reader in(data, size);
    forms::ScopedDialogs dialogs;
    PauseHookReset reset;
    ResetVariabili();
    TVariabili &v = Variabili;
    const std::uint8_t setup = in.byte();
    v.ComPortIndex = 1;
    v.BaudIndex = setup % 5;
    v.AxisScaleD = 0.001;
    v.AxisScaleL = 0.001;
    v.UnitFactor = setup & 8 ? 1 : 1 / 25.4;
    v.RadiusMode = setup & 16;
    v.LedLevel = forms::fromAnsi(in.chunk());
    // The controller's side: one chunk of the input at every pause.
    bool silent = false;
    SetPauseHook([&](std::chrono::microseconds d) {
        if (d == std::chrono::milliseconds(AfterSendPauseMs)) {
            silent = false;
            peer.drain();   // the command just sent
        }
        if (silent) return;
        const std::uint8_t length = in.byte();
        if (length == 0xFF) silent = true;
        else peer.feed(in.take(length));
    });

    forms::Timer poll, lamp;
    QuietWindow window(peer.port());
    window.fixed = setup & 32;
    window.eccentric = setup & 64;
    MachinePoll machine(window, poll, lamp);
    machine.Handshake();
    for (int steps = in.byte() % 8; steps > 0 && !in.empty(); --steps) {
        const std::uint8_t what = in.byte();
        switch (what % 6) {
        case 0: machine.LampOff(); break;
        case 1: machine.WakeByClick(); break;
        case 2:
            dialogs.script.answer(forms::MsgResult::Yes);
            machine.HomeAgain();
            break;
        case 3: machine.TakeAsReferenced(); break;
        case 4: {
            // A command of another window: the version display, the lamp slider, the second output.
            static const char *const commands[] = {"LSW\r", "PW1", "PW2", "SB0\r", "SB3\r", "XYZ\r"};
            QString command = QString::fromLatin1(commands[(what / 6) % std::size(commands)]);
            if (!command.endsWith(QLatin1Char('\r'))) command += forms::fromAnsi(in.chunk()) + QLatin1Char('\r');
            QString reply;
            SendMachineCommand(peer.port(), command, reply);
            break;
        }
        default: machine.PollMeasuringMachine(); break;
        }
    }
    peer.drain();
    return 0;
}
