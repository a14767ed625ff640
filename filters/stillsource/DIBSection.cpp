/*
 * Owns one GDI DIB section and keeps its size, its memory and a stride that leads from the top
 * picture row downwards. An image file is decoded by GDI+, a section of a suitable format is
 * created, and the pixels are copied or drawn into it. Creation goes through Attach, which frees
 * the former section and fills the fields; Destroy empties them. Colour tables and header queries
 * need a section to be present, and GDI+ must be started before an image is loaded.
 */
#include "DIBSection.h"

#include "win32/Error.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

using namespace win32;
using com::E_FAIL;
using com::E_HANDLE;
using com::E_INVALIDARG;
using com::E_OUTOFMEMORY;
using com::FAILED;
using com::HRESULT;
using com::S_OK;

namespace {

HRESULT LastErrorResult()
{
    // Has to be read before another call replaces it. A code of 0 would convert to S_OK, so E_FAIL
    // takes its place.
    const DWORD err = GetLastError();
    return err ? com::HRESULT_FROM_WIN32(err) : E_FAIL;
}

// The section's memory: |height| x row bytes, rounded up to a multiple of 16.
DWORD MemorySize(LONG width, LONG height, WORD bitCount)
{
    // Widened before the sign changes, so that INT_MIN can be negated. A 3x3 picture at 24 bits
    // has rows of 12 bytes, 36 in sum, rounded up to 48.
    const std::int64_t rows = height < 0 ? -std::int64_t(height) : height;
    return DWORD((rows * CDIBSection::RowBytes(width, bitCount) + 15) / 16 * 16);
}

} // namespace

CDIBSection::~CDIBSection()
{
    Destroy();
}

LONG CDIBSection::RowBytes(LONG width, WORD bitCount)
{
    // Rounds up to whole 32-bit units: 3 pixels of 24 bits are 72 bits, which become 96, or 12
    // bytes.
    return LONG(((std::int64_t(width) * bitCount + 31) & ~std::int64_t(31)) / 8);
}

std::size_t CDIBSection::ImageSize() const
{
    return m_hBitmap ? std::size_t(m_Height) * std::size_t(RowBytes(m_Width, m_BitCount)) : 0;
}

void CDIBSection::Swap(CDIBSection &other) noexcept
{
    // The handles trade owners without being freed, so the fields that describe them have to move
    // along.
    std::swap(m_hBitmap, other.m_hBitmap);
    std::swap(m_Width, other.m_Width);
    std::swap(m_Height, other.m_Height);
    std::swap(m_BitCount, other.m_BitCount);
    std::swap(m_Stride, other.m_Stride);
    std::swap(m_pBits, other.m_pBits);
    std::swap(m_pFirstRow, other.m_pFirstRow);
}

HRESULT CDIBSection::LoadFromFile(LPCWSTR pFileName)
{
    if (!pFileName)
        return E_INVALIDARG;
    GpBitmap *bitmap = nullptr;
    if (GdipCreateBitmapFromFile(pFileName, &bitmap) != Ok || !bitmap)
        return E_FAIL;
    HRESULT hr = CreateFromBitmap(bitmap);
    // The section holds its own pixels, so the GDI+ image is released on success and failure
    // alike.
    GdipDisposeImage(bitmap);
    return hr;
}

