/*
 * Runs a Qt colour dialog for a caller that fills in a CHOOSECOLORW, converting between COLORREF
 * and QColor both ways. ChooseColorW checks the structure first, so a hook in g_hook does not see
 * an unusable one, and only then turns to the hook or to Qt. ScopedColorDialogHook objects nest:
 * each keeps the hook it replaced, so they must end in reverse order.
 */
#include "win32/ColorDialog.h"

#include "win32/Error.h"

#include <QColor>
#include <QColorDialog>
#include <QWidget>

#include <utility>

namespace win32 {

namespace {

std::function<BOOL(CHOOSECOLORW *)> g_hook;

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF FromQColor(const QColor &c) { return RGB(BYTE(c.red()), BYTE(c.green()), BYTE(c.blue())); }

constexpr int kCustomColors = 16;

} // namespace

ScopedColorDialogHook::ScopedColorDialogHook(std::function<BOOL(CHOOSECOLORW *)> hook)
    : m_previous(std::exchange(g_hook, std::move(hook)))
{
}

ScopedColorDialogHook::~ScopedColorDialogHook() { g_hook = std::move(m_previous); }

BOOL ChooseColorW(CHOOSECOLORW *cc)
{
    if (!cc || cc->lStructSize != sizeof(CHOOSECOLORW) || !cc->lpCustColors) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (g_hook)
        return g_hook(cc);

    QColorDialog dialog(WidgetOf(cc->hwndOwner));
    for (int i = 0; i < kCustomColors && i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, ToQColor(cc->lpCustColors[i]));
    dialog.setCurrentColor((cc->Flags & CC_RGBINIT) ? ToQColor(cc->rgbResult) : QColor(Qt::black));
    const bool picked = dialog.exec() == QDialog::Accepted;
    // Custom colours are written back even when the dialog is cancelled; only rgbResult waits for
    // acceptance.
    for (int i = 0; i < kCustomColors && i < QColorDialog::customCount(); ++i)
        cc->lpCustColors[i] = FromQColor(QColorDialog::customColor(i));
    if (!picked)
        return FALSE;
    cc->rgbResult = FromQColor(dialog.selectedColor());
    return TRUE;
}

} // namespace win32
