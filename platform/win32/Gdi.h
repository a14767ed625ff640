#pragma once
// Device-independent bitmaps: DIB sections with their memory and colour table, the screen's
// device context and memory contexts that a bitmap is selected into. Fault switches let
// tests make the screen context, memory contexts or new sections unavailable.
#include "win32/BitmapHeader.h"
#include "win32/Dialog.h"

namespace win32 {

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};


struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void *bmBits;
};

struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
};

inline constexpr DWORD BI_RGB = 0;
inline constexpr DWORD BI_BITFIELDS = 3;
inline constexpr UINT DIB_RGB_COLORS = 0;

struct BitmapObject;
using HBITMAP = BitmapObject *;

// A DIB section: BI_RGB with 1, 4, 8, 16, 24 or 32 bits per pixel, one plane. Its memory
// holds at least |height| x row bytes and biSizeImage bytes, zeroed, 16-byte aligned; the
// colour table comes from the BITMAPINFO (biClrUsed entries, all when 0). Null on failure
// (ERROR_INVALID_PARAMETER, ERROR_NOT_ENOUGH_MEMORY). The device context and the file
// mapping are not used.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO *info, UINT usage, void **bits, HANDLE section, DWORD offset);
// Fills a BITMAP or a DIBSECTION (cb its size); the bytes written, 0 on failure.
int GetObjectW(HBITMAP bitmap, int cb, void *object);
// With no bits and a bit count of 0: the bitmap's header. With no bits and its bit count:
// the header and, up to 8 bits per pixel, the colour table after it. With bits: rows
// [start, start + lines) counted from the bottom, in the bitmap's own format. The lines
// done (the height for a query); 0 on failure.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void *bits, BITMAPINFO *info, UINT usage);
// The colour table of the bitmap selected into a memory context; the entries set.
UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD *colors);
UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD *colors);

// The screen's context (for a null window); give it back with ReleaseDC.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// Selects a bitmap into a memory context; the one selected before (a context starts with
// a stock one-pixel bitmap); null on failure (not a memory context, or the bitmap is
// selected into another one).
HBITMAP SelectObject(HDC dc, HBITMAP bitmap);
// FALSE while the bitmap is selected into a context.
BOOL DeleteObject(HBITMAP bitmap);

struct GdiFaults {
    bool noScreenDC = false;     // GetDC fails (ERROR_INVALID_HANDLE)
    bool noMemoryDC = false;     // CreateCompatibleDC fails (ERROR_NOT_ENOUGH_MEMORY)
    bool noDibSections = false;  // CreateDIBSection fails (ERROR_NOT_ENOUGH_MEMORY)
    bool noColorTables = false;  // SetDIBColorTable sets nothing
};

// Installs the faults for its lifetime.
class ScopedGdiFaults {
public:
    explicit ScopedGdiFaults(GdiFaults faults);
    ~ScopedGdiFaults();
    ScopedGdiFaults(const ScopedGdiFaults &) = delete;
    ScopedGdiFaults &operator=(const ScopedGdiFaults &) = delete;

private:
    GdiFaults m_previous;
};

// Bitmaps alive (tests check that none is left behind).
int LiveBitmapCount();

// Device contexts without a window, for this file's screen and memory contexts.
HDC CreateWindowlessDC();
void DestroyWindowlessDC(HDC dc);

} // namespace win32
