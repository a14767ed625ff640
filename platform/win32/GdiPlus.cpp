/*
 * Serves a small part of the flat GDI+ interface in memory, with Qt's image readers doing most of
 * the decoding. A picture file is read whole, checked for being complete and decoded; its header
 * then picks the pixel format the pixels are stored in, while run-length BMPs take a decoder of
 * their own. Images made from a file or from caller memory enter one mutex-guarded set, and
 * handles are looked up there before they are used. The Gdip calls answer GdiplusNotInitialized
 * until GdiplusStartup has raised the shared start count. Drawing reads source pixels as plain
 * ARGB, blends them and writes them back in the target's format.
 */
#include "win32/GdiPlus.h"

#include "files/WholeFile.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <vector>

namespace win32 {

// Every image is one of these.
struct ImageData : GpBitmap {
    UINT width = 0;
    UINT height = 0;
    PixelFormat format = 0;
    // Negative when a caller's memory holds the rows bottom-up, so code that may meet such an
    // image has to compute row addresses with signed arithmetic.
    INT stride = 0;         // bytes from one row to the next, downwards
    BYTE *scan0 = nullptr;  // the top row
    // Empty when scan0 points into memory the caller owns; that memory is not freed with the image
    // and has to outlive its use.
    std::vector<BYTE> own;  // the pixels when the image holds them itself
    std::vector<ARGB> palette;
    UINT paletteFlags = 0;
    // Set between lock and unlock. A second lock is refused meanwhile, and so is drawing from or
    // into the image.
    bool locked = false;
};
struct GpGraphics {
    // Not owned. The image can be disposed before the graphics, so drawing looks the target up
    // among the live images first.
    ImageData *target = nullptr;
};

namespace {

// Startups not yet balanced by a shutdown; the library counts as running while this is above zero.
std::atomic<int> g_started{0};
// Starts at 1 because GdiplusShutdown ignores a token of 0.
std::atomic<UINT_PTR> g_nextToken{1};
std::mutex g_mutex;
// Images handed out and not yet disposed. Touch it with g_mutex held.
std::set<GpImage *> g_images;

// An unchecked downcast: it relies on images being created as ImageData. A null handle stays null,
// and the result must not be dereferenced before LiveImage has accepted it.
ImageData *Data(GpImage *image) { return static_cast<ImageData *>(static_cast<GpBitmap *>(image)); }

bool Started() { return g_started.load() > 0; }

// Searches by address without dereferencing, so a disposed or foreign pointer can be passed in.
// The lock ends with the call: a caller that goes on to use the image relies on no other thread
// disposing it meanwhile.
bool LiveImage(GpImage *image)
{
    std::lock_guard lock(g_mutex);
    return image && g_images.count(image);
}

// Rounds a row up to a multiple of 4 bytes. At 24 bits and width 5, (120 + 31) / 32 * 4 gives 16
// bytes for 15 bytes of pixels. The product is taken in 64 bits because width times bits can
// exceed 32.
INT RowBytes(PixelFormat format, UINT width)
{
    return INT((std::uint64_t(width) * GetPixelFormatSize(format) + 31) / 32 * 4);
}

std::uint16_t Get16(const BYTE *p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t Get32(const BYTE *p) { return std::uint32_t(p[0] | (p[1] << 8) | (p[2] << 16)) | (std::uint32_t(p[3]) << 24); }
std::uint32_t Get32Be(const BYTE *p) { return (std::uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
void Put16(BYTE *p, std::uint16_t v)
{
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
}

// The parts must lie in 0 to 255; a larger one would spill into its neighbour.
ARGB Argb(int a, int r, int g, int b) { return (ARGB(a) << 24) | (ARGB(r) << 16) | (ARGB(g) << 8) | ARGB(b); }
// Repeats the top bits in the low ones so that the full range is reached: 31 becomes 248 | 7 = 255
// and 0 stays 0. A plain shift would leave white at 248.
int Expand5(int v) { return (v << 3) | (v >> 2); }
int Expand6(int v) { return (v << 2) | (v >> 4); }

// Divides the colours by alpha, rounding to nearest: with a = 128, c = 64 gives (16320 + 64) / 128
// = 128. A colour larger than its alpha is capped at 255, and alpha 0 gives 0 since there is
// nothing to divide by.
ARGB Unpremultiply(int a, int r, int g, int b)
{
    if (a == 0)
        return 0;
    auto u = [a](int c) { return std::min(255, (c * 255 + a / 2) / a); };
    return Argb(a, u(r), u(g), u(b));
}

// Gives pixel x of a row as ARGB that is not premultiplied, whatever the storage format, so that
// drawing needs a single blend. Channels of 16 bits keep their high byte, and a format without a
// case reads as transparent.
ARGB ReadPixel(const ImageData &img, const BYTE *row, UINT x)
{
    // An index past the end of the palette reads as opaque black instead of running off the
    // vector.
    const auto entry = [&](UINT i) { return i < img.palette.size() ? img.palette[i] : 0xFF000000u; };
    switch (img.format) {
    // The leftmost pixel sits in the highest bit: x = 10 reads byte 1, shifted right by 5.
    case PixelFormat1bppIndexed: return entry((row[x / 8] >> (7 - x % 8)) & 1);
    // Even x is the high half of the byte, odd x the low half.
    case PixelFormat4bppIndexed: return entry(x % 2 ? row[x / 2] & 0xF : row[x / 2] >> 4);
    case PixelFormat8bppIndexed: return entry(row[x]);
    case PixelFormat16bppRGB555: {
        const int v = Get16(row + 2 * x);
        return Argb(255, Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31));
    }
    case PixelFormat16bppRGB565: {
        const int v = Get16(row + 2 * x);
        return Argb(255, Expand5((v >> 11) & 31), Expand6((v >> 5) & 63), Expand5(v & 31));
    }
    case PixelFormat16bppARGB1555: {
        const int v = Get16(row + 2 * x);
        return Argb(v & 0x8000 ? 255 : 0, Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31));
    }
    case PixelFormat16bppGrayScale: {
        const int v = Get16(row + 2 * x) >> 8;
        return Argb(255, v, v, v);
    }
    case PixelFormat24bppRGB: return Argb(255, row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    // The fourth byte carries no alpha in this format, so it is overwritten with 255.
    case PixelFormat32bppRGB: return Get32(row + 4 * x) | 0xFF000000u;
    case PixelFormat32bppARGB: return Get32(row + 4 * x);
    case PixelFormat32bppPARGB: {
        const BYTE *p = row + 4 * x;
        return Unpremultiply(p[3], p[2], p[1], p[0]);
    }
    case PixelFormat48bppRGB: {
        const BYTE *p = row + 6 * x;
        return Argb(255, Get16(p + 4) >> 8, Get16(p + 2) >> 8, Get16(p) >> 8);
    }
    case PixelFormat64bppARGB: {
        const BYTE *p = row + 8 * x;
        return Argb(Get16(p + 6) >> 8, Get16(p + 4) >> 8, Get16(p + 2) >> 8, Get16(p) >> 8);
    }
    case PixelFormat64bppPARGB: {
        const BYTE *p = row + 8 * x;
        return Unpremultiply(Get16(p + 6) >> 8, Get16(p + 4) >> 8, Get16(p + 2) >> 8, Get16(p) >> 8);
    }
    default: return 0;
    }
}

// Has to match the cases in WritePixel: a format accepted here without a case there would draw
// nothing and still report Ok.
bool CanDrawInto(PixelFormat f)
{
    return f == PixelFormat32bppARGB || f == PixelFormat32bppRGB || f == PixelFormat32bppPARGB ||
           f == PixelFormat24bppRGB || f == PixelFormat16bppRGB555 || f == PixelFormat16bppRGB565;
}

// The counterpart of ReadPixel for the formats CanDrawInto accepts. It takes colours that are not
// premultiplied; formats without alpha drop it, so the caller must have blended beforehand.
void WritePixel(const ImageData &img, BYTE *row, UINT x, ARGB c)
{
    const int a = int(c >> 24), r = int((c >> 16) & 255), g = int((c >> 8) & 255), b = int(c & 255);
    switch (img.format) {
    case PixelFormat32bppARGB: std::memcpy(row + 4 * x, &c, 4); break;
    case PixelFormat32bppRGB: {
        const ARGB v = c | 0xFF000000u;
        std::memcpy(row + 4 * x, &v, 4);
        break;
    }
    case PixelFormat32bppPARGB: {
        BYTE *p = row + 4 * x;
        // Premultiplies with rounding: b = 200 at a = 128 gives (25600 + 127) / 255 = 100.
        p[0] = BYTE((b * a + 127) / 255);
        p[1] = BYTE((g * a + 127) / 255);
        p[2] = BYTE((r * a + 127) / 255);
        p[3] = BYTE(a);
        break;
    }
    case PixelFormat24bppRGB:
        row[3 * x] = BYTE(b);
        row[3 * x + 1] = BYTE(g);
        row[3 * x + 2] = BYTE(r);
        break;
    // The low bits are cut off, not rounded: red 255, green 128, blue 0 becomes 31, 16, 0, packed
    // as 0x7E00.
    case PixelFormat16bppRGB555: Put16(row + 2 * x, std::uint16_t(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3))); break;
    case PixelFormat16bppRGB565: Put16(row + 2 * x, std::uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3))); break;
    default: break;
    }
}

// Source over destination, neither premultiplied.
ARGB Blend(ARGB src, ARGB dst)
{
    const int sa = int(src >> 24);
    if (sa == 255)
        return src;
    // Besides saving work, this keeps the division below valid: past this line the source alpha is
    // above 0, so the combined alpha is too.
    if (sa == 0)
        return dst;
    const int da = int(dst >> 24);
    // Half-transparent white 0x80FFFFFF over opaque black gives s = 128/255 and out = 1, so each
    // colour becomes 128 and the result is 0xFF808080.
    const double s = sa / 255.0, d = da / 255.0 * (1.0 - s), out = s + d;
    auto mix = [&](int shift) {
        const double v = (((src >> shift) & 255) * s + ((dst >> shift) & 255) * d) / out;
        return int(v + 0.5);
    };
    return Argb(int(out * 255.0 + 0.5), mix(16), mix(8), mix(0));
}

// Makes an image that owns its pixels, all zero; StoreIndex relies on those zeros. scan0 points
// into the vector, so the vector must not be resized afterwards. The image is no valid handle
// until Register has seen it.
ImageData *NewBitmap(UINT width, UINT height, PixelFormat format)
{
    auto *b = new ImageData;
    b->width = width;
    b->height = height;
    b->format = format;
    b->stride = RowBytes(format, width);
    b->own.assign(std::size_t(b->stride) * height, 0);
    b->scan0 = b->own.data();
    return b;
}

void Register(GpImage *image)
{
    std::lock_guard lock(g_mutex);
    g_images.insert(image);
}

// ---- what the file holds ----

struct FileFacts {
    PixelFormat format = PixelFormat32bppARGB;
    std::vector<ARGB> palette; // the file's own palette, when the pixels come without indices
    // -1 when the file names no transparent index.
    int transparentIndex = -1;
};

std::uint16_t Get16Be(const BYTE *p) { return std::uint16_t((p[0] << 8) | p[1]); }

// PNG: chunk after chunk from the signature on, each inside the file, up to IEND.
bool PngIsWhole(const BYTE *p, qsizetype n)
{
    // Skips the 8 signature bytes, which format detection has already matched.
    qsizetype at = 8;
    // The smallest chunk takes 12 bytes: length, type and checksum of 4 bytes each, with no data.
    while (at + 12 <= n) {
        const std::uint32_t length = Get32Be(p + at);
        if (length > 0x7FFFFFFFu)
            return false;
        // A header chunk at 8 with 13 data bytes puts the next one at 8 + 12 + 13 = 33. The end is
        // tested before the type, so the closing chunk has to be there with its checksum bytes as
        // well; the checksum's value is not verified.
        const qsizetype next = at + 12 + qsizetype(length);
        if (next > n)
            return false;
        if (std::memcmp(p + at + 4, "IEND", 4) == 0)
            return true;
        at = next;
    }
    return false;
}

// GIF: the blocks after the screen descriptor, each inside the file, up to the trailer.
bool GifIsWhole(const BYTE *p, qsizetype n)
{
    // The signature takes 6 bytes and the screen descriptor 7.
    if (n < 13)
        return false;
    // The data sub-blocks from q on; the position after their terminator, -1 when cut.
    auto skipSubBlocks = [&](qsizetype q) -> qsizetype {
        while (q < n) {
            if (p[q] == 0)
                return q + 1;
            // A length byte counts the data after it, not itself.
            q += 1 + p[q];
        }
        return -1;
    };
    qsizetype at = 13;
    // The top bit announces a global colour table, and the low three bits give its size: 7 means 2
    // << 7 = 256 entries of 3 bytes, which moves the position from 13 to 781.
    if (p[10] & 0x80)
        at += 3 * (qsizetype(2) << (p[10] & 7));
    // A position of -1 from a cut sub-block chain ends the loop, and the file is refused.
    while (at >= 0 && at < n) {
        if (p[at] == 0x3B)
            return true;
        if (p[at] == 0x21) {
            // Two bytes on, past the introducer and the label, the sub-blocks begin.
            at = skipSubBlocks(at + 2);
        } else if (p[at] == 0x2C) {
            // An image descriptor takes 10 bytes, the last of which describes an optional local
            // colour table, coded like the global one.
            if (at + 10 > n)
                return false;
            const int packed = p[at + 9];
            at += 10;
            if (packed & 0x80)
                at += 3 * (qsizetype(2) << (packed & 7));
            at = at < n ? skipSubBlocks(at + 1) : -1; // after the code size byte
        } else {
            return false;
        }
    }
    return false;
}

// JPEG: the marker segments from the start on, each inside the file, and the scans' data
// up to the end-of-image marker after the first scan.
bool JpegIsWhole(const BYTE *p, qsizetype n)
{
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return false;
    qsizetype at = 2;
    bool scanned = false;
    while (at < n) {
        if (p[at] != 0xFF) {
            // Before the first scan, bytes must belong to a marker segment; loose data there means
            // the structure is broken.
            if (!scanned)
                return false;
            ++at; // entropy-coded data
            continue;
        }
        if (at + 1 >= n)
            return false;
        const BYTE marker = p[at + 1];
        if (marker == 0xFF) {
            ++at; // fill byte
            continue;
        }
        // 0xFF 0x00 inside a scan stands for a data byte of 0xFF, and 0xD0 to 0xD7 are restart
        // markers. None of them has a length field, so reading one would send the walk astray.
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2; // stuffed byte, or a marker without a segment
            continue;
        }
        // An end marker with no scan before it means there is no picture.
        if (marker == 0xD9)
            return scanned;
        if (at + 4 > n)
            return false;
        const qsizetype length = Get16Be(p + at + 2);
        if (length < 2)
            return false;
        // The length counts its own two bytes but not the marker's two. Stepping over whole
        // segments also keeps an end marker inside an embedded thumbnail from being taken for the
        // picture's own.
        at += 2 + length;
        if (at > n)
            return false;
        // Stays set from here on, so a file with several scans may have further segments between
        // them.
        if (marker == 0xDA)
            scanned = true;
    }
    return false;
}

