/*
 * Keeps bitmaps in ordinary memory and tracks which memory context each one is selected into.
 * Creation enters a bitmap in a set of live handles, and later calls look a handle up there before
 * using it. Colour tables are reached through a context, so the bitmap must be selected first; it
 * must be deselected, or its context deleted, before it can be deleted. One mutex guards all this
 * state: the public functions lock it, and the internal helpers rely on it being held and must not
 * lock it again.
 */
#include "win32/Gdi.h"

#include "win32/Error.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace win32 {

struct BitmapObject {
    // Keeps the sign of the height given at creation: positive means the bottom row comes first in
    // memory, negative the top row.
    BITMAPINFOHEADER header{};
    // Owned by the bitmap and freed in DeleteObject; null for the stock bitmap.
    BYTE *bits = nullptr;
    std::size_t size = 0;
    std::vector<RGBQUAD> colors; // 2^bits entries up to 8 bits per pixel
    // The memory context holding this bitmap, or null. It mirrors MemoryContext::selected, and
    // both must change together; the stock bitmap never sets it.
    HDC selectedInto = nullptr;
    bool stock = false;
};

namespace {

struct MemoryContext {
    HBITMAP selected = nullptr;
};

std::mutex g_mutex;
std::set<HBITMAP> g_bitmaps;
std::map<HDC, MemoryContext> g_memoryContexts;
// Exists only while g_screenUsers is above 0; all GetDC callers share it.
HDC g_screen = nullptr;
int g_screenUsers = 0;
// Switches that make chosen calls fail on purpose. They apply to the whole process, not just to
// the thread that set them.
GdiFaults g_faults;
// The 1 x 1 bitmap a new memory context starts with. It is not in g_bitmaps, so it is not counted
// as live, and any number of contexts may hold it at once.
BitmapObject g_stockBitmap{{40, 1, 1, 1, 1, BI_RGB, 4, 0, 0, 0, 0}, nullptr, 0, {}, nullptr, true};

// Rows are padded to whole 32-bit units: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4
// units, so 16 bytes. The product is taken in 64 bits so that a large width does not overflow it.
DWORD RowBytes(int bitCount, LONG width)
{
    return DWORD(((std::int64_t(width) * bitCount + 31) / 32) * 4);
}

bool IsDibBitCount(int bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Compares addresses only and reads nothing through the pointer, so it can be asked about a handle
// that has already been deleted.
bool Live(HBITMAP b)
{
    return b == &g_stockBitmap || (b && g_bitmaps.count(b));
}

} // namespace

// Replaces the whole set of switches rather than adding to it. Nested scopes must end in reverse
// order, since each one restores what it found.
ScopedGdiFaults::ScopedGdiFaults(GdiFaults faults)
{
    std::lock_guard lock(g_mutex);
    m_previous = g_faults;
    g_faults = faults;
}

ScopedGdiFaults::~ScopedGdiFaults()
{
    std::lock_guard lock(g_mutex);
    g_faults = m_previous;
}

int LiveBitmapCount()
{
    std::lock_guard lock(g_mutex);
    return int(g_bitmaps.size());
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO *info, UINT usage, void **bits, HANDLE, DWORD)
{
    // Cleared before any check, so every failure leaves the caller with a null pointer.
    if (bits)
        *bits = nullptr;
    if (!info || usage != DIB_RGB_COLORS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const BITMAPINFOHEADER &h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1 ||
        !IsDibBitCount(h.biBitCount) || h.biCompression != BI_RGB) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Widened before the sign is changed, because the lowest LONG has no positive counterpart in
    // 32 bits.
    const std::int64_t rows = h.biHeight < 0 ? -std::int64_t(h.biHeight) : h.biHeight;
    std::size_t size = std::size_t(rows) * RowBytes(h.biBitCount, h.biWidth);
    // The caller's image size can enlarge the allocation but never shrink it below what the rows
    // need.
    if (h.biSizeImage > size)
        size = h.biSizeImage;
    std::lock_guard lock(g_mutex);
    if (g_faults.noDibSections) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto *b = new BitmapObject;
    b->size = size;
    // aligned_alloc wants a size that is a multiple of the alignment, so 20 bytes become 32. The
    // memset below clears the padding as well.
    b->bits = static_cast<BYTE *>(std::aligned_alloc(16, (size + 15) / 16 * 16));
    if (!b->bits) {
        delete b;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::memset(b->bits, 0, (size + 15) / 16 * 16);
    b->header = h;
    b->header.biSize = sizeof(BITMAPINFOHEADER);
    if (h.biBitCount <= 8) {
        b->colors.assign(std::size_t(1) << h.biBitCount, RGBQUAD{0, 0, 0, 0});
        // A count of 0 means a full table, 256 entries at 8 bits, and the caller must supply that
        // many. Larger counts are cut to the table; entries beyond a smaller count stay black.
        std::size_t n = h.biClrUsed ? h.biClrUsed : b->colors.size();
        if (n > b->colors.size())
            n = b->colors.size();
        // The table starts biSize bytes into the structure, so headers longer than
        // BITMAPINFOHEADER work too.
        const auto *table = reinterpret_cast<const RGBQUAD *>(reinterpret_cast<const BYTE *>(info) + h.biSize);
        std::memcpy(b->colors.data(), table, n * sizeof(RGBQUAD));
    }
    g_bitmaps.insert(b);
    if (bits)
        *bits = b->bits;
    return b;
}

// The buffer size selects the answer: room for a DIBSECTION gets the full structure, room for a
// BITMAP only that part, anything less fails. BITMAP reports the height as positive, while the
// DIBSECTION header keeps its sign.
int GetObjectW(HBITMAP bitmap, int cb, void *object)
{
    std::lock_guard lock(g_mutex);
    if (!Live(bitmap) || !object) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const BITMAPINFOHEADER &h = bitmap->header;
    BITMAP bm{0, h.biWidth, h.biHeight < 0 ? -h.biHeight : h.biHeight, LONG(RowBytes(h.biBitCount, h.biWidth)),
              h.biPlanes, h.biBitCount, bitmap->bits};
    if (cb >= int(sizeof(DIBSECTION))) {
        DIBSECTION ds{};
        ds.dsBm = bm;
        ds.dsBmih = h;
        ds.dsBmih.biSizeImage = DWORD(bm.bmHeight) * DWORD(bm.bmWidthBytes);
        std::memcpy(object, &ds, sizeof ds);
        return int(sizeof ds);
    }
    if (cb >= int(sizeof(BITMAP))) {
        std::memcpy(object, &bm, sizeof bm);
        return int(sizeof bm);
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

// Works in two steps: a call with biBitCount 0 and no bits fills in the format, and a second call
// with that header fetches colours and rows. A null bits pointer in the second step returns the
// row count without copying pixels.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void *bits, BITMAPINFO *info, UINT usage)
{
    std::lock_guard lock(g_mutex);
    if (!dc || !Live(bitmap) || bitmap->stock || !info || usage != DIB_RGB_COLORS ||
        info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const BITMAPINFOHEADER &own = bitmap->header;
    BITMAPINFOHEADER &h = info->bmiHeader;
    const LONG rows = own.biHeight < 0 ? -own.biHeight : own.biHeight;
    const DWORD rowBytes = RowBytes(own.biBitCount, own.biWidth);
    if (h.biBitCount == 0) {
        if (bits) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        const DWORD size = h.biSize;
        h = own;
        h.biSize = size;
        h.biSizeImage = DWORD(rows) * rowBytes;
        h.biClrUsed = 0;
        h.biClrImportant = 0;
        return rows;
    }
    // Only the bitmap's own format is given out.
    if (h.biBitCount != own.biBitCount || h.biCompression != BI_RGB) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The caller's header size survives the overwrite because it says where the colour table goes.
    const DWORD size = h.biSize;
    h = own;
    h.biSize = size;
    h.biSizeImage = DWORD(rows) * rowBytes;
    h.biClrUsed = 0;
    h.biClrImportant = 0;
    if (own.biBitCount <= 8) {
        auto *table = reinterpret_cast<RGBQUAD *>(reinterpret_cast<BYTE *>(info) + size);
        // Writes the full table even when no pixels are asked for, so the caller needs room for
        // 2^bits entries after the header: 1024 bytes at 8 bits.
        std::memcpy(table, bitmap->colors.data(), bitmap->colors.size() * sizeof(RGBQUAD));
    }
    if (!bits)
        return rows;
    if (start >= UINT(rows))
        return 0;
    // Compared by subtraction, since start + lines could wrap around.
    if (lines > UINT(rows) - start)
        lines = UINT(rows) - start;
    // Rows counted from the bottom; the section keeps its own order in memory.
    for (UINT i = 0; i < lines; ++i) {
        const UINT fromBottom = start + i;
        // With 4 rows, start 1 and 2 lines, a positive height copies memory rows 1 and 2, a
        // negative one rows 2 and 1.
        const UINT memRow = own.biHeight > 0 ? fromBottom : UINT(rows) - 1 - fromBottom;
        std::memcpy(static_cast<BYTE *>(bits) + std::size_t(i) * rowBytes,
                    bitmap->bits + std::size_t(memRow) * rowBytes, rowBytes);
    }
    return int(lines);
}

namespace {
// Null for a context that is not a memory context, such as the screen's.
HBITMAP SelectedBitmap(HDC dc)
{
    auto it = g_memoryContexts.find(dc);
    return it == g_memoryContexts.end() ? nullptr : it->second.selected;
}
} // namespace

namespace {
// The colour table entries [start, start + count) of the bitmap selected into a memory
// context, cut to the table; null when there is none.
RGBQUAD *ColorTableRange(HDC dc, UINT start, UINT &count)
{
    HBITMAP b = SelectedBitmap(dc);
    // Bitmaps above 8 bits per pixel have an empty table, so any start index fails here.
    if (!b || b->stock || start >= b->colors.size())
        return nullptr;
    // With 16 entries, start 10 and count 20, the count becomes 6. It is passed by reference, so
    // the callers copy and return the reduced number.
    if (count > b->colors.size() - start)
        count = UINT(b->colors.size() - start);
    return b->colors.data() + start;
}
} // namespace

UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD *colors)
{
    std::lock_guard lock(g_mutex);
    // The fault switch blocks only writing a table; GetDIBColorTable still reads.
    RGBQUAD *table = colors && !g_faults.noColorTables ? ColorTableRange(dc, start, count) : nullptr;
    if (!table)
        return 0;
    std::memcpy(table, colors, std::size_t(count) * sizeof(RGBQUAD));
    return count;
}

UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD *colors)
{
    std::lock_guard lock(g_mutex);
    const RGBQUAD *table = colors ? ColorTableRange(dc, start, count) : nullptr;
    if (!table)
        return 0;
    std::memcpy(colors, table, std::size_t(count) * sizeof(RGBQUAD));
    return count;
}

HDC GetDC(HWND window)
{
    if (window) {
        SetLastError(ERROR_INVALID_HANDLE); // window contexts: only the screen's is served
        return nullptr;
    }
    std::lock_guard lock(g_mutex);
    if (g_faults.noScreenDC) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!g_screen)
        g_screen = CreateWindowlessDC();
    ++g_screenUsers;
    return g_screen;
}

// Each successful GetDC needs one release. The last one destroys the context, after which the
// handle is no longer valid; the window argument is ignored.
int ReleaseDC(HWND, HDC dc)
{
    std::lock_guard lock(g_mutex);
    if (!dc || dc != g_screen || g_screenUsers == 0)
        return 0;
    if (--g_screenUsers == 0) {
        DestroyWindowlessDC(g_screen);
        g_screen = nullptr;
    }
    return 1;
}

HDC CreateCompatibleDC(HDC)
{
    std::lock_guard lock(g_mutex);
    if (g_faults.noMemoryDC) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    HDC dc = CreateWindowlessDC();
    g_memoryContexts[dc].selected = &g_stockBitmap;
    return dc;
}

BOOL DeleteDC(HDC dc)
{
    std::lock_guard lock(g_mutex);
    auto it = g_memoryContexts.find(dc);
    if (it == g_memoryContexts.end())
        return FALSE;
    // The bitmap outlives the context; clearing its back pointer lets it be selected elsewhere or
    // deleted.
    if (it->second.selected && !it->second.selected->stock)
        it->second.selected->selectedInto = nullptr;
    g_memoryContexts.erase(it);
    DestroyWindowlessDC(dc);
    return TRUE;
}

HBITMAP SelectObject(HDC dc, HBITMAP bitmap)
{
    std::lock_guard lock(g_mutex);
    auto it = g_memoryContexts.find(dc);
    if (it == g_memoryContexts.end() || !Live(bitmap)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HBITMAP old = it->second.selected;
    // Must come before the next test, which would otherwise refuse a bitmap already selected into
    // this same context.
    if (bitmap == old)
        return old;
    // A bitmap can be in one memory context at a time; the refusal leaves the current selection
    // unchanged.
    if (!bitmap->stock && bitmap->selectedInto) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (old && !old->stock)
        old->selectedInto = nullptr;
    if (!bitmap->stock)
        bitmap->selectedInto = dc;
    it->second.selected = bitmap;
    // Callers keep this result so they can select it again and free their own bitmap for
    // DeleteObject.
    return old;
}

// Deleting the stock bitmap reports success and does nothing. A bitmap still selected into a
// context is refused, so no context is left pointing at freed memory.
BOOL DeleteObject(HBITMAP bitmap)
{
    std::lock_guard lock(g_mutex);
    if (bitmap == &g_stockBitmap)
        return TRUE;
    if (!bitmap || !g_bitmaps.count(bitmap) || bitmap->selectedInto)
        return FALSE;
    g_bitmaps.erase(bitmap);
    // The pixel pointer handed out by CreateDIBSection becomes invalid here.
    std::free(bitmap->bits);
    delete bitmap;
    return TRUE;
}

} // namespace win32
