/*
 * Brings the controller on line with one blocking handshake, then follows both axes from the poll
 * timer and turns their counts into gauge values. The handshake ends by sending SZD; the poll then
 * asks TEZ until the answer D, sends SZL, and reads positions only once L has come. Settings, the
 * referenced flags and the raw and measured values are shared through the global Variabili, where
 * the link also reports a missing answer as ReplyReceived. The lamp timer runs while the lamp is
 * lit, and movement of an axis restarts it.
 */
#include "link/MachinePoll.h"

#include "common/Variabili.h"
#include "forms/DialogService.h"
#include "forms/NumberText.h"
#include "link/ControllerLink.h"

#include <cmath>

MachinePoll::MachinePoll(MachineWindow &window, forms::Timer &pollTimer, forms::Timer &lampTimer)
    : window_(window), poll_(pollTimer), lamp_(lampTimer)
{
}

QString MachinePoll::DisconnectedText(int port)
{
    return QStringLiteral("    PRESET disconnect or OFF check communication port: ") + QString::number(port);
}

QString MachinePoll::OffText() { return QStringLiteral("    PRESET OFF"); }

// The reply starts empty on each call, so when the link leaves it untouched the caller gets an
// empty text, not the answer to an earlier command.
QString MachinePoll::send(const QString &command)
{
    QString reply;
    SendMachineCommand(window_.ControllerPort(), command, reply);
    return reply;
}

void MachinePoll::lampOn() { send(QStringLiteral("PW1") + Variabili.LedLevel + QLatin1Char('\r')); }

void MachinePoll::Handshake()
{
    TVariabili &v = Variabili;
    // 1
    if (v.ComPortIndex == 0) {
        // Offline the timer runs all the same; each step returns at its first test while
        // ComPortIndex is 0.
        poll_.setEnabled(true);
        return;
    }
    serial::Port &port = window_.ControllerPort();
    // 2
    send(QStringLiteral("CNC\r"));
    // 3
    if (!v.NewProtocol) {
        // The older controller is addressed at 4800 from here on. Both LSW replies are dropped;
        // the version shown comes from the later LSW.
        port.SetBaudRate(4800);
        send(QStringLiteral("LSW\r"));
        send(QStringLiteral("LSW\r"));
    }
    // 4
    v.AxisDReferenced = false;
    v.AxisLReferenced = false;
    // 5
    static const struct { const char *command; int baud; } bauds[] = {{"SB1\r", 4800}, {"SB2\r", 9600}, {"SB3\r", 19200}};
    if (v.BaudIndex >= 1 && v.BaudIndex <= 3) {
        // BaudIndex counts from 1 and the table from 0: index 2 sends SB2 and then sets the port
        // to 9600. Any other index keeps the present rate.
        const auto &b = bauds[v.BaudIndex - 1];
        // The command has to travel at the old rate, so the port changes only after it and the
        // pause.
        send(QString::fromLatin1(b.command));
        PauseMs(100);
        port.SetBaudRate(b.baud);
    }
    // 6
    v.ReplyReceived = true;
    // ReplyReceived was set just before, so a false after this exchange cannot be left over from
    // an earlier time-out.
    const QString version = send(QStringLiteral("LSW\r"));
    // 7
    if (!v.ReplyReceived) {
        exitProgram(true, DisconnectedText(v.ComPortIndex));
        return;
    }
    // 8: the version number always has a point, whatever the operator's number format.
    if (!version.isEmpty()) {
        double number = 0;
        // In "VelmorCNC 1.01 11/2023" the four characters from index 10 are "1.01", which is not
        // above 1.1, so PON is not sent. Text that gives no number skips PON too.
        if (forms::TryParseNumber(version.mid(10, 4).trimmed(), number) && number > 1.1) {
            // A reply that is not an integer cannot say the controller is on.
            bool ok = false;
            const int pon = send(QStringLiteral("PON\r")).trimmed().toInt(&ok);
            if (!ok || pon < 16) {
                exitProgram(false, OffText());
                return;
            }
        }
    }
    // 9
    forms::dialogs().message(v.MessageTexts[78], v.ProgramTitle + QLatin1Char(' ') + version, forms::MsgButtons::Ok,
                             forms::MsgIcon::Question);
    // 10
    window_.SetMachineCaption(v.MessageTexts[61]);
    send(QStringLiteral("SZD\r"));
    poll_.setEnabled(true);
}

void MachinePoll::exitProgram(bool withSettings, const QString &text)
{
    forms::dialogs().message(text, Variabili.ProgramTitle, forms::MsgButtons::Ok, forms::MsgIcon::None);
    if (withSettings) window_.ShowSettingsModal();
    // Set before ExitProgram closes the port, so that a poll step arriving later returns without
    // sending anything.
    ended_ = true;
    window_.ExitProgram();
}

// Reached from the poll on the answer L and from TakeAsReferenced. With both flags set, the next
// poll step reads positions instead of asking TEZ.
void MachinePoll::readySteps()
{
    TVariabili &v = Variabili;
    v.AxisDReferenced = true;
    v.AxisLReferenced = true;
    window_.EnableStation();
    window_.SetMachineCaption(QStringLiteral("Wait..."));
    lampOn();
    window_.EnableCamera();
    window_.PressFixedCrossHair();
    window_.SetMachineCaption(v.MessageTexts[45]);
    lamp_.setEnabled(true);
}

