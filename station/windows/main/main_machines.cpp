// The main window's machines archive button.
#include "common/Variabili.h"
#include "windows/GeMacchinaQv.h"
#include "windows/main/main.h"

void TFormMain::CMdMacchinaClick()
{
    TVariabili &v = Variabili;
    // The fixed cross-hair: the offset buttons then read the plain axis positions.
    CmdFissa->setDown(true);
    ChangeFrameModes();
    if (!FormMacchina) return;
    FormMacchina->EditMAcchina->clear();
    VisMacchina->setCaption(v.MessageTexts[45]);
    VisMacchinaT->setCaption(v.MessageTexts[45]);
    v.OffsetD = 0;
    v.OffsetL = 0;
    MachineFormDirty = false;
    TabellaMacchina.First();
    FormMacchina->exec();
}
