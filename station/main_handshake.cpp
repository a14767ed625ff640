// Handshake with the controller, referencing and axis poll.
#include "main.h"

void TFormMain::FormShow() {}
