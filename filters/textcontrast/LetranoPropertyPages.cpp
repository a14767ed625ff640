/*
 * Drives three settings dialogs of a video filter from tables of value rows, each row tying a
 * trackbar and an up-down to one getter and one setter. The base class runs the life cycle:
 * OnConnect takes the filter's interface and a baseline, OnActivate fills the controls from live
 * values, scroll and command messages write through to the filter, and OnDisconnect writes the
 * baseline back before releasing the interface. The derived pages supply the baseline fields, the
 * control setup and the messages that are not scrolling. The dirty flag decides whether showing a
 * page again may renew the baseline.
 */
#include "LetranoPropertyPages.h"

#include "VideoFormat.h"

#include "win32/Module.h"
#include "win32/Resources.h"

#include <new>

using namespace win32;
using com::DWORD;
using com::HRESULT;

namespace {

// Dialogs, titles and controls.
constexpr int IDD_GENERAL = 100, IDD_ALGORITHM = 101, IDD_DEBUG = 102;
constexpr int IDS_GENERAL = 100, IDS_ALGORITHM = 101, IDS_DEBUG = 114;
constexpr int IDC_BACKGROUND = 1001, IDC_FOREGROUND = 1002, IDC_MODE = 1003, IDC_AUTOINVERT = 1004;
constexpr int IDC_RESTORE_DEFAULTS = 1005;
constexpr int IDC_REGIONSX_TRACKBAR = 1023, IDC_REGIONSY_TRACKBAR = 1024;
constexpr int IDC_SENSITIVITY_TRACKBAR = 1025, IDC_CONVERGENCE_TRACKBAR = 1009, IDC_MIN_TRACKBAR = 1012,
              IDC_MAX_TRACKBAR = 1015, IDC_STEP_TRACKBAR = 1018;

// The item data is the mode number itself, and selection goes by that data, so these entries can
// be reordered without changing what the filter receives.
const LetranoComboChoice ModeChoices[] = {{0, 110}, {1, 111}, {2, 112}};
// The item data is a COLORREF (0x00BBGGRR, so 0x0000FF is red) and serves to paint the swatch. The
// filter is given the list position instead: picking the second entry sends 1. The order is
// therefore part of the meaning and has to match the converters' colour tables.
const LetranoComboChoice ColorChoices[] = {{0x000000, 102}, {0x0000FF, 103}, {0x00FF00, 104}, {0xFF0000, 105},
                                           {0xFFFF00, 106}, {0xFF00FF, 107}, {0x00FFFF, 108}, {0xFFFFFF, 109}};

// The page's constructor passes the number of rows by hand; it must change together with this
// table, because the base class loops over that count.
const LetranoValueRow GeneralRows[] = {
    {IDC_REGIONSX_TRACKBAR, 1019, 1020, 1, 160, &ILetrano::GetRegionsX, &ILetrano::SetRegionsX},
    {IDC_REGIONSY_TRACKBAR, 1021, 1022, 1, 90, &ILetrano::GetRegionsY, &ILetrano::SetRegionsY},
};
// In the order the page sets them up.
const LetranoValueRow AlgorithmRows[] = {
    {IDC_SENSITIVITY_TRACKBAR, 1026, 1027, 0, 255, &ILetrano::GetSensitivity, &ILetrano::SetSensitivity},
    {IDC_CONVERGENCE_TRACKBAR, 1007, 1008, 1, 50, &ILetrano::GetConvergence, &ILetrano::SetConvergence},
    {IDC_STEP_TRACKBAR, 1016, 1017, 1, 10, &ILetrano::GetThresholdStep, &ILetrano::SetThresholdStep},
    {IDC_MIN_TRACKBAR, 1010, 1011, 0, 255, &ILetrano::GetThresholdMin, &ILetrano::SetThresholdMin},
    {IDC_MAX_TRACKBAR, 1013, 1014, 0, 255, &ILetrano::GetThresholdMax, &ILetrano::SetThresholdMax},
};
// Control ids have to be unique within one dialog, not across pages: 1015 is an up-down here and
// the maximum's trackbar on the algorithm page.
const LetranoValueRow DebugRows[] = {
    {1013, 1014, 1015, 1, 64, &ILetrano::GetDelta, &ILetrano::SetDelta},
    {1016, 1017, 1018, 1, 60, &ILetrano::GetFrames, &ILetrano::SetFrames},
};

// Shared body of the class factories. The nothrow form of new turns a failed allocation into a
// null page and E_OUTOFMEMORY instead of an exception crossing the COM boundary; on success phr is
// left as the caller set it.
template <class Page> com::CUnknown *NewPage(com::IUnknown *pUnk, HRESULT *phr)
{
    auto *page = new (std::nothrow) Page(pUnk);
    if (!page && phr)
        *phr = com::E_OUTOFMEMORY;
    return page;
}

// The getter's result is ignored: the variable starts at the fallback, so a getter that fails
// without writing still yields a defined value.
DWORD Value(ILetrano *filter, HRESULT (ILetrano::*get)(DWORD *), DWORD fallback)
{
    DWORD v = fallback;
    (filter->*get)(&v);
    return v;
}

} // namespace

