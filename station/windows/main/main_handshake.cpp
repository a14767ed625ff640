// Handshake with the controller, referencing and axis poll.
#include "common/Variabili.h"
#include "link/ControllerLink.h"
#include "link/MachinePoll.h"
#include "video/Instruments.h"
#include "video/VideoView.h"
#include "windows/GeImpostaQv.h"
#include "windows/main/main.h"

#include <QCoreApplication>
#include <QThread>

namespace {

// The main window's controls as the handshake and the poll change them.
class MainWindowMachine : public MachineWindow {
public:
    // The form holds this object in MachineEffects_, so the reference is to the object's own
    // holder.
    explicit MainWindowMachine(TFormMain &form) : f(form) {}

    // Looked up at each call, not kept: ExitProgram replaces the port object, and later callers
    // then get the new one.
    serial::Port &ControllerPort() override { return *f.ComPort2; }

    void EnableStation() override
    {
        // The casts give the braced list one element type; the loop could not deduce it from the
        // different widget classes.
        for (QWidget *w : {static_cast<QWidget *>(f.ListaTabella), static_cast<QWidget *>(f.CMdMacchina),
                           static_cast<QWidget *>(f.CmdMagazzino), static_cast<QWidget *>(f.CmdDIretta),
                           static_cast<QWidget *>(f.CmdHome), static_cast<QWidget *>(f.CmdVisTool),
                           static_cast<QWidget *>(f.CmdTele), static_cast<QWidget *>(f.CmdBalluff),
                           static_cast<QWidget *>(f.CmdAutocad)})
            w->setEnabled(true);
        f.MenuTabella->setEnabled(true);
        f.LblQx->show();
        f.LblQy->show();
        f.LblNero->show();
        f.SetGaugesVisible(true);
    }

    void ResetForHoming() override
    {
        // Takes back part of what EnableStation gives: the gauges and axis labels are hidden
        // again, and the list buttons return to the state without a selection, in which only
        // inserting is possible.
        f.InserisceCambia->hide();
        f.CmdInserisce->setEnabled(true);
        f.CmdCancella->setEnabled(false);
        f.CmdModifica->setEnabled(false);
        // The selection is gone: nothing to transfer or print.
        f.CmdInvioCnc->setEnabled(false);
        f.CmdPrint->setEnabled(false);
        f.DistUte->setText(Variabili.MessageTexts[90]);
        f.DistPreset->setText(Variabili.MessageTexts[91]);
        f.SetGaugesVisible(false);
        f.LblQx->hide();
        f.LblNero->hide();
        f.LblQy->hide();
    }

    void SetMachineCaption(const QString &text) override
    {
        f.VisMacchina->setCaption(text);
        // Paints at once. An update would wait for the event loop, and the text would not appear
        // while the caller is still busy.
        f.VisMacchina->repaint();
    }

    void EnableCamera() override { f.EnableCamera(); }

    void PressFixedCrossHair() override
    {
        f.CmdFissa->setDown(true);
        f.SyncFrameModes();
    }

    bool FixedCrossHairDown() const override { return f.CmdFissa->isDown(); }
    bool EccentricDown() const override { return f.CmdEccentrico->isDown(); }

    void ShowAxisValues(double quotaX, double quotaY) override
    {
        // Both gauges of an axis get the same value; one that does not exist is passed over.
        for (video::TILSegmentGauge *g : {f.QuotaX, f.QuotaXT})
            if (g) g->setValue(quotaX);
        for (video::TILSegmentGauge *g : {f.QuotaY, f.QuotaYT})
            if (g) g->setValue(quotaY);
    }

    void ShowLivePicture() override
    {
        f.Image1->setPicture(f.DemoImage->picture());
        f.SetLiveViewVisible(true);
        // VisUte comes back only if VisqT has not been hidden.
        if (f.VisUte && !f.VisqT->isHidden()) f.VisUte->show();
    }

    void ShowPausePicture() override
    {
        f.Image1->setPicture(f.ImmaginePausa->picture());
        f.SetLiveViewVisible(false);
        // The pause picture of its own is shown only in exchange for a VisUte that was on view;
        // otherwise Image1 alone carries it.
        if (f.VisUte && !f.VisUte->isHidden()) {
            f.VisUte->hide();
            f.Panel1->hide();
            f.ImmaginePausa->show();
        }
    }

    void ShowSettingsModal() override
    {
        if (FormImposta) FormImposta->exec();
    }

    void ExitProgram() override
    {
        // The order matters: the tables and the frame filter go first, then the port is closed and
        // given half a second before its object is replaced, and the camera is closed after that.
        f.CloseTables();
        f.FreeFrameFilter();
        f.ComPort2->SetActive(false);
        PauseMs(500);
        // Freed: whatever still asks for the port finds a closed one.
        f.ComPort2.reset(new serial::Port);
        // The pointer set earlier would dangle after the reset, so the new, unopened port is
        // registered at once.
        SetMachinePort(f.ComPort2.get());
        f.CloseCamera();
        f.EndWithoutShutdown();
        // The first showing comes before the message loop runs: end it as soon as it starts.
        if (QThread::currentThread()->loopLevel() == 0)
            QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); },
                                      Qt::QueuedConnection);
    }

private:
    TFormMain &f;
};

} // namespace

MachinePoll &TFormMain::Machine()
{
    // Built on first use, which also connects the timers and the clicks below. Until something
    // calls Machine(), those handlers do nothing; FormShow is the call that starts the handshake.
    if (!MachinePoll_) {
        MachineEffects_ = std::make_shared<MainWindowMachine>(*this);
        // The poll takes a reference to the effects object, so that object is created first and
        // both are kept as members.
        MachinePoll_ = std::make_shared<MachinePoll>(*MachineEffects_, *RtCk, *TimerLuce);
        RtCk->onTimer = [this] { RtCkTimer(); };
        TimerLuce->onTimer = [this] { TimerLuceTimer(); };
        Image1->onClick = [this] { ImmaginePausaClick(); };
        ImmaginePausa->onClick = [this] { ImmaginePausaClick(); };
        CmdHome->onClick = [this] { CmdHomeClick(); };
        VisMacchina->onDblClick = [this] { VisMacchinaDblClick(); };
    }
    return *MachinePoll_;
}

// Handshake may end in ExitProgram, before any event loop runs.
void TFormMain::FormShow() { Machine().Handshake(); }
void TFormMain::RtCkTimer() { PollMeasuringMachine(); }
void TFormMain::PollMeasuringMachine() { Machine().PollMeasuringMachine(); }
void TFormMain::TimerLuceTimer() { Machine().LampOff(); }
void TFormMain::ImmaginePausaClick() { Machine().WakeByClick(); }
void TFormMain::CmdHomeClick()
{
    // Comes before ChangeFrameModes, so that the modes are filled from the state it leaves behind.
    Machine().HomeAgain();
    ChangeFrameModes();   // the frame handler follows the reset radius mode
}
void TFormMain::VisMacchinaDblClick() { Machine().TakeAsReferenced(); }