// One axis: the count after the last blank of the reply, times the axis scale, and the
// movement test. False when the reply gives no position (empty, cut off by the time-out, or
// no number): the axis keeps its last value and the poll step ends.
bool MachinePoll::readAxis(const QString &command, double scale, double &raw, double &prev)
{
    const QString reply = send(command);
    if (reply.isEmpty() || !Variabili.ReplyReceived) return false;
    double count = 0;
    // With "TPD 1234" the text after the blank is "1234". Without a blank lastIndexOf gives -1, so
    // the whole reply is taken as the number.
    if (!forms::TryParseNumber(reply.mid(reply.lastIndexOf(QLatin1Char(' ')) + 1), count)) return false;
    raw = count * scale;
    if (std::fabs(prev) != std::fabs(raw)) {
        if (lamp_.enabled()) {
            // Off and on again starts the interval anew, which keeps the lamp lit while the axis
            // goes on moving.
            lamp_.setEnabled(false);
            lamp_.setEnabled(true);
        } else {
            lampOn();
            window_.ShowLivePicture();
            lamp_.setEnabled(true);
        }
    }
    prev = raw;
    return true;
}

// A failed reading of either axis ends the step before the gauges are touched, so they keep their
// last values. D is held as a radius and shown doubled unless RadiusMode is on: 12.5 with no
// offset and a factor of 1 shows 25.
void MachinePoll::PollMeasuringMachine()
{
    TVariabili &v = Variabili;
    // 1
    if (v.ComPortIndex == 0 || ended_) return;
    // However slowly the line answers, the tick's exchanges together read for one exchange's
    // time at most: the window is never held longer.
    const SharedExchangeDeadline tick;
    // 2, 3
    if (!(v.AxisDReferenced && v.AxisLReferenced)) {
        const QString state = send(QStringLiteral("TEZ\r")).left(1);
        if (state == QLatin1String("D")) {
            v.RawD = 0;
            v.AxisDReferenced = true;
            window_.SetMachineCaption(v.MessageTexts[62]);
            // The second axis is started only after D has been reported; its end is seen as L in a
            // later step.
            send(QStringLiteral("SZL\r"));
        } else if (state == QLatin1String("L")) {
            readySteps();
        }
        return;
    }
    // 4, 5
    PauseMs(5);
    if (!readAxis(QStringLiteral("TPD\r"), v.AxisScaleD, v.RawD, v.PrevRawD)) return;
    // 6
    PauseMs(10);
    if (!readAxis(QStringLiteral("TPL\r"), v.AxisScaleL, v.RawL, v.PrevRawL)) return;
    // 7
    if (window_.FixedCrossHairDown() || v.SettingsOpen) {
        v.MeasuredD = v.RawD;
        v.MeasuredL = v.RawL;
    } else {
        // The edge's distance from the picture centre is added to the axis position: column 400,
        // centre 376, 0.01 mm per pixel and RawD 5 give 0.24 + 5 = 5.24.
        v.MeasuredD = (v.EdgeColumn - v.FrameCentreX) * v.MmPerPixelD + v.RawD;
        v.MeasuredL = (v.EdgeRow - v.FrameCentreY) * v.MmPerPixelL + v.RawL;
    }
    // 8
    quotaX_ = v.RadiusMode ? (v.MeasuredD + v.OffsetD) * v.UnitFactor : (v.MeasuredD + v.OffsetD) * 2 * v.UnitFactor;
    // 9
    quotaY_ = window_.EccentricDown() ? v.EccentricHeight : (v.MeasuredL + v.OffsetL) * v.UnitFactor;
    // 10
    window_.ShowAxisValues(quotaX_, quotaY_);
}

void MachinePoll::LampOff()
{
    send(QStringLiteral("PW10\r"));
    window_.ShowPausePicture();
    // Stopping the timer makes this run once and also marks the lamp as off: readAxis and
    // WakeByClick take enabled() as "lamp lit".
    lamp_.setEnabled(false);
}

void MachinePoll::WakeByClick()
{
    if (lamp_.enabled()) return;
    lampOn();
    window_.ShowLivePicture();
    lamp_.setEnabled(true);
}

void MachinePoll::HomeAgain()
{
    TVariabili &v = Variabili;
    if (v.ComPortIndex == 0) return;
    if (forms::dialogs().message(v.MessageTexts[78], v.ProgramTitle, forms::MsgButtons::YesNo,
                                 forms::MsgIcon::Question) != forms::MsgResult::Yes)
        return;
    // Cleared before SZD goes out, so that the next poll step asks for the homing state and does
    // not read positions.
    v.AxisDReferenced = false;
    v.AxisLReferenced = false;
    v.EditPanelDirty = false;
    v.ClearSelection();
    v.ProfileCaptureActive = false;
    window_.ResetForHoming();
    v.RawD = v.RawL = v.OffsetD = v.OffsetL = 0;
    v.RadiusMode = false;
    window_.SetMachineCaption(v.MessageTexts[61]);
    send(QStringLiteral("SZD\r"));
}

// No homing command is sent, and the raw values stay as they are. Does nothing when both axes are
// already referenced.
void MachinePoll::TakeAsReferenced()
{
    if (Variabili.AxisDReferenced && Variabili.AxisLReferenced) return;
    readySteps();
}