void FillComboBox(HWND combo, const LetranoComboChoice *choices, int count)
{
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    // The strings live in this library's resources, not in the host program's, so the name here
    // must be the file name the library is loaded under.
    HINSTANCE module = GetModuleHandleW(u"Letrano.dll");
    for (int i = 0; i < count; ++i) {
        WCHAR text[256];
        // A skipped entry moves the later ones up by one position. Selection by item data copes
        // with that, but the colour boxes work by position and rely on all eight strings loading.
        if (LoadStringW(module, choices[i].stringId, text, 256) <= 0)
            continue;
        // The box reports where it put the string, which in a sorted box need not be the end; the
        // item data must go to that position and not to i.
        const LRESULT index = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        if (index != CB_ERR && index >= 0)
            SendMessageW(combo, CB_SETITEMDATA, WPARAM(index), LPARAM(choices[i].data));
    }
}

// CB_SETCURSEL raises no CBN_SELCHANGE, so selecting here does not come back through OnCommand and
// does not write to the filter.
void SelectComboItemByData(HWND combo, UINT_PTR value)
{
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        if (UINT_PTR(SendMessageW(combo, CB_GETITEMDATA, WPARAM(i), 0)) == value) {
            SendMessageW(combo, CB_SETCURSEL, WPARAM(i), 0);
            return;
        }
    }
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
}

// ---- shared ----

CLetranoPropertyPage::CLetranoPropertyPage(const char *pName, com::IUnknown *pUnk, int dialogId, int titleId,
                                           const LetranoValueRow *rows, int rowCount)
    : CBasePropertyPage(pName, pUnk, dialogId, titleId), m_pRows(rows), m_nRows(rowCount)
{
}

CLetranoPropertyPage::~CLetranoPropertyPage() = default;

// A failed QueryInterface is returned as it is, and the page then has no filter: OnActivate
// refuses to show it and messages get the default handling.
HRESULT CLetranoPropertyPage::OnConnect(com::IUnknown *pUnknown)
{
    if (!pUnknown)
        return com::E_POINTER;
    HRESULT hr = pUnknown->QueryInterface(IID_ILetrano, m_pFilter.PutVoid());
    // A page that is never shown writes back what the filter had, not the page's defaults.
    if (com::SUCCEEDED(hr) && m_pFilter)
        ReadBaseline();
    return hr;
}

// Runs on every close. With 16 horizontal regions at connect, a drag to 40 and no Apply, this sets
// 16 again; had 40 been applied, the baseline would be 40 and the write would change nothing.
HRESULT CLetranoPropertyPage::OnDisconnect()
{
    if (!m_pFilter)
        return com::S_OK;
    // Must come before Reset, since the derived pages write through m_pFilter without testing it.
    WriteBaseline();
    m_pFilter.Reset();
    return com::S_OK;
}