// The BMP header values the loader needs; false when the file is too short to hold them.
struct BmpHeader {
    std::uint32_t offBits = 0;
    std::uint32_t size = 0; // of the information header
    // Held in 64 bits so that negating the lowest 32-bit height and multiplying width by bits
    // cannot overflow.
    std::int64_t width = 0, height = 0, bits = 0, compression = 0, colorsUsed = 0;
};

bool ReadBmpHeader(const BYTE *p, qsizetype n, BmpHeader &h)
{
    // 14 bytes of file header and the 12 of the smallest information header.
    if (n < 26)
        return false;
    h.offBits = Get32(p + 10);
    h.size = Get32(p + 14);
    // The oldest header has 16-bit sizes and no compression field, so compression and colorsUsed
    // keep their zeros.
    if (h.size == 12) {
        h.width = Get16(p + 18);
        h.height = std::int16_t(Get16(p + 20));
        h.bits = Get16(p + 24);
        return true;
    }
    if (h.size < 40 || n < 14 + 40)
        return false;
    h.width = std::int32_t(Get32(p + 18));
    h.height = std::int32_t(Get32(p + 22));
    h.bits = Get16(p + 28);
    h.compression = Get32(p + 30);
    h.colorsUsed = Get32(p + 46);
    return true;
}

