// The main window's launcher buttons: tool-tag hand-off, program of EseguiQv.TXT,
// calculator, help and the settings window.
#include "launch/Launchers.h"
#include "video/Instruments.h"
#include "windows/GeImpostaQv.h"
#include "windows/main/main.h"

void TFormMain::SetUpLaunchers()
{
    CmdBalluff->onClick = [this] { CmdBalluffClick(); };
    CmdExe->onClick = [this] { CmdExeClick(); };
    CmdCalc->onClick = [this] { CmdCalcClick(); };
    CmdHelp->onClick = [this] { CmdHelpClick(); };
    CmdImposta->onClick = [this] { CmdImpostaClick(); };
    // Help numbers run from 100 to 220 in steps of ten, one for each control. The 100 of CmdHelp
    // is also the page CmdHelpClick opens, so the two must be changed together.
    const std::pair<QWidget *, int> contexts[] = {
        {CmdHelp, 100},     {CmdPrint, 110},     {CmdAutocad, 120}, {CmdBalluff, 130}, {CmdCalc, 140},
        {CmdExe, 150},      {CmdFine, 160},      {CmdHome, 170},    {CmdImposta, 180}, {CMdMacchina, 190},
        {CmdMagazzino, 200}, {CmdDIretta, 210}, {CmdVisTool, 220},
    };
    for (const auto &[control, context] : contexts) launchers::SetHelpContext(control, context);
    launchers::InstallHelpKey(this);
}

void TFormMain::CmdBalluffClick()
{
    // A gauge that does not exist hands over 0.0, which the receiver cannot tell from a real zero
    // reading.
    launchers::HandOverToToolTag(QuotaX ? QuotaX->value() : 0.0, QuotaY ? QuotaY->value() : 0.0);
}

void TFormMain::CmdExeClick() { launchers::RunEseguiQv(); }

void TFormMain::CmdCalcClick() { launchers::StartCalculator(); }

void TFormMain::CmdHelpClick() { launchers::ShowHelpContext(100); }

void TFormMain::CmdImpostaClick()
{
    // The window is modal: the click handler returns only when the settings are closed, and does
    // nothing if the window was never created.
    if (FormImposta) FormImposta->exec();
}
