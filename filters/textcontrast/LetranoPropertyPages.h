#pragma once
// The Letrano filter's General, Algorithm and Debug pages. Every control change goes to the
// filter at once; Apply makes the filter's values the page's baseline, and closing the frame
// without Apply writes the baseline back.
#include "ILetrano.h"

#include "BasePropertyPage.h"

#include "com/ComPtr.h"

// One value of a page: trackbar, read-only edit and up-down, with its range and its
// getter and setter.
struct LetranoValueRow {
    int trackbar;
    int edit;
    int updown;
    com::DWORD minimum;
    com::DWORD maximum;
    com::HRESULT (ILetrano::*get)(com::DWORD *);
    com::HRESULT (ILetrano::*set)(com::DWORD);
};

// An item of a combo box: its item data and the number of its string.
struct LetranoComboChoice {
    win32::UINT_PTR data;
    win32::UINT stringId;
};

// Empties the box and adds each entry whose string loads from the library's string table,
// with its item data.
void FillComboBox(win32::HWND combo, const LetranoComboChoice *choices, int count);
// Selects the first item with that item data, else the first item.
void SelectComboItemByData(win32::HWND combo, win32::UINT_PTR value);

// What the three pages share: the filter's interface from OnConnect to OnDisconnect, the
// value rows and their scroll messages.
class CLetranoPropertyPage : public CBasePropertyPage {
public:
    CLetranoPropertyPage(const char *pName, com::IUnknown *pUnk, int dialogId, int titleId,
                         const LetranoValueRow *rows, int rowCount);
    ~CLetranoPropertyPage() override;

    com::HRESULT OnConnect(com::IUnknown *pUnknown) override;
    com::HRESULT OnDisconnect() override;
    com::HRESULT OnActivate() override;
    com::HRESULT OnApplyChanges() override;
    win32::INT_PTR OnReceiveMessage(win32::HWND hwnd, win32::UINT uMsg, win32::WPARAM wParam,
                                    win32::LPARAM lParam) override;

protected:
    // The page's own values from the filter's getters, and back through its setters.
    virtual void ReadBaseline() = 0;
    virtual void WriteBaseline() = 0;
    // Sets up the controls from the filter's current values.
    virtual void InitControls() = 0;
    // Messages beyond the value rows; the default handling when not overridden.
    virtual win32::INT_PTR OnPageMessage(win32::HWND hwnd, win32::UINT uMsg, win32::WPARAM wParam,
                                         win32::LPARAM lParam);

    // Trackbar and up-down of a row set up with its range and the value.
    void InitRow(const LetranoValueRow &row, com::DWORD value);
    // Trackbar and up-down of the row whose trackbar is that id, set to the value.
    void SetRowPosition(int trackbar, com::DWORD value);
    // A setter's result: S_OK makes the page dirty and the message handled; any other
    // result goes to the default handling.
    win32::INT_PTR Result(com::HRESULT hr, win32::HWND hwnd, win32::UINT uMsg, win32::WPARAM wParam,
                          win32::LPARAM lParam);

    com::ComPtr<ILetrano> m_pFilter;

private:
    const LetranoValueRow *m_pRows;
    int m_nRows;
};

class CGeneralPropertyPage : public CLetranoPropertyPage {
public:
    static com::CUnknown *CreateInstance(com::IUnknown *pUnk, com::HRESULT *phr);
    explicit CGeneralPropertyPage(com::IUnknown *pUnk);

protected:
    void ReadBaseline() override;
    void WriteBaseline() override;
    void InitControls() override;
    win32::INT_PTR OnPageMessage(win32::HWND hwnd, win32::UINT uMsg, win32::WPARAM wParam,
                                 win32::LPARAM lParam) override;

private:
    win32::INT_PTR OnCommand(win32::HWND hwnd, win32::WPARAM wParam, win32::LPARAM lParam);
    win32::INT_PTR OnDrawItem(win32::HWND hwnd, win32::WPARAM wParam, win32::LPARAM lParam);

    com::DWORD m_Mode = 1;
    com::DWORD m_ForegroundColor = 0;
    com::DWORD m_BackgroundColor = 7;
    BOOLEAN m_AutoInvert = 0;
    com::DWORD m_RegionsX = 16;
    com::DWORD m_RegionsY = 9;
};

class CAlgorithmPropertyPage : public CLetranoPropertyPage {
public:
    static com::CUnknown *CreateInstance(com::IUnknown *pUnk, com::HRESULT *phr);
    explicit CAlgorithmPropertyPage(com::IUnknown *pUnk);

protected:
    void ReadBaseline() override;
    void WriteBaseline() override;
    void InitControls() override;
    win32::INT_PTR OnPageMessage(win32::HWND hwnd, win32::UINT uMsg, win32::WPARAM wParam,
                                 win32::LPARAM lParam) override;

private:
    com::DWORD m_Sensitivity = 0;
    com::DWORD m_Convergence = 2;
    com::DWORD m_ThresholdStep = 5;
    com::DWORD m_ThresholdMin = 0;
    com::DWORD m_ThresholdMax = 255;
};

class CDebugPropertyPage : public CLetranoPropertyPage {
public:
    static com::CUnknown *CreateInstance(com::IUnknown *pUnk, com::HRESULT *phr);
    explicit CDebugPropertyPage(com::IUnknown *pUnk);

protected:
    void ReadBaseline() override;
    void WriteBaseline() override;
    void InitControls() override;

private:
    com::DWORD m_Delta = 3;
    com::DWORD m_Frames = 1;
};