constexpr std::int64_t BiRle8 = 1, BiRle4 = 2, BiBitfields = 3;

// Rows of an uncompressed or bit-field BMP: every row inside the file.
bool BmpRowsAreWhole(const BmpHeader &h, qsizetype n)
{
    if (h.width <= 0 || h.height == 0 || h.bits <= 0 || h.offBits > std::uint64_t(n))
        return false;
    // A negative height marks rows stored from the top down; the amount of data is the same.
    const std::int64_t rows = h.height < 0 ? -h.height : h.height;
    const std::int64_t rowBytes = (h.width * h.bits + 31) / 32 * 4; // below 2^48
    // Dividing the space avoids a product of row bytes and rows that could overflow. For 10 by 10
    // pixels at 24 bits a row takes 32 bytes: with the pixels at 54, a file of 374 bytes leaves
    // 320 / 10 = 32 and passes, while 373 leaves 31 and fails.
    return rowBytes <= (std::int64_t(n) - std::int64_t(h.offBits)) / rows;
}

// The bytes a picture of that size may take, as the decoders' own limit has it.
bool WithinAllocationLimit(std::uint64_t bytes)
{
    const int megabytes = QImageReader::allocationLimit();
    // A limit of 0 switches the check off.
    return megabytes <= 0 || bytes <= std::uint64_t(megabytes) * 1024 * 1024;
}

// Replaces the old index, where StoreIndex merely adds bits to a zeroed row. It handles 4 and 8
// bits a pixel and checks no bounds; the caller keeps x and y inside the picture.
void SetIndex(ImageData &img, UINT x, UINT y, int index)
{
    BYTE *row = img.scan0 + std::size_t(y) * img.stride;
    if (img.format == PixelFormat4bppIndexed) {
        BYTE &b = row[x / 2];
        b = x % 2 ? BYTE((b & 0xF0) | (index & 0xF)) : BYTE((b & 0x0F) | ((index & 0xF) << 4));
    } else {
        row[x] = BYTE(index);
    }
}

