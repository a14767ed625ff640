#include "win32/MessageQueue.h"

#include "win32/Error.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace win32 {

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!window || !app) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The window list belongs to the windows' thread: only there can it be asked now.
    if (QThread::currentThread() == app->thread() && !IsWindow(window)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    QMetaObject::invokeMethod(
        app,
        [window, message, wParam, lParam] {
            if (IsWindow(window))
                SendMessageW(window, message, wParam, lParam);
        },
        Qt::QueuedConnection);
    return TRUE;
}

} // namespace win32