HRESULT CDIBSection::CreateFromBitmap(GpBitmap *pBitmap)
{
    if (!pBitmap)
        return E_INVALIDARG;
    PixelFormat format = 0;
    UINT height = 0, width = 0;
    GdipGetImagePixelFormat(pBitmap, &format);
    GdipGetImageHeight(pBitmap, &height);
    GdipGetImageWidth(pBitmap, &width);

    // A format without the GDI flag keeps this default and is drawn into 32-bit RGB instead of
    // copied.
    WORD bits = 32;
    PixelFormat target = PixelFormat32bppRGB;
    if (format & PixelFormatGDI) {
        target = format;
        bits = WORD(GetPixelFormatSize(format));
    }
    if (format & PixelFormatAlpha) {
        target = PixelFormat32bppARGB;
        bits = 32;
    }
    // A 16-bit BI_RGB section is 5-5-5: 5-6-5 pixels are drawn into that layout rather
    // than copied with the wrong meaning.
    if (target == PixelFormat16bppRGB565)
        target = PixelFormat16bppRGB555;

    // Comes before palette and pixels: SetColorTable needs the bitmap handle, the copy needs
    // m_pFirstRow and m_Stride.
    HRESULT hr = Create(LONG(width), LONG(height), bits);
    if (FAILED(hr))
        return hr;

    if (format & PixelFormatIndexed) {
        INT size = 0;
        GdipGetImagePaletteSize(pBitmap, &size);
        if (size < INT(sizeof(ColorPalette)))
            size = INT(sizeof(ColorPalette));
        auto *palette = static_cast<ColorPalette *>(std::malloc(std::size_t(size)));
        if (!palette)
            return E_OUTOFMEMORY;
        palette->Count = 0;
        GdipGetImagePalette(pBitmap, palette, size);
        // The upper bound is the length of the colors array.
        if (palette->Count >= 1 && palette->Count <= 256) {
            RGBQUAD colors[256];
            for (UINT i = 0; i < palette->Count; ++i) {
                const ARGB c = palette->Entries[i];
                // ARGB keeps blue in its lowest byte: 0xFF102030 becomes blue 0x30, green 0x20,
                // red 0x10, and the alpha is dropped.
                colors[i] = RGBQUAD{BYTE(c), BYTE(c >> 8), BYTE(c >> 16), 0};
            }
            SetColorTable(palette->Count, colors);
        }
        std::free(palette);
    }

    if (target != format) {
        GpBitmap *dib = nullptr;
        // This GDI+ bitmap is a view of the section's own memory, so the drawing lands there
        // directly. It starts at the top picture row and takes the stride with its sign.
        GdipCreateBitmapFromScan0(m_Width, m_Height, m_Stride, target, m_pFirstRow, &dib);
        GpGraphics *graphics = nullptr;
        GdipGetImageGraphicsContext(dib, &graphics);
        GdipDrawImageI(graphics, pBitmap, 0, 0);
        if (graphics)
            GdipDeleteGraphics(graphics);
        if (dib)
            GdipDisposeImage(dib);
        return S_OK;
    }

    GpRect rect{0, 0, INT(width), INT(height)};
    BitmapData locked{};
    if (GdipBitmapLockBits(pBitmap, &rect, ImageLockModeRead, format, &locked) != Ok)
        return E_OUTOFMEMORY;
    // Just the bytes that hold pixels: 10 pixels of 1 bit take 17 / 8 = 2 bytes. Source and
    // section each advance by their own stride, as padding and direction may differ.
    const std::size_t rowBytes = (std::size_t(width) * bits + 7) / 8;
    const BYTE *src = static_cast<const BYTE *>(locked.Scan0);
    BYTE *dst = m_pFirstRow;
    for (UINT y = 0; y < height; ++y) {
        std::memcpy(dst, src, rowBytes);
        src += locked.Stride;
        dst += m_Stride;
    }
    GdipBitmapUnlockBits(pBitmap, &locked);
    return S_OK;
}

HRESULT CDIBSection::Create(LONG width, LONG height, WORD bitCount)
{
    // 8 bits need 256 entries, so the block has 40 + 256 x 4 = 1064 bytes. biClrUsed stays 0,
    // which makes the other overload count the same 256 and read within the buffer.
    const std::size_t colors = bitCount <= 8 ? std::size_t(1) << bitCount : 0;
    std::vector<BYTE> buffer;
    try {
        buffer.assign(sizeof(BITMAPINFOHEADER) + colors * sizeof(RGBQUAD), 0);
    } catch (const std::bad_alloc &) {
        return E_OUTOFMEMORY;
    }
    auto *bmi = reinterpret_cast<BITMAPINFO *>(buffer.data());
    bmi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi->bmiHeader.biWidth = width;
    bmi->bmiHeader.biHeight = height;
    bmi->bmiHeader.biPlanes = 1;
    bmi->bmiHeader.biBitCount = bitCount;
    bmi->bmiHeader.biCompression = BI_RGB;
    return Create(bmi);
}

HRESULT CDIBSection::Create(BITMAPINFO *pbmi)
{
    if (!pbmi)
        return E_INVALIDARG;
    BITMAPINFOHEADER &h = pbmi->bmiHeader;
    // The caller's header is altered just for CreateDIBSection and restored whether or not that
    // succeeds.
    const DWORD saved = h.biSizeImage;
    const DWORD needed = MemorySize(h.biWidth, h.biHeight, h.biBitCount);
    if (h.biSizeImage < needed)
        h.biSizeImage = needed;
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, pbmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    h.biSizeImage = saved;
    if (!bitmap)
        return LastErrorResult();
    // Attach takes ownership only when it succeeds; after a failure the bitmap still has to be
    // deleted here.
    HRESULT hr = Attach(bitmap);
    if (FAILED(hr)) {
        DeleteObject(bitmap);
        return hr;
    }
    if (h.biBitCount <= 8) {
        const UINT count = h.biClrUsed ? h.biClrUsed : (1u << h.biBitCount);
        // The table begins biSize bytes into the block, so a longer header is stepped over; the
        // caller must supply count entries there.
        const auto *table = reinterpret_cast<const RGBQUAD *>(reinterpret_cast<const BYTE *>(pbmi) + h.biSize);
        hr = SetColorTable(count, table);
        if (FAILED(hr)) {
            // The object owns the bitmap by now, so Destroy has to delete it and reset the fields.
            Destroy();
            return hr;
        }
    }
    return S_OK;
}