HRESULT CLetranoPropertyPage::OnActivate()
{
    const INITCOMMONCONTROLSEX icc = {sizeof(INITCOMMONCONTROLSEX), ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
    if (!InitCommonControlsEx(&icc))
        return com::E_FAIL;
    if (!m_pFilter)
        return com::E_FAIL;
    // Changes not applied yet keep the baseline they started from, so that closing the frame
    // without Apply undoes them even after the page was shown again.
    if (!m_bDirty)
        ReadBaseline();
    // The controls show the filter's live values, not the baseline, so changes still waiting for
    // Apply are visible when the user returns to the page.
    InitControls();
    return com::S_OK;
}

// Sends nothing, because each control change has already reached the filter; what moves is the
// state that OnDisconnect will restore.
HRESULT CLetranoPropertyPage::OnApplyChanges()
{
    if (!m_pFilter)
        return com::E_POINTER;
    ReadBaseline();
    return com::S_OK;
}

void CLetranoPropertyPage::InitRow(const LetranoValueRow &row, DWORD value)
{
    InitTrackbar(m_hwnd, row.trackbar, int(row.minimum), int(row.maximum), int(value));
    InitUpDown(m_hwnd, row.updown, int(row.minimum), int(row.maximum), int(value));
}

// Moves the two controls without calling the row's setter, so the caller has to set the filter's
// value as well. An id that is in no row does nothing.
void CLetranoPropertyPage::SetRowPosition(int trackbar, DWORD value)
{
    for (int i = 0; i < m_nRows; ++i) {
        if (m_pRows[i].trackbar != trackbar)
            continue;
        SendDlgItemMessageW(m_hwnd, m_pRows[i].trackbar, TBM_SETPOS, TRUE, LPARAM(value));
        SendDlgItemMessageW(m_hwnd, m_pRows[i].updown, UDM_SETPOS32, 0, LPARAM(value));
    }
}

INT_PTR CLetranoPropertyPage::Result(HRESULT hr, HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Tests for S_OK itself rather than for success: a setter answering S_FALSE leaves the page
    // clean and the message unhandled.
    if (hr == com::S_OK) {
        SetDirty();
        return TRUE;
    }
    return CBasePropertyPage::OnReceiveMessage(hwnd, uMsg, wParam, lParam);
}

INT_PTR CLetranoPropertyPage::OnPageMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return CBasePropertyPage::OnReceiveMessage(hwnd, uMsg, wParam, lParam);
}

// Value rows come first, then the page's own messages. Before OnConnect and after OnDisconnect
// everything goes to the base class, which is why the OnPageMessage overrides can use m_pFilter
// without a null test.
INT_PTR CLetranoPropertyPage::OnReceiveMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (m_pFilter && (uMsg == WM_HSCROLL || uMsg == WM_VSCROLL)) {
        // For scroll messages from a control, lParam holds the control's window handle; the id
        // found from it picks the row.
        const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
        for (int i = 0; i < m_nRows; ++i) {
            const LetranoValueRow &row = m_pRows[i];
            if (uMsg == WM_HSCROLL && id == row.trackbar) {
                // The position is asked of the trackbar because wParam carries it for thumb
                // movements only, not for keys or clicks on the channel.
                const LRESULT pos = SendDlgItemMessageW(hwnd, row.trackbar, TBM_GETPOS, 0, 0);
                SendDlgItemMessageW(hwnd, row.updown, UDM_SETPOS32, 0, LPARAM(pos));
                return Result((m_pFilter.Get()->*row.set)(DWORD(pos)), hwnd, uMsg, wParam, lParam);
            }
            if (uMsg == WM_VSCROLL && id == row.updown) {
                const LRESULT pos = SendDlgItemMessageW(hwnd, row.updown, UDM_GETPOS32, 0, 0);
                // The partner control is moved to the same position so that trackbar and up-down
                // agree; setting it by message does not start another round of scroll messages.
                SendDlgItemMessageW(hwnd, row.trackbar, TBM_SETPOS, TRUE, LPARAM(pos));
                return Result((m_pFilter.Get()->*row.set)(DWORD(pos)), hwnd, uMsg, wParam, lParam);
            }
        }
    }
    if (m_pFilter)
        return OnPageMessage(hwnd, uMsg, wParam, lParam);
    return CBasePropertyPage::OnReceiveMessage(hwnd, uMsg, wParam, lParam);
}

// ---- General ----

com::CUnknown *CGeneralPropertyPage::CreateInstance(com::IUnknown *pUnk, HRESULT *phr)
{
    return NewPage<CGeneralPropertyPage>(pUnk, phr);
}