// A run-length BMP (8 or 4 bits a pixel) decoded from its runs. The file is whole when its
// end-of-bitmap code, or the end of its last row, lies inside it; pixels that no run
// describes (a jump, a line or the bitmap ended early) are index 0. Null for a file that
// is cut short or that no run-length decoder reads.
ImageData *DecodeRunLengthBmp(const BYTE *p, qsizetype n, const BmpHeader &h)
{
    const bool rle8 = h.compression == BiRle8;
    // The coding fixes the depth, and run-length pictures stored from the top down are refused
    // along with empty ones.
    if (h.bits != (rle8 ? 8 : 4) || h.width <= 0 || h.height <= 0 || h.offBits > std::uint64_t(n))
        return nullptr;
    const std::int64_t entries = std::int64_t(1) << h.bits;
    // A count of 0, or one not below the full table, means the full table: 16 or 256 entries.
    const std::int64_t colors = h.colorsUsed > 0 && h.colorsUsed < entries ? h.colorsUsed : entries;
    const std::int64_t table = 14 + std::int64_t(h.size);
    if (table + 4 * colors > std::int64_t(n))
        return nullptr;
    const PixelFormat format = rle8 ? PixelFormat8bppIndexed : PixelFormat4bppIndexed;
    // The width is clamped first so that the cast and the row size stay in range; a width that
    // needed clamping is refused by the next check.
    const std::uint64_t stride = std::uint64_t(RowBytes(format, UINT(std::min<std::int64_t>(h.width, 0xFFFFFFF))));
    // The header alone sets the picture's size, and a few bytes of runs can follow a huge one, so
    // the limit is tested before anything is allocated.
    if (h.width > 0xFFFFFFF || !WithinAllocationLimit(stride * std::uint64_t(h.height)))
        return nullptr;

    std::unique_ptr<ImageData> img(NewBitmap(UINT(h.width), UINT(h.height), format));
    for (std::int64_t i = 0; i < colors; ++i) {
        // Entries are stored blue, green, red and a fourth byte that is ignored, so the palette
        // comes out opaque.
        const BYTE *c = p + table + 4 * i;
        img->palette.push_back(Argb(255, c[2], c[1], c[0]));
    }
    // Rows run from the bottom of the picture up; runs past a row's end are cut off.
    std::int64_t x = 0, y = 0;
    // Advances x even where nothing is stored, so an overlong run spends its pixels without
    // wrapping into the next row. With y = 0 at the bottom, the target row is height - 1 - y.
    auto put = [&](int index) {
        if (x < h.width && y < h.height)
            SetIndex(*img, UINT(x), UINT(h.height - 1 - y), index);
        ++x;
    };
    qsizetype at = qsizetype(h.offBits);
    for (;;) {
        // Tested before more input is read, so a file that ends right after its last end-of-line
        // code is accepted without an end-of-bitmap code.
        if (y >= h.height)
            return img.release();
        if (at + 2 > n)
            break;
        const int count = p[at], value = p[at + 1];
        at += 2;
        // A repeated run. With 4 bits a pixel the two halves of the value take turns: count 5 and
        // value 0x12 give 1, 2, 1, 2, 1.
        if (count > 0) {
            for (int k = 0; k < count; ++k)
                put(rle8 ? value : (k % 2 ? value & 0xF : value >> 4));
            continue;
        }
        // A count of 0 makes the second byte a code: 0 ends the line, 1 ends the bitmap, 2 jumps,
        // and 3 or more announces that many literal pixels.
        if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return img.release();
        } else if (value == 2) {
            if (at + 2 > n)
                break;
            // Both offsets are unsigned, so a jump goes right and up in the picture, not back.
            x += p[at];
            y += p[at + 1];
            at += 2;
        } else {
            // Five literal pixels at 4 bits take (5 + 1) / 2 = 3 bytes, and one padding byte
            // follows.
            const qsizetype bytes = rle8 ? value : (value + 1) / 2;
            if (at + bytes > n)
                break;
            for (int k = 0; k < value; ++k)
                put(rle8 ? p[at + k] : (k % 2 ? p[at + k / 2] & 0xF : p[at + k / 2] >> 4));
            at += bytes + (bytes & 1); // absolute runs end on a 16-bit boundary
        }
    }
    return nullptr;
}

// Whether the file holds its whole picture as its decoder reads it: a file cut short is
// refused rather than shown with what the decoder made up for the missing part; bytes after
// the picture's end are no part of it. A BMP is judged from its header (BmpIsComplete).
bool IsComplete(const QByteArray &data, const QByteArray &kind)
{
    const auto *p = reinterpret_cast<const BYTE *>(data.constData());
    const qsizetype n = data.size();
    if (kind == "png")
        return PngIsWhole(p, n);
    if (kind == "gif")
        return GifIsWhole(p, n);
    if (kind == "jpeg")
        return JpegIsWhole(p, n);
    // Other kinds have no structural check here; for them the decoder's success decides.
    return true;
}

// An uncompressed or bit-field BMP of n bytes with every row inside it.
bool BmpIsComplete(const BmpHeader &h, qsizetype n)
{
    if (h.compression != 0 && h.compression != BiBitfields)
        return false; // run-length files are decoded on their own; other codings not at all
    return BmpRowsAreWhole(h, n);
}

// The pixel format of a BMP from its header, and the colour masks that follow it in p.
FileFacts BmpFacts(const BmpHeader &h, const BYTE *p, qsizetype n)
{
    FileFacts f;
    const std::uint32_t size = h.size;
    // Red, green, blue and alpha in that order; the defaults describe 5 bits per colour without
    // alpha.
    std::uint32_t masks[4] = {0x7C00, 0x3E0, 0x1F, 0};
    if (h.compression == BiBitfields && size >= 40) {
        for (int i = 0; i < 4; ++i) {
            const qsizetype at = 14 + 40 + 4 * i;
            // Masks inside a newer header, or the three after a 40-byte one.
            if ((size > 40 || i < 3) && at + 4 <= n)
                masks[i] = Get32(p + at);
        }
        if (size == 40)
            masks[3] = 0;
    } else if (size >= 56 && n >= 14 + 56) {
        // Without bit-field coding, the alpha mask is still taken from a header long enough to
        // hold one; the colour masks keep their defaults.
        masks[3] = Get32(p + 14 + 52);
    }
    switch (h.bits) {
    case 1: f.format = PixelFormat1bppIndexed; break;
    case 4: f.format = PixelFormat4bppIndexed; break;
    case 8: f.format = PixelFormat8bppIndexed; break;
    case 16:
        // An alpha mask wins over the rest. Otherwise a green mask of six bits, 0x7E0, tells 565
        // from 555.
        f.format = masks[3] ? PixelFormat16bppARGB1555
                   : masks[1] == 0x7E0 ? PixelFormat16bppRGB565
                                       : PixelFormat16bppRGB555;
        break;
    case 24: f.format = PixelFormat24bppRGB; break;
    default: f.format = masks[3] ? PixelFormat32bppARGB : PixelFormat32bppRGB; break;
    }
    return f;
}

