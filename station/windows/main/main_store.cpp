// The main window's tool store button.
#include "GeCostiQv.h"
#include "main.h"

#include <QLineEdit>

void TFormMain::CmdMagazzinoClick()
{
    if (!FormMagazzino) return;
    FormMagazzino->EditUtensile->clear();
    StoreFormDirty = false;
    TabellaCosti.First();
    FormMagazzino->exec();
}