CGeneralPropertyPage::CGeneralPropertyPage(com::IUnknown *pUnk)
    : CLetranoPropertyPage("Letrano General Property Page", pUnk, IDD_GENERAL, IDS_GENERAL, GeneralRows, 2)
{
}

void CGeneralPropertyPage::ReadBaseline()
{
    m_pFilter->GetMode(&m_Mode);
    m_pFilter->GetBackgroundColor(&m_BackgroundColor);
    m_pFilter->GetForegroundColor(&m_ForegroundColor);
    m_pFilter->GetAutoInvert(&m_AutoInvert);
    m_pFilter->GetRegionsX(&m_RegionsX);
    m_pFilter->GetRegionsY(&m_RegionsY);
}

// Fields that a getter did not fill go back as the defaults they were declared with or as the last
// values read.
void CGeneralPropertyPage::WriteBaseline()
{
    m_pFilter->SetMode(m_Mode);
    m_pFilter->SetForegroundColor(m_ForegroundColor);
    m_pFilter->SetBackgroundColor(m_BackgroundColor);
    m_pFilter->SetAutoInvert(m_AutoInvert);
    m_pFilter->SetRegionsX(m_RegionsX);
    m_pFilter->SetRegionsY(m_RegionsY);
}

void CGeneralPropertyPage::InitControls()
{
    ILetrano *f = m_pFilter.Get();
    HWND mode = GetDlgItem(m_hwnd, IDC_MODE);
    FillComboBox(mode, ModeChoices, 3);
    // Mode is matched by item data, unlike the two colours below, whose value is used directly as
    // the list position.
    SelectComboItemByData(mode, Value(f, &ILetrano::GetMode, m_Mode));
    FillComboBox(GetDlgItem(m_hwnd, IDC_BACKGROUND), ColorChoices, 8);
    SendDlgItemMessageW(m_hwnd, IDC_BACKGROUND, CB_SETCURSEL, Value(f, &ILetrano::GetBackgroundColor, m_BackgroundColor),
                        0);
    FillComboBox(GetDlgItem(m_hwnd, IDC_FOREGROUND), ColorChoices, 8);
    SendDlgItemMessageW(m_hwnd, IDC_FOREGROUND, CB_SETCURSEL, Value(f, &ILetrano::GetForegroundColor, m_ForegroundColor),
                        0);
    // Starts from the baseline for the same reason as Value, which cannot be used here because the
    // getter takes a BOOLEAN.
    BOOLEAN invert = m_AutoInvert;
    f->GetAutoInvert(&invert);
    CheckDlgButton(m_hwnd, IDC_AUTOINVERT, invert ? BST_CHECKED : BST_UNCHECKED);
    for (const LetranoValueRow &row : GeneralRows)
        InitRow(row, Value(f, row.get, row.minimum));
}