FileFacts PngFacts(const BYTE *p, qsizetype n)
{
    FileFacts f;
    // Depth and colour type follow the signature (8 bytes), the chunk's length and type (8), and
    // width and height (8). The caller makes sure that at least 26 bytes are there.
    const int depth = p[24], type = p[25];
    bool trns = false;
    for (qsizetype at = 8; at + 8 <= n;) {
        const std::uint32_t len = Get32Be(p + at);
        if (std::memcmp(p + at + 4, "tRNS", 4) == 0)
            trns = true;
        // Transparency data comes before the picture data, so the search can end here.
        if (std::memcmp(p + at + 4, "IDAT", 4) == 0)
            break;
        at += 12 + qsizetype(len);
    }
    switch (type) {
    case 3:
        // There is no format with 2 bits a pixel, so depth 2 is stored with 4.
        f.format = depth == 1 ? PixelFormat1bppIndexed : depth <= 4 ? PixelFormat4bppIndexed : PixelFormat8bppIndexed;
        break;
    // Grey of up to 8 bits becomes an indexed picture, with the grey level serving as the index
    // when the decoder delivers 8-bit grey.
    case 0: f.format = depth == 16 ? PixelFormat16bppGrayScale : PixelFormat8bppIndexed; break;
    case 2:
        f.format = depth == 16 ? (trns ? PixelFormat64bppARGB : PixelFormat48bppRGB)
                               : (trns ? PixelFormat32bppARGB : PixelFormat24bppRGB);
        break;
    default: f.format = depth == 16 ? PixelFormat64bppARGB : PixelFormat32bppARGB; break;
    }
    // A transparent grey level needs an alpha channel, which the grey formats lack. Paletted
    // pictures need no such change, since their palette entries can carry alpha.
    if (type == 0 && trns)
        f.format = depth == 16 ? PixelFormat64bppARGB : PixelFormat32bppARGB;
    return f;
}

FileFacts GifFacts(const BYTE *p, qsizetype n)
{
    FileFacts f;
    f.format = PixelFormat8bppIndexed;
    // Reads a table into the palette, replacing the one before, and returns the position after it.
    // Entries beyond the file's end are left out.
    auto table = [&](qsizetype at, int packed) {
        const int count = 2 << (packed & 7);
        f.palette.clear();
        for (int i = 0; i < count && at + 3 * i + 2 < n; ++i)
            f.palette.push_back(Argb(255, p[at + 3 * i], p[at + 3 * i + 1], p[at + 3 * i + 2]));
        return at + 3 * count;
    };
    qsizetype at = 13;
    if (p[10] & 0x80)
        at = table(13, p[10]);
    // The first picture's own table, when it has one, and its transparent index.
    while (at < n) {
        if (p[at] == 0x21 && at + 2 < n) {
            // In a graphic control block, bit 0 of the byte at 3 says whether the transparent
            // index at 6 is meant.
            if (p[at + 1] == 0xF9 && at + 6 < n && (p[at + 3] & 1))
                f.transparentIndex = p[at + 6];
            at += 2;
            while (at < n && p[at] != 0)
                at += 1 + p[at];
            ++at;
        } else if (p[at] == 0x2C && at + 9 < n) {
            // A local table takes the place of the global one for this picture. The walk ends at
            // the first picture because that is the one decoded.
            if (p[at + 9] & 0x80)
                table(at + 10, p[at + 9]);
            break;
        } else {
            break;
        }
    }
    // Done last, when the palette in force is known. The entry loses its alpha but keeps its
    // colour.
    if (f.transparentIndex >= 0 && f.transparentIndex < int(f.palette.size()))
        f.palette[std::size_t(f.transparentIndex)] &= 0x00FFFFFF;
    return f;
}

std::vector<ARGB> GreyPalette()
{
    std::vector<ARGB> pal(256);
    for (int i = 0; i < 256; ++i)
        pal[std::size_t(i)] = Argb(255, i, i, i);
    return pal;
}

// Sets bits without clearing any, so the row must start zeroed and a pixel may be stored once.
void StoreIndex(ImageData &img, BYTE *row, UINT x, int index)
{
    switch (img.format) {
    case PixelFormat1bppIndexed:
        if (index & 1)
            row[x / 8] |= BYTE(0x80 >> (x % 8));
        break;
    case PixelFormat4bppIndexed: row[x / 2] |= BYTE(x % 2 ? index & 0xF : (index & 0xF) << 4); break;
    default: row[x] = BYTE(index); break;
    }
}