HRESULT CDIBSection::Attach(HBITMAP hBitmap)
{
    // The former section goes even if the new handle is refused below, which leaves the object
    // empty; a null handle just empties it. The handle must not be the one already held.
    Destroy();
    if (!hBitmap)
        return S_OK;
    DIBSECTION ds{};
    if (GetObjectW(hBitmap, sizeof ds, &ds) == 0)
        return LastErrorResult();
    // A bitmap that is not a DIB section reports no bits pointer.
    if (!ds.dsBm.bmBits)
        return E_INVALIDARG;
    m_hBitmap = hBitmap;
    m_Width = ds.dsBmih.biWidth;
    m_Height = ds.dsBmih.biHeight < 0 ? -ds.dsBmih.biHeight : ds.dsBmih.biHeight;
    m_BitCount = ds.dsBmih.biBitCount;
    m_pBits = static_cast<BYTE *>(ds.dsBm.bmBits);
    const LONG rowBytes = RowBytes(m_Width, m_BitCount);
    m_Stride = rowBytes;
    // A positive height means the bottom row is stored first. For 4x3 at 32 bits a row has 16
    // bytes, so the top row lies at m_pBits + 32 and the stride is -16.
    if (ds.dsBmih.biHeight > 0) {
        m_pFirstRow = m_pBits + std::ptrdiff_t(m_Height - 1) * rowBytes;
        m_Stride = -rowBytes;
    } else {
        m_pFirstRow = m_pBits;
    }
    return S_OK;
}

void CDIBSection::Destroy()
{
    if (m_hBitmap)
        DeleteObject(m_hBitmap);
    m_hBitmap = nullptr;
    m_Width = 0;
    m_Height = 0;
    m_BitCount = 0;
    m_Stride = 0;
    m_pBits = nullptr;
    m_pFirstRow = nullptr;
}

HRESULT CDIBSection::SetColorTable(UINT count, const RGBQUAD *pColors)
{
    if (!pColors)
        return E_INVALIDARG;
    if (!m_hBitmap)
        return E_HANDLE;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return LastErrorResult();
    // SetDIBColorTable acts on the bitmap selected into the DC, so the section is selected for the
    // length of the call.
    HBITMAP old = SelectObject(dc, m_hBitmap);
    if (!old) {
        HRESULT hr = LastErrorResult();
        DeleteDC(dc);
        return hr;
    }
    const UINT set = SetDIBColorTable(dc, 0, count, pColors);
    // The section must leave the DC again, since GDI does not delete a bitmap that is still
    // selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    return set ? S_OK : E_FAIL;
}

HRESULT CDIBSection::GetBitmapInfo(HDC hdc, BITMAPINFO *pbmi, UINT *pcbSize)
{
    if (!hdc || !pcbSize)
        return E_INVALIDARG;
    if (!m_hBitmap)
        return E_HANDLE;
    if (!pbmi) {
        BITMAPINFOHEADER header{};
        header.biSize = sizeof header;
        // With a bit count of 0 GetDIBits fills in the header alone, so a bare header is room
        // enough.
        if (!GetDIBits(hdc, m_hBitmap, 0, 0, nullptr, reinterpret_cast<BITMAPINFO *>(&header), DIB_RGB_COLORS))
            return LastErrorResult();
        *pcbSize = GetBitmapInfoSize(&header);
        return S_OK;
    }
    if (*pcbSize < sizeof(BITMAPINFOHEADER))
        return E_INVALIDARG;
    // The zeroed bit count makes the first GetDIBits return the header only; the second finds it
    // set and adds the colour data. A buffer too short for that keeps the header, and the caller
    // still learns the size needed.
    std::memset(&pbmi->bmiHeader, 0, sizeof pbmi->bmiHeader);
    pbmi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    if (!GetDIBits(hdc, m_hBitmap, 0, 0, nullptr, pbmi, DIB_RGB_COLORS))
        return LastErrorResult();
    const UINT needed = GetBitmapInfoSize(&pbmi->bmiHeader);
    if (needed > sizeof(BITMAPINFOHEADER) && *pcbSize >= needed) {
        if (!GetDIBits(hdc, m_hBitmap, 0, 0, nullptr, pbmi, DIB_RGB_COLORS))
            return LastErrorResult();
    }
    *pcbSize = needed;
    return S_OK;
}

HRESULT CDIBSection::GetBitmapInfo(BITMAPINFO *pbmi, UINT *pcbSize)
{
    HDC screen = GetDC(nullptr);
    if (!screen)
        return LastErrorResult();
    HRESULT hr = GetBitmapInfo(screen, pbmi, pcbSize);
    ReleaseDC(nullptr, screen);
    return hr;
}

UINT CDIBSection::GetBitmapInfoSize(const BITMAPINFOHEADER *pbmih)
{
    if (!pbmih)
        return 0;
    // Three DWORD masks follow the 40-byte header, 52 bytes in sum.
    if (pbmih->biCompression == BI_BITFIELDS && pbmih->biSize == sizeof(BITMAPINFOHEADER))
        return sizeof(BITMAPINFOHEADER) + 3 * sizeof(DWORD);
    if (pbmih->biCompression != BI_RGB)
        return pbmih->biSize;
    // A biClrUsed of 0 stands for the full table: 4 bits give 40 + 4 x 16 = 104 bytes.
    if (pbmih->biBitCount <= 8)
        return pbmih->biSize + 4 * (pbmih->biClrUsed ? pbmih->biClrUsed : (1u << pbmih->biBitCount));
    return pbmih->biSize;
}