INT_PTR CGeneralPropertyPage::OnCommand(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    // WM_COMMAND packs the control id in the low word and the notification code in the high word.
    // Cases that break out of the switch end in the default handling.
    const int id = LOWORD(DWORD_PTR(wParam));
    const WORD code = HIWORD(DWORD_PTR(wParam));
    switch (id) {
    case IDC_BACKGROUND:
    case IDC_FOREGROUND: {
        if (code != CBN_SELCHANGE)
            break;
        const DWORD index = DWORD(SendDlgItemMessageW(hwnd, id, CB_GETCURSEL, 0, 0));
        const HRESULT hr = id == IDC_BACKGROUND ? m_pFilter->SetBackgroundColor(index)
                                                : m_pFilter->SetForegroundColor(index);
        return Result(hr, hwnd, WM_COMMAND, wParam, lParam);
    }
    case IDC_MODE: {
        if (code != CBN_SELCHANGE)
            break;
        const LRESULT sel = SendDlgItemMessageW(hwnd, IDC_MODE, CB_GETCURSEL, 0, 0);
        // With nothing selected there is no item data to read, so mode 0 is sent.
        const DWORD mode = sel == CB_ERR ? 0 : DWORD(SendDlgItemMessageW(hwnd, IDC_MODE, CB_GETITEMDATA, WPARAM(sel), 0));
        return Result(m_pFilter->SetMode(mode), hwnd, WM_COMMAND, wParam, lParam);
    }
    case IDC_AUTOINVERT:
        return Result(m_pFilter->SetAutoInvert(IsDlgButtonChecked(hwnd, IDC_AUTOINVERT) == BST_CHECKED ? 1 : 0), hwnd,
                      WM_COMMAND, wParam, lParam);
    case IDC_RESTORE_DEFAULTS:
        // The values are the ones the page's fields are declared with. Each setter is paired with
        // a control update, because neither triggers the other.
        m_pFilter->SetMode(1);
        SelectComboItemByData(GetDlgItem(hwnd, IDC_MODE), 1);
        m_pFilter->SetBackgroundColor(7);
        SendDlgItemMessageW(hwnd, IDC_BACKGROUND, CB_SETCURSEL, 7, 0);
        m_pFilter->SetForegroundColor(0);
        SendDlgItemMessageW(hwnd, IDC_FOREGROUND, CB_SETCURSEL, 0, 0);
        m_pFilter->SetAutoInvert(0);
        CheckDlgButton(hwnd, IDC_AUTOINVERT, BST_UNCHECKED);
        m_pFilter->SetRegionsX(16);
        SetRowPosition(IDC_REGIONSX_TRACKBAR, 16);
        m_pFilter->SetRegionsY(9);
        SetRowPosition(IDC_REGIONSY_TRACKBAR, 9);
        // Restored defaults count as an ordinary unapplied change: closing without Apply still
        // brings the baseline back.
        SetDirty();
        return TRUE;
    default: break;
    }
    return CBasePropertyPage::OnReceiveMessage(hwnd, WM_COMMAND, wParam, lParam);
}

// Paints one entry of an owner-drawn colour box: a swatch in the item's colour, then its name,
// then the focus frame. Device context objects are put back before returning.
INT_PTR CGeneralPropertyPage::OnDrawItem(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    auto *dis = reinterpret_cast<DRAWITEMSTRUCT *>(lParam);
    if (!dis || dis->CtlType != ODT_COMBOBOX)
        return CBasePropertyPage::OnReceiveMessage(hwnd, WM_DRAWITEM, wParam, lParam);
    HDC dc = dis->hDC;
    const RECT &r = dis->rcItem;
    if (dis->itemAction & ODA_DRAWENTIRE) {
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(DC_BRUSH));
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(DC_PEN));
        SetDCBrushColor(dc, COLORREF(dis->itemData));
        // The swatch is about twice as wide as the row is high. For a row from 0 to 16 starting at
        // x = 0, the right edge is 2 * 17 = 34, the text background starts at 39 and the text at
        // 41.
        const LONG swatchRight = r.left + 2 * (r.bottom - r.top + 1);
        Rectangle(dc, r.left + 2, r.top + 2, swatchRight, r.bottom - 2);
        SelectObject(dc, oldPen);
        // The stock brush is still selected; recolouring it to the context's background colour
        // clears the text area without creating a brush that would have to be deleted.
        SetDCBrushColor(dc, GetBkColor(dc));
        RECT text = {swatchRight + 5, r.top + 2, r.right - 2, r.bottom - 2};
        FillRect(dc, &text, reinterpret_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
        SelectObject(dc, oldBrush);
        WCHAR label[256] = {};
        const LRESULT length = SendMessageW(dis->hwndItem, CB_GETLBTEXTLEN, dis->itemID, 0);
        // CB_GETLBTEXT takes no buffer size, so the length is checked first. 255 characters plus
        // the terminator just fit; a longer or unavailable text leaves the label empty.
        if (length != CB_ERR && length >= 0 && length < 256)
            SendMessageW(dis->hwndItem, CB_GETLBTEXT, dis->itemID, reinterpret_cast<LPARAM>(label));
        text.left += 2;
        DrawTextW(dc, label, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    // DrawFocusRect inverts pixels, so a second call on the same rectangle removes the frame. A
    // selected item gets it on a full draw or a selection change; an unselected one gets the call
    // on a selection change only, to erase the old frame.
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    if ((selected && (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) ||
        (!selected && (dis->itemAction & ODA_SELECT)))
        DrawFocusRect(dc, &r);
    return TRUE;
}

INT_PTR CGeneralPropertyPage::OnPageMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_COMMAND)
        return OnCommand(hwnd, wParam, lParam);
    if (uMsg == WM_DRAWITEM)
        return OnDrawItem(hwnd, wParam, lParam);
    return CBasePropertyPage::OnReceiveMessage(hwnd, uMsg, wParam, lParam);
}

