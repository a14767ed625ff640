#pragma once
// Picture decoding and drawing through the flat picture API: bitmaps made from picture
// files (BMP, PNG, GIF, JPEG and what else the installed decoders read) in the pixel
// format the file holds, bitmaps over the caller's memory, palettes, locking for reading
// and drawing one bitmap into another. Every call needs the library started.
#include "win32/Types.h"

namespace win32 {

enum GpStatus {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    GdiplusNotInitialized = 18,
};

using ARGB = DWORD;
using PixelFormat = INT;

// Format flags: bits per pixel in bits 8-15.
inline constexpr PixelFormat PixelFormatIndexed = 0x00010000;
inline constexpr PixelFormat PixelFormatGDI = 0x00020000;
inline constexpr PixelFormat PixelFormatAlpha = 0x00040000;
inline constexpr PixelFormat PixelFormatPAlpha = 0x00080000;
inline constexpr PixelFormat PixelFormatExtended = 0x00100000;
inline constexpr PixelFormat PixelFormatCanonical = 0x00200000;

inline constexpr PixelFormat PixelFormat1bppIndexed = 0x00030101;
inline constexpr PixelFormat PixelFormat4bppIndexed = 0x00030402;
inline constexpr PixelFormat PixelFormat8bppIndexed = 0x00030803;
inline constexpr PixelFormat PixelFormat16bppGrayScale = 0x00101004;
inline constexpr PixelFormat PixelFormat16bppRGB555 = 0x00021005;
inline constexpr PixelFormat PixelFormat16bppRGB565 = 0x00021006;
inline constexpr PixelFormat PixelFormat16bppARGB1555 = 0x00061007;
inline constexpr PixelFormat PixelFormat24bppRGB = 0x00021808;
inline constexpr PixelFormat PixelFormat32bppRGB = 0x00022009;
inline constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;
inline constexpr PixelFormat PixelFormat32bppPARGB = 0x000E200B;
inline constexpr PixelFormat PixelFormat48bppRGB = 0x0010300C;
inline constexpr PixelFormat PixelFormat64bppARGB = 0x0034400D;
inline constexpr PixelFormat PixelFormat64bppPARGB = 0x001A400E;

constexpr UINT GetPixelFormatSize(PixelFormat format) { return UINT(format >> 8) & 0xFF; }

inline constexpr UINT PaletteFlagsHasAlpha = 0x1;
inline constexpr UINT PaletteFlagsGrayScale = 0x2;

struct ColorPalette {
    UINT Flags;
    UINT Count;
    ARGB Entries[1];
};

struct GpRect {
    INT X, Y, Width, Height;
};

inline constexpr UINT ImageLockModeRead = 0x1;
inline constexpr UINT ImageLockModeWrite = 0x2;

struct BitmapData {
    UINT Width;
    UINT Height;
    INT Stride;
    INT PixelFormat; // a PixelFormat value
    void *Scan0;
    UINT_PTR Reserved;
};

struct GdiplusStartupInput {
    UINT GdiplusVersion = 1;
    void *DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
};

// Handles: a bitmap is an image.
struct GpImage {
    GpImage(const GpImage &) = delete;
    GpImage &operator=(const GpImage &) = delete;

protected:
    GpImage() = default;
    ~GpImage() = default;
};
struct GpBitmap : GpImage {};
struct GpGraphics;

GpStatus GdiplusStartup(UINT_PTR *token, const GdiplusStartupInput *input, void *output);
void GdiplusShutdown(UINT_PTR token);

// A bitmap of the whole picture in the file, in the file's own pixel format. A file that
// no decoder reads, or that ends before its picture does, gives no bitmap.
GpStatus GdipCreateBitmapFromFile(const WCHAR *filename, GpBitmap **bitmap);
// A bitmap over the caller's memory: scan0 is the top row, stride may be negative.
GpStatus GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format, BYTE *scan0,
                                   GpBitmap **bitmap);
GpStatus GdipDisposeImage(GpImage *image);
GpStatus GdipGetImagePixelFormat(GpImage *image, PixelFormat *format);
GpStatus GdipGetImageWidth(GpImage *image, UINT *width);
GpStatus GdipGetImageHeight(GpImage *image, UINT *height);
// The palette's size in bytes (header and entries); the palette itself.
GpStatus GdipGetImagePaletteSize(GpImage *image, INT *size);
GpStatus GdipGetImagePalette(GpImage *image, ColorPalette *palette, INT size);
// Locks a rectangle in the bitmap's own format (other formats: NotImplemented).
GpStatus GdipBitmapLockBits(GpBitmap *bitmap, const GpRect *rect, UINT flags, PixelFormat format,
                            BitmapData *locked);
GpStatus GdipBitmapUnlockBits(GpBitmap *bitmap, BitmapData *locked);
// A graphics object drawing into a bitmap of a non-indexed format.
GpStatus GdipGetImageGraphicsContext(GpImage *image, GpGraphics **graphics);
GpStatus GdipDeleteGraphics(GpGraphics *graphics);
// Draws the image pixel for pixel with its top left corner at x, y, blending its alpha
// over what is there.
GpStatus GdipDrawImageI(GpGraphics *graphics, GpImage *image, INT x, INT y);

// Images alive (tests check that none is left behind).
int LiveImageCount();

} // namespace win32
