#pragma once
// Posted messages: delivered later to the window's procedure on the thread that runs the
// windows (the application's main thread), from whichever thread posted them.
#include "win32/Dialog.h"

namespace win32 {

// Queues the message for the window and returns at once. FALSE (ERROR_INVALID_HANDLE) for a
// null window, for a window that is gone when posted from the windows' own thread, and when
// no application runs the windows; a window that is gone by the time the message comes up
// gets nothing.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace win32