// The indexed picture: indices from an indexed decode, or each colour looked up in the
// file's palette; false when a colour is not in it.
bool FillIndexed(ImageData &img, const QImage &decoded, const FileFacts &facts)
{
    // The format's capacity: 2, 16 or 256 entries. A false return can leave the image partly
    // filled, so the caller has to discard it.
    const UINT maxEntries = 1u << GetPixelFormatSize(img.format);
    if (decoded.format() == QImage::Format_Indexed8 || decoded.format() == QImage::Format_Mono ||
        decoded.format() == QImage::Format_MonoLSB) {
        // Gives one byte per index even for one-bit pictures, so a single loop serves these
        // layouts.
        const QImage idx = decoded.convertToFormat(QImage::Format_Indexed8);
        const QList<QRgb> table = idx.colorTable();
        if (UINT(table.size()) > maxEntries)
            return false;
        img.palette.assign(table.begin(), table.end());
        for (UINT y = 0; y < img.height; ++y) {
            const uchar *src = idx.constScanLine(int(y));
            for (UINT x = 0; x < img.width; ++x) {
                if (src[x] >= maxEntries)
                    return false;
                StoreIndex(img, img.scan0 + std::size_t(y) * img.stride, x, src[x]);
            }
        }
        return true;
    }
    // The grey level doubles as the index into a 256-step grey palette, so rows can be copied as
    // they are.
    if (decoded.format() == QImage::Format_Grayscale8 && maxEntries == 256) {
        img.palette = GreyPalette();
        for (UINT y = 0; y < img.height; ++y)
            std::memcpy(img.scan0 + std::size_t(y) * img.stride, decoded.constScanLine(int(y)), img.width);
        img.paletteFlags |= PaletteFlagsGrayScale;
        return true;
    }
    // GIF files are the ones that bring a palette in their facts; for others this ends the
    // attempt, and the caller stores full colours.
    if (facts.palette.empty() || facts.palette.size() > maxEntries)
        return false;
    img.palette = facts.palette;
    const QImage argb = decoded.convertToFormat(QImage::Format_ARGB32);
    for (UINT y = 0; y < img.height; ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(argb.constScanLine(int(y)));
        for (UINT x = 0; x < img.width; ++x) {
            int index = -1;
            // A fully transparent pixel takes the transparent index whatever its colour, since the
            // decoder may not keep the colour.
            if (qAlpha(src[x]) == 0 && facts.transparentIndex >= 0)
                index = facts.transparentIndex;
            // The first match wins when the palette repeats a colour. Partly transparent pixels
            // match nothing, which makes the whole attempt fail.
            for (std::size_t i = 0; index < 0 && i < img.palette.size(); ++i)
                if ((img.palette[i] | 0xFF000000u) == (src[x] | 0xFF000000u) && qAlpha(src[x]) == 255)
                    index = int(i);
            if (index < 0)
                return false;
            StoreIndex(img, img.scan0 + std::size_t(y) * img.stride, x, index);
        }
    }
    return true;
}

// Stores decoded colours in a format without a palette.
void FillDirect(ImageData &img, const QImage &decoded)
{
    // These formats hold 16 bits a channel; going through 8-bit ARGB would lose the low byte.
    const bool wide = img.format == PixelFormat48bppRGB || img.format == PixelFormat64bppARGB ||
                      img.format == PixelFormat16bppGrayScale;
    if (wide) {
        const QImage src = img.format == PixelFormat16bppGrayScale ? decoded.convertToFormat(QImage::Format_Grayscale16)
                                                                    : decoded.convertToFormat(QImage::Format_RGBA64);
        for (UINT y = 0; y < img.height; ++y) {
            BYTE *row = img.scan0 + std::size_t(y) * img.stride;
            if (img.format == PixelFormat16bppGrayScale) {
                const auto *s = reinterpret_cast<const quint16 *>(src.constScanLine(int(y)));
                for (UINT x = 0; x < img.width; ++x)
                    Put16(row + 2 * x, s[x]);
                continue;
            }
            const auto *s = reinterpret_cast<const QRgba64 *>(src.constScanLine(int(y)));
            for (UINT x = 0; x < img.width; ++x) {
                BYTE *p = row + (img.format == PixelFormat48bppRGB ? 6 : 8) * x;
                // Channels are laid down blue, green, red and then alpha, the order ReadPixel
                // expects.
                Put16(p, s[x].blue());
                Put16(p + 2, s[x].green());
                Put16(p + 4, s[x].red());
                if (img.format == PixelFormat64bppARGB)
                    Put16(p + 6, s[x].alpha());
            }
        }
        return;
    }
    const QImage argb = decoded.convertToFormat(QImage::Format_ARGB32);
    const PixelFormat f = img.format;
    for (UINT y = 0; y < img.height; ++y) {
        BYTE *row = img.scan0 + std::size_t(y) * img.stride;
        const auto *s = reinterpret_cast<const QRgb *>(argb.constScanLine(int(y)));
        for (UINT x = 0; x < img.width; ++x) {
            const ARGB c = s[x];
            // Handled here because WritePixel has no case for it. The single alpha bit is set from
            // alpha 128 up.
            if (f == PixelFormat16bppARGB1555) {
                const int r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
                Put16(row + 2 * x,
                      std::uint16_t(((c >> 24) >= 128 ? 0x8000 : 0) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)));
            } else {
                WritePixel(img, row, x, c);
            }
        }
    }
}

} // namespace

GpStatus GdiplusStartup(UINT_PTR *token, const GdiplusStartupInput *input, void *)
{
    if (!token || !input)
        return InvalidParameter;
    if (input->GdiplusVersion != 1)
        return InvalidParameter; // the version this library serves
    ++g_started;
    *token = g_nextToken++;
    return Ok;
}

// Lowers the count without letting it go below zero. Live images are not freed, and disposing
// needs a started library, so images have to be disposed before the last shutdown.
void GdiplusShutdown(UINT_PTR token)
{
    if (token && g_started.load() > 0)
        --g_started;
}

