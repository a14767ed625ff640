// Video chain and views of the main window.
#include "main.h"

// The bodies from here to the end are empty: a call returns at once, ignores its argument and
// changes no state.
void TFormMain::SetUpVideoChain() {}
void TFormMain::ApplyCameraSettingsAtStart() {}
void TFormMain::LoadGoniometerPicture() {}
void TFormMain::SetCaptureDevice() {}
void TFormMain::EnableCamera() {}
void TFormMain::FreeFrameFilter() {}
void TFormMain::CloseCamera() {}
void TFormMain::SetGaugesVisible(bool) {}
void TFormMain::SetGaugeDigits(int) {}
void TFormMain::SetLiveViewVisible(bool) {}
