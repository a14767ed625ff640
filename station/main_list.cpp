// Databases and tool list of the main window.
#include "main.h"

bool TFormMain::OpenDatabases() { return true; }
void TFormMain::BuildEmptyToolList() {}
void TFormMain::CloseTables() {}