// ---- Algorithm ----

com::CUnknown *CAlgorithmPropertyPage::CreateInstance(com::IUnknown *pUnk, HRESULT *phr)
{
    return NewPage<CAlgorithmPropertyPage>(pUnk, phr);
}

CAlgorithmPropertyPage::CAlgorithmPropertyPage(com::IUnknown *pUnk)
    : CLetranoPropertyPage("Letrano Algorithm Property Page", pUnk, IDD_ALGORITHM, IDS_ALGORITHM, AlgorithmRows, 5)
{
}

void CAlgorithmPropertyPage::ReadBaseline()
{
    m_pFilter->GetSensitivity(&m_Sensitivity);
    m_pFilter->GetConvergence(&m_Convergence);
    m_pFilter->GetThresholdStep(&m_ThresholdStep);
    m_pFilter->GetThresholdMin(&m_ThresholdMin);
    m_pFilter->GetThresholdMax(&m_ThresholdMax);
}

void CAlgorithmPropertyPage::WriteBaseline()
{
    m_pFilter->SetSensitivity(m_Sensitivity);
    m_pFilter->SetConvergence(m_Convergence);
    m_pFilter->SetThresholdStep(m_ThresholdStep);
    m_pFilter->SetThresholdMin(m_ThresholdMin);
    m_pFilter->SetThresholdMax(m_ThresholdMax);
}

void CAlgorithmPropertyPage::InitControls()
{
    for (const LetranoValueRow &row : AlgorithmRows)
        InitRow(row, Value(m_pFilter.Get(), row.get, row.minimum));
}

// Handles the restore button alone; rows are already dealt with by the base class before this is
// reached.
INT_PTR CAlgorithmPropertyPage::OnPageMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_COMMAND && LOWORD(DWORD_PTR(wParam)) == IDC_RESTORE_DEFAULTS) {
        // Same pairing of setter and control as on the general page, again with the values the
        // fields are declared with.
        m_pFilter->SetSensitivity(0);
        SetRowPosition(IDC_SENSITIVITY_TRACKBAR, 0);
        m_pFilter->SetConvergence(2);
        SetRowPosition(IDC_CONVERGENCE_TRACKBAR, 2);
        m_pFilter->SetThresholdMin(0);
        SetRowPosition(IDC_MIN_TRACKBAR, 0);
        m_pFilter->SetThresholdMax(255);
        SetRowPosition(IDC_MAX_TRACKBAR, 255);
        m_pFilter->SetThresholdStep(5);
        SetRowPosition(IDC_STEP_TRACKBAR, 5);
        SetDirty();
        return TRUE;
    }
    return CBasePropertyPage::OnReceiveMessage(hwnd, uMsg, wParam, lParam);
}

// ---- Debug ----

com::CUnknown *CDebugPropertyPage::CreateInstance(com::IUnknown *pUnk, HRESULT *phr)
{
    return NewPage<CDebugPropertyPage>(pUnk, phr);
}

// This page has no OnPageMessage override, so anything but row scrolling takes the default
// handling.
CDebugPropertyPage::CDebugPropertyPage(com::IUnknown *pUnk)
    : CLetranoPropertyPage("Letrano Debug Property Page", pUnk, IDD_DEBUG, IDS_DEBUG, DebugRows, 2)
{
}

void CDebugPropertyPage::ReadBaseline()
{
    m_pFilter->GetDelta(&m_Delta);
    m_pFilter->GetFrames(&m_Frames);
}

void CDebugPropertyPage::WriteBaseline()
{
    m_pFilter->SetDelta(m_Delta);
    m_pFilter->SetFrames(m_Frames);
}

void CDebugPropertyPage::InitControls()
{
    for (const LetranoValueRow &row : DebugRows)
        InitRow(row, Value(m_pFilter.Get(), row.get, row.minimum));
}
