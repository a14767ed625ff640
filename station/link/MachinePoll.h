#pragma once
// Bringing the measuring machine on line and following its axes: the handshake of the main
// window's first showing, the poll timer's step, the lamp timer, homing again and taking the
// axes as referenced. The window's controls are reached only through MachineWindow, so tests
// run all of it without widgets.
#include "forms/Timer.h"
#include "serial/SerialPort.h"

#include <QString>

// What the handshake and the poll do to the main window.
class MachineWindow {
public:
    virtual ~MachineWindow() = default;
    // The controller's port (ComPort2).
    virtual serial::Port &ControllerPort() = 0;
    // Ready: the tool list, its menu and the toolbar buttons of the station enabled; the
    // axis labels and the gauges QuotaX, QuotaY shown.
    virtual void EnableStation() = 0;
    // Homing again: edit panel hidden, insert enabled, delete and change disabled, distance
    // menu captions back, the gauges and their labels hidden.
    virtual void ResetForHoming() = 0;
    // VisMacchina's caption, repainted at once.
    virtual void SetMachineCaption(const QString &text) = 0;
    virtual void EnableCamera() = 0;
    virtual void PressFixedCrossHair() = 0;           // CmdFissa down
    virtual bool FixedCrossHairDown() const = 0;
    virtual bool EccentricDown() const = 0;           // CmdEccentrico
    // QuotaX and QuotaY, copied to QuotaXT and QuotaYT.
    virtual void ShowAxisValues(double quotaX, double quotaY) = 0;
    // Lamp on again: the live picture back.
    virtual void ShowLivePicture() = 0;
    // Lamp off: the pause picture.
    virtual void ShowPausePicture() = 0;
    // The station settings window, modally.
    virtual void ShowSettingsModal() = 0;
    // The handshake's exit: tables closed, frame filter freed, port closed and freed, camera
    // closed, program ended (without the shutdown, whose commands need the port).
    virtual void ExitProgram() = 0;
};

class MachinePoll {
public:
    MachinePoll(MachineWindow &window, forms::Timer &pollTimer, forms::Timer &lampTimer);

    void Handshake();               // FormShow
    void PollMeasuringMachine();    // RtCk
    void LampOff();                 // TimerLuce
    void WakeByClick();             // click on the picture or the pause picture
    void HomeAgain();               // CmdHome
    void TakeAsReferenced();        // double-click on VisMacchina

    // The last values given to the gauges.
    double QuotaX() const { return quotaX_; }
    double QuotaY() const { return quotaY_; }
    // A failure exit of the handshake ran.
    bool Ended() const { return ended_; }

    static QString DisconnectedText(int port);   // "    PRESET disconnect or OFF ..." + port
    static QString OffText();                    // "    PRESET OFF"

private:
    QString send(const QString &command);
    void lampOn();
    void readySteps();
    bool readAxis(const QString &command, double scale, double &raw, double &prev);
    void exitProgram(bool withSettings, const QString &text);

    MachineWindow &window_;
    forms::Timer &poll_;
    forms::Timer &lamp_;
    double quotaX_ = 0, quotaY_ = 0;
    bool ended_ = false;
};
