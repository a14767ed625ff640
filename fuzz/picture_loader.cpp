// The still source's picture loading: the input as a picture file (BMP, PNG, GIF, JPEG, ICO,
// whatever the installed readers take), decoded by the picture library, every row of the
// bitmap read back in its own format, its palette, and the picture put into a DIB section
// as the still source holds it.
#include "FuzzSupport.h"

#include "DIBSection.h"
#include "win32/GdiPlus.h"

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace win32;

namespace {

// Keeps a copy the optimiser would otherwise drop as unread.
void keep(const void *p) { asm volatile("" : : "g"(p) : "memory"); }

// Copies every locked row out (the sanitizer checks each copy as a whole), so a row that
// reaches past the bitmap is found.
void copyRows(const BitmapData &locked)
{
    const std::size_t rowBytes = std::size_t((std::uint64_t(locked.Width) * GetPixelFormatSize(locked.PixelFormat) + 7) / 8);
    std::vector<BYTE> row(rowBytes);
    for (UINT y = 0; y < locked.Height; ++y) {
        std::memcpy(row.data(), static_cast<const BYTE *>(locked.Scan0) + std::ptrdiff_t(y) * locked.Stride, rowBytes);
        keep(row.data());
    }
}

void readBack(GpBitmap *bitmap)
{
    PixelFormat format = 0;
    UINT width = 0, height = 0;
    if (GdipGetImagePixelFormat(bitmap, &format) != Ok || GdipGetImageWidth(bitmap, &width) != Ok ||
        GdipGetImageHeight(bitmap, &height) != Ok || width == 0 || height == 0)
        std::abort();
    INT paletteSize = 0;
    if (GdipGetImagePaletteSize(bitmap, &paletteSize) == Ok && paletteSize >= INT(sizeof(ColorPalette))) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(paletteSize));
        auto *palette = reinterpret_cast<ColorPalette *>(bytes.data());
        if (GdipGetImagePalette(bitmap, palette, paletteSize) == Ok &&
            sizeof(ColorPalette) + (std::max<UINT>(palette->Count, 1) - 1) * sizeof(ARGB) > bytes.size())
            std::abort();
    }
    const GpRect all{0, 0, INT(width), INT(height)};
    BitmapData locked{};
    if (GdipBitmapLockBits(bitmap, &all, ImageLockModeRead, format, &locked) == Ok) {
        copyRows(locked);
        GdipBitmapUnlockBits(bitmap, &locked);
    }
}

} // namespace

STATION_FUZZ_TARGET(picture_loader)
{
    static UINT_PTR token = [] {
        UINT_PTR t = 0;
        GdiplusStartupInput input;
        GdiplusStartup(&t, &input, nullptr);
        return t;
    }();
    (void)token;
    static const char *const names[] = {"picture.bmp", "picture.png", "picture.gif", "picture.jpg", "picture.ico"};
    if (size == 0) return 0;
    const QString path = fuzz::ScratchPath(QString::fromLatin1(names[data[0] % std::size(names)]));
    fuzz::WriteFile(path, QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
    const std::u16string name = path.toStdU16String();

    GpBitmap *bitmap = nullptr;
    if (GdipCreateBitmapFromFile(name.c_str(), &bitmap) == Ok && bitmap) {
        readBack(bitmap);
        GdipDisposeImage(bitmap);
    }
    CDIBSection section;
    if (com::SUCCEEDED(section.LoadFromFile(name.c_str()))) {
        std::vector<BYTE> copy(section.ImageSize());
        if (!copy.empty()) std::memcpy(copy.data(), section.Bits(), copy.size());
        keep(copy.data());
    }
    if (LiveImageCount() != 0) std::abort();
    return 0;
}
