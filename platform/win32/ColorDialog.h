#pragma once
// The system colour dialog. Tests answer it through a hook instead of a person.
#include "win32/Dialog.h"

#include <functional>

namespace win32 {

inline constexpr DWORD CC_RGBINIT = 0x1;
inline constexpr DWORD CC_FULLOPEN = 0x2;

struct CHOOSECOLORW {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;       // in: the start colour with CC_RGBINIT; out: the colour picked
    COLORREF *lpCustColors;   // sixteen custom colours, shown and written back
    DWORD Flags;
    LPARAM lCustData;
    void *lpfnHook;
    LPCWSTR lpTemplateName;
};

// Modal over the owner; TRUE when the user picks a colour (rgbResult holds it), FALSE when
// the dialog is cancelled or the structure is unusable (null, wrong size, no custom colours).
BOOL ChooseColorW(CHOOSECOLORW *cc);

// Answers every colour dialog opened while it lives, in place of the real one: the hook
// sees the structure as the caller filled it and returns what ChooseColorW returns.
class ScopedColorDialogHook {
public:
    explicit ScopedColorDialogHook(std::function<BOOL(CHOOSECOLORW *)> hook);
    ~ScopedColorDialogHook();
    ScopedColorDialogHook(const ScopedColorDialogHook &) = delete;
    ScopedColorDialogHook &operator=(const ScopedColorDialogHook &) = delete;

private:
    std::function<BOOL(CHOOSECOLORW *)> m_previous;
};

} // namespace win32