GpStatus GdipCreateBitmapFromFile(const WCHAR *filename, GpBitmap **bitmap)
{
    if (!Started())
        return GdiplusNotInitialized;
    if (!filename || !bitmap)
        return InvalidParameter;
    *bitmap = nullptr;
    // The file's bytes in a buffer of exactly their size: a decoder that reads past them is
    // caught rather than reading the buffer's slack. Only a regular file is read; a FIFO or a
    // device is no picture.
    std::vector<char> bytes;
    switch (files::ReadRegularFile(QFile::encodeName(QString::fromUtf16(filename)).toStdString(), bytes)) {
    case files::ReadResult::Ok: break;
    case files::ReadResult::Missing: return FileNotFound;
    case files::ReadResult::NotRegular: return UnknownImageFormat;
    case files::ReadResult::Failed: return AccessDenied;
    }
    // Wraps the bytes without copying, so the vector must outlive the array, the buffer and the
    // reader that use them.
    const QByteArray data = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
    QBuffer device;
    device.setData(data);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device);
    // The picture's own bytes choose the decoder; the file name is not passed on.
    reader.setDecideFormatFromContent(true);
    const QByteArray kind = reader.format();
    if (kind.isEmpty())
        return UnknownImageFormat;
    const auto *p = reinterpret_cast<const BYTE *>(data.constData());
    // A BMP's header is read once: it picks the run-length decoder, tells whether the rows
    // are all there and gives the pixel format.
    BmpHeader bmp;
    if (kind == "bmp") {
        if (!ReadBmpHeader(p, data.size(), bmp))
            return InvalidParameter;
        // These files do not reach Qt's decoder: the runs are decoded here, which also settles
        // whether the file is complete.
        if (bmp.compression == BiRle8 || bmp.compression == BiRle4) {
            ImageData *b = nullptr;
            try {
                b = DecodeRunLengthBmp(p, data.size(), bmp);
            } catch (const std::bad_alloc &) {
                return OutOfMemory;
            }
            if (!b)
                return InvalidParameter;
            Register(b);
            *bitmap = b;
            return Ok;
        }
        if (!BmpIsComplete(bmp, data.size()))
            return InvalidParameter;
    } else if (!IsComplete(data, kind)) {
        return InvalidParameter;
    }
    const QImage decoded = reader.read();
    if (decoded.isNull() || decoded.width() <= 0 || decoded.height() <= 0)
        return InvalidParameter;

    FileFacts facts;
    if (kind == "bmp")
        facts = BmpFacts(bmp, p, data.size());
    else if (kind == "png" && data.size() >= 26)
        facts = PngFacts(p, data.size());
    else if (kind == "gif")
        facts = GifFacts(p, data.size());
    else {
        // For other kinds the decoder's output format is the evidence: a colour JPEG arrives as
        // RGB32 and is stored with 24 bits, as its fourth byte holds nothing.
        switch (decoded.format()) {
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB: facts.format = PixelFormat1bppIndexed; break;
        case QImage::Format_Indexed8:
        case QImage::Format_Grayscale8: facts.format = PixelFormat8bppIndexed; break;
        case QImage::Format_Grayscale16: facts.format = PixelFormat16bppGrayScale; break;
        case QImage::Format_RGB32:
        case QImage::Format_RGB888: facts.format = PixelFormat24bppRGB; break;
        case QImage::Format_RGBX64: facts.format = PixelFormat48bppRGB; break;
        case QImage::Format_RGBA64:
        case QImage::Format_RGBA64_Premultiplied: facts.format = PixelFormat64bppARGB; break;
        default: facts.format = PixelFormat32bppARGB; break;
        }
    }

    ImageData *b = nullptr;
    try {
        b = NewBitmap(UINT(decoded.width()), UINT(decoded.height()), facts.format);
        if (b->format & PixelFormatIndexed) {
            if (!FillIndexed(*b, decoded, facts)) {
                // Colours beyond the file's palette: the picture is kept with its colours.
                delete b;
                b = NewBitmap(UINT(decoded.width()), UINT(decoded.height()), PixelFormat32bppARGB);
                FillDirect(*b, decoded);
            }
        } else {
            FillDirect(*b, decoded);
        }
    } catch (const std::bad_alloc &) {
        delete b;
        return OutOfMemory;
    }
    // A single palette entry that is not opaque is enough to set the flag.
    for (ARGB c : b->palette)
        if ((c >> 24) != 255)
            b->paletteFlags |= PaletteFlagsHasAlpha;
    Register(b);
    *bitmap = b;
    return Ok;
}

// With scan0 the image is a view on the caller's memory, so drawing and locking act on that memory
// directly. Without it the image gets zeroed pixels of its own and the stride argument is ignored.
GpStatus GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format, BYTE *scan0,
                                   GpBitmap **bitmap)
{
    if (!Started())
        return GdiplusNotInitialized;
    if (!bitmap || width <= 0 || height <= 0 || GetPixelFormatSize(format) == 0)
        return InvalidParameter;
    *bitmap = nullptr;
    ImageData *b = nullptr;
    try {
        if (scan0) {
            const INT minStride = RowBytes(format, UINT(width));
            if (std::abs(stride) < (INT(GetPixelFormatSize(format)) * width + 7) / 8 || stride % 4 != 0)
                return InvalidParameter;
            (void)minStride;
            b = new ImageData;
            b->width = UINT(width);
            b->height = UINT(height);
            b->format = format;
            // May be negative; scan0 is then still the top row, and later rows lie at lower
            // addresses.
            b->stride = stride;
            b->scan0 = scan0;
        } else {
            b = NewBitmap(UINT(width), UINT(height), format);
        }
        // Fills the palette to the format's capacity with opaque black, 16 entries at 4 bits, so
        // any index such a pixel can hold has an entry.
        if (format & PixelFormatIndexed)
            b->palette.assign(std::size_t(1) << GetPixelFormatSize(format), 0xFF000000u);
    } catch (const std::bad_alloc &) {
        delete b;
        return OutOfMemory;
    }
    Register(b);
    *bitmap = b;
    return Ok;
}

GpStatus GdipDisposeImage(GpImage *imageHandle)
{
    ImageData *image = Data(imageHandle);
    if (!Started())
        return GdiplusNotInitialized;
    {
        std::lock_guard lock(g_mutex);
        // Taking the handle out of the set under the lock decides who deletes: a second call with
        // the same handle finds nothing and fails.
        if (!image || !g_images.erase(image))
            return InvalidParameter;
    }
    delete image;
    return Ok;
}

GpStatus GdipGetImagePixelFormat(GpImage *imageHandle, PixelFormat *format)
{
    ImageData *image = Data(imageHandle);
    if (!Started())
        return GdiplusNotInitialized;
    if (!LiveImage(image) || !format)
        return InvalidParameter;
    *format = image->format;
    return Ok;
}

GpStatus GdipGetImageWidth(GpImage *imageHandle, UINT *width)
{
    ImageData *image = Data(imageHandle);
    if (!Started())
        return GdiplusNotInitialized;
    if (!LiveImage(image) || !width)
        return InvalidParameter;
    *width = image->width;
    return Ok;
}

GpStatus GdipGetImageHeight(GpImage *imageHandle, UINT *height)
{
    ImageData *image = Data(imageHandle);
    if (!Started())
        return GdiplusNotInitialized;
    if (!LiveImage(image) || !height)
        return InvalidParameter;
    *height = image->height;
    return Ok;
}

GpStatus GdipGetImagePaletteSize(GpImage *imageHandle, INT *size)
{
    ImageData *image = Data(imageHandle);
    if (!Started())
        return GdiplusNotInitialized;
    if (!LiveImage(image) || !size)
        return InvalidParameter;
    // Room for at least one entry is counted even without a palette. 256 entries need 8 + 1024 =
    // 1032 bytes, no palette 12.
    const std::size_t entries = std::max<std::size_t>(image->palette.size(), 1);
    *size = INT(2 * sizeof(UINT) + entries * sizeof(ARGB));
    return Ok;
}

