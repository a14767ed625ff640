#pragma once
// One picture as a DIB section, in a pixel layout that uncompressed video carries, loaded
// from a picture file through the picture library (which the owner keeps started).
#include "com/Types.h"
#include "win32/Gdi.h"
#include "win32/GdiPlus.h"

class CDIBSection {
public:
    CDIBSection() = default;
    CDIBSection(const CDIBSection &) = delete;
    CDIBSection &operator=(const CDIBSection &) = delete;
    virtual ~CDIBSection();

    com::HRESULT LoadFromFile(win32::LPCWSTR pFileName);
    com::HRESULT CreateFromBitmap(win32::GpBitmap *pBitmap);
    // A bottom-up BI_RGB section; up to 8 bits per pixel with a black colour table.
    com::HRESULT Create(win32::LONG width, win32::LONG height, win32::WORD bitCount);
    com::HRESULT Create(win32::BITMAPINFO *pbmi);
    com::HRESULT Attach(win32::HBITMAP hBitmap);
    void Destroy();
    com::HRESULT SetColorTable(win32::UINT count, const win32::RGBQUAD *pColors);
    // The header and colour table the system reports for the section; without a buffer
    // only the size they need.
    com::HRESULT GetBitmapInfo(win32::HDC hdc, win32::BITMAPINFO *pbmi, win32::UINT *pcbSize);
    com::HRESULT GetBitmapInfo(win32::BITMAPINFO *pbmi, win32::UINT *pcbSize);
    static win32::UINT GetBitmapInfoSize(const win32::BITMAPINFOHEADER *pbmih);
    // Exchanges the pictures of two objects.
    void Swap(CDIBSection &other) noexcept;

    // Row bytes of a DIB: DWORD-aligned rows.
    static win32::LONG RowBytes(win32::LONG width, win32::WORD bitCount);

    win32::HBITMAP Handle() const { return m_hBitmap; }
    win32::LONG Width() const { return m_Width; }
    win32::LONG Height() const { return m_Height; }
    win32::WORD BitCount() const { return m_BitCount; }
    win32::LONG Stride() const { return m_Stride; }
    win32::BYTE *Bits() const { return m_pBits; }
    win32::BYTE *FirstRow() const { return m_pFirstRow; }
    // The picture's bytes in memory: height x row bytes (0 when empty).
    std::size_t ImageSize() const;

private:
    win32::HBITMAP m_hBitmap = nullptr;
    win32::LONG m_Width = 0;
    win32::LONG m_Height = 0;
    win32::WORD m_BitCount = 0;
    win32::LONG m_Stride = 0;
    win32::BYTE *m_pBits = nullptr;
    win32::BYTE *m_pFirstRow = nullptr;
};
