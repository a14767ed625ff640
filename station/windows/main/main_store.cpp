// The main window's tool store button.
#include "windows/GeCostiQv.h"
#include "windows/main/main.h"

#include <QLineEdit>

void TFormMain::CmdMagazzinoClick()
{
    if (!FormMagazzino) return;
    FormMagazzino->EditUtensile->clear();
    StoreFormDirty = false;
    TabellaCosti.First();
    FormMagazzino->exec();
}