GpStatus GdipGetImagePalette(GpImage *imageHandle, ColorPalette *palette, INT size)
{
    ImageData *image = Data(imageHandle);
    if (!Started())
        return GdiplusNotInitialized;
    if (!LiveImage(image) || !palette)
        return InvalidParameter;
    INT needed = 0;
    GdipGetImagePaletteSize(image, &needed);
    // The size is in bytes and must cover what GdipGetImagePaletteSize reports, so a picture
    // without a palette still asks for 12.
    if (size < needed)
        return InsufficientBuffer;
    palette->Flags = image->paletteFlags;
    palette->Count = UINT(image->palette.size());
    if (!image->palette.empty())
        std::memcpy(palette->Entries, image->palette.data(), image->palette.size() * sizeof(ARGB));
    return Ok;
}

// Hands out a pointer straight into the pixels, with no copy and no conversion. This is why the
// format has to be the image's own and why writes take effect at once.
GpStatus GdipBitmapLockBits(GpBitmap *bitmapHandle, const GpRect *rect, UINT flags, PixelFormat format,
                            BitmapData *locked)
{
    ImageData *bitmap = Data(bitmapHandle);
    if (!Started())
        return GdiplusNotInitialized;
    if (!LiveImage(bitmap) || !locked || !(flags & (ImageLockModeRead | ImageLockModeWrite)))
        return InvalidParameter;
    // A null rectangle means the whole image.
    GpRect r = rect ? *rect : GpRect{0, 0, INT(bitmap->width), INT(bitmap->height)};
    if (r.X < 0 || r.Y < 0 || r.Width <= 0 || r.Height <= 0 || UINT(r.X + r.Width) > bitmap->width ||
        UINT(r.Y + r.Height) > bitmap->height)
        return InvalidParameter;
    if (format != bitmap->format)
        return NotImplemented;
    // A pointer cannot address part of a byte: with 1 bit a pixel X must be a multiple of 8, with
    // 4 bits it must be even.
    if ((std::uint64_t(r.X) * GetPixelFormatSize(format)) % 8 != 0)
        return NotImplemented;
    if (bitmap->locked)
        return WrongState;
    bitmap->locked = true;
    locked->Width = UINT(r.Width);
    locked->Height = UINT(r.Height);
    // The image's full stride, even for a narrow rectangle, since the rows stay where they are.
    locked->Stride = bitmap->stride;
    locked->PixelFormat = format;
    // At 24 bits with a stride of 16, X = 2 and Y = 1 give an offset of 16 + 6 = 22 bytes.
    locked->Scan0 = bitmap->scan0 + std::ptrdiff_t(r.Y) * bitmap->stride +
                    std::ptrdiff_t(std::uint64_t(r.X) * GetPixelFormatSize(format) / 8);
    locked->Reserved = 0;
    return Ok;
}

GpStatus GdipBitmapUnlockBits(GpBitmap *bitmapHandle, BitmapData *locked)
{
    ImageData *bitmap = Data(bitmapHandle);
    if (!Started())
        return GdiplusNotInitialized;
    if (!LiveImage(bitmap) || !locked)
        return InvalidParameter;
    if (!bitmap->locked)
        return WrongState;
    // There is nothing to copy back, as the caller worked on the pixels themselves.
    bitmap->locked = false;
    return Ok;
}

GpStatus GdipGetImageGraphicsContext(GpImage *imageHandle, GpGraphics **graphics)
{
    ImageData *image = Data(imageHandle);
    if (!Started())
        return GdiplusNotInitialized;
    if (!LiveImage(image) || !graphics)
        return InvalidParameter;
    *graphics = nullptr;
    if (!CanDrawInto(image->format))
        return OutOfMemory; // indexed and wide pictures take no drawing
    *graphics = new GpGraphics{image};
    return Ok;
}

GpStatus GdipDeleteGraphics(GpGraphics *graphics)
{
    if (!Started())
        return GdiplusNotInitialized;
    if (!graphics)
        return InvalidParameter;
    // The target image is left alone and still has to be disposed by its owner.
    delete graphics;
    return Ok;
}

// Draws the whole image unscaled with its top left corner at x, y, clipped to the target. The
// source may have any format ReadPixel knows, while the target's was checked when the graphics was
// made.
GpStatus GdipDrawImageI(GpGraphics *graphics, GpImage *imageHandle, INT x, INT y)
{
    ImageData *image = Data(imageHandle);
    if (!Started())
        return GdiplusNotInitialized;
    if (!graphics || !LiveImage(image) || !LiveImage(graphics->target))
        return InvalidParameter;
    ImageData &dst = *graphics->target;
    if (image->locked || dst.locked)
        return WrongState;
    for (UINT sy = 0; sy < image->height; ++sy) {
        // The sum is taken in 64 bits, so a position near the integer limits cannot wrap into the
        // picture. The same holds for columns: at x = -2, source columns 0 and 1 are skipped and
        // column 2 lands on 0.
        const std::int64_t dy = std::int64_t(y) + sy;
        if (dy < 0 || dy >= std::int64_t(dst.height))
            continue;
        const BYTE *srow = image->scan0 + std::ptrdiff_t(sy) * image->stride;
        BYTE *drow = dst.scan0 + std::ptrdiff_t(dy) * dst.stride;
        for (UINT sx = 0; sx < image->width; ++sx) {
            const std::int64_t dx = std::int64_t(x) + sx;
            if (dx < 0 || dx >= std::int64_t(dst.width))
                continue;
            const ARGB src = ReadPixel(*image, srow, sx);
            // An opaque source pixel replaces what is below it, so reading the target can be
            // spared.
            const ARGB under = (src >> 24) == 255 ? 0 : ReadPixel(dst, drow, UINT(dx));
            WritePixel(dst, drow, UINT(dx), Blend(src, under));
        }
    }
    return Ok;
}

// Counts handles not yet disposed, including images that view caller memory.
int LiveImageCount()
{
    std::lock_guard lock(g_mutex);
    return int(g_images.size());
}

} // namespace win32
