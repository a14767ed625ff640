// The main window's side of the snapshot and of the profile capture: the picture save
// dialog and the saving of the frame the handler copied; the DXF options window and the
// DXF file of the profile the handler captured.
#include "common/Variabili.h"
#include "forms/DialogService.h"
#include "picture/DxfProfile.h"
#include "picture/SnapshotFile.h"
#include "windows/DxfImpostaQv.h"
#include "windows/main/main.h"

namespace {

void reportFileError(const QString &text)
{
    forms::dialogs().message(text, Variabili.ProgramTitle, forms::MsgButtons::Ok, forms::MsgIcon::Error);
}

} // namespace

void TFormMain::SetUpCapture()
{
    CmdSalvaFileBmp->onClick = [this] { CmdSalvaFileBmpClick(); };
    CmdAutocad->onClick = [this] { CmdAutocadClick(); };
}

// ---- Snapshot ----

void TFormMain::CmdSalvaFileBmpClick()
{
    forms::FileDialogRequest req;
    req.initialDir = Variabili.WorkDir;
    req.fileName = SalvaBmpFileName;
    req.filter = SalvaBmpFilterText();
    req.filterIndex = SalvaBmpFilterIndex;
    const forms::FileDialogResult chosen = forms::dialogs().saveFile(req);
    if (!chosen.accepted()) return;
    SalvaBmpFileName = chosen.fileName;
    SalvaBmpFilterIndex = chosen.filterIndex;
    FrameModes.Change([&](::FrameModes &m) {
        m.SnapshotFileName = chosen.fileName;
        m.SnapshotFilterIndex = chosen.filterIndex;
        m.SnapshotRequested = true;
    });
}

void TFormMain::SnapshotDelivered(const SnapshotPicture &shot)
{
    const SnapshotSave saved = SaveSnapshot(shot.Picture, shot.FileName, shot.FilterIndex);
    SalvaBmpFileName = saved.Target.DialogFileName;
    if (!saved.Ok) reportFileError(saved.Error);
}

// ---- Profile capture and DXF ----

void TFormMain::CmdAutocadClick()
{
    Variabili.ProfileColumns.fill(-1);
    Variabili.ProfileRows.fill(-1);
    if (FormDxf) FormDxf->exec();
}

void TFormMain::StartProfileCapture(int stepX, int stepY, bool realUnits)
{
    // The handler takes the request together with its steps.
    FrameModes.Change([&](::FrameModes &m) {
        DxfStepX = stepX;
        DxfStepY = stepY;
        DxfRealUnits = realUnits;
        m.DxfStepX = stepX;
        m.DxfStepY = stepY;
        m.ProfileCaptureRequested = true;
    });
}

void TFormMain::ProfileCaptureDelivered(const CapturedProfile &profile)
{
    Variabili.ProfileColumns = profile.Columns;
    Variabili.ProfileRows = profile.Rows;
    Variabili.ProfileCaptureActive = false;
    WriteProfileDxf();
}

void TFormMain::WriteProfileDxf()
{
    const TVariabili &v = Variabili;
    const ProfileDxf drawing(v.ProfileColumns, v.ProfileRows, DxfRealUnits, v.MmPerPixelD, v.MmPerPixelL);
    // 1: no point captured, no dialog and no file.
    if (!drawing.HasPoints()) return;
    // 2
    forms::FileDialogRequest req;
    req.initialDir = v.WorkDir;
    req.fileName = SaveDxfFileName;
    req.filter = QStringLiteral("DXF (*.dxf)");
    req.defaultExt = QStringLiteral(".dxf");
    const forms::FileDialogResult chosen = forms::dialogs().saveFile(req);
    if (!chosen.accepted()) return;
    SaveDxfFileName = chosen.fileName;
    // 3 to 5
    QString error;
    if (!drawing.Save(chosen.fileName, &error)) reportFileError(error);
}
