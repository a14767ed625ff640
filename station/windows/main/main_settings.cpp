// The main window's side of the station settings window: the lamp command with the poll
// paused, the start of the reticle calibration, the saved values that act at once and the
// camera's dialogs.
#include "common/Variabili.h"
#include "link/ControllerLink.h"
#include "video/CaptureDialog.h"
#include "video/CapturePinDialog.h"
#include "windows/main/main.h"

void TFormMain::SendPausingPoll(const QString &command)
{
    const bool polling = RtCk->enabled();
    RtCk->setEnabled(false);
    QString reply;
    SendMachineCommand(command, reply);
    RtCk->setEnabled(polling);
}

void TFormMain::PrepareReticleCalibration()
{
    TVariabili &v = Variabili;
    CmdFissa->setDown(false);
    v.OffsetD = 0;
    v.OffsetL = 0;
    v.SelectedMachine.clear();
    VisMacchina->setCaption(v.MessageTexts[45]);
    VisMacchinaT->setCaption(v.MessageTexts[45]);
    ChangeFrameModes();
}

void TFormMain::ApplySavedSettings()
{
    SetGaugeDigits(Variabili.UnitFactor != 1 ? 4 : 3);
    ChangeFrameModes();
}

void TFormMain::ShowCameraDialog(CameraDialog kind)
{
    if (!Chain) return;
    if (kind == CameraDialog::CaptureFilter) video::showVideoCaptureDialog(Chain->camera, this);
    else video::showVideoCapturePinDialog(Chain->camera, this);
}
