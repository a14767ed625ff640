#pragma once
// Picture files written by the tests: BMPs and GIFs byte by byte, PNGs and JPEGs through Qt,
// and copies cut short.
#include <QImage>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace pictures {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes &b, std::uint32_t v)
{
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
inline void Put32(Bytes &b, std::uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

inline void WriteFile(const std::filesystem::path &path, const Bytes &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

inline Bytes ReadFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Keeps the first part of a file.
inline void CutShort(const std::filesystem::path &path, std::size_t keep)
{
    Bytes b = ReadFile(path);
    b.resize(std::min(keep, b.size()));
    WriteFile(path, b);
}

inline std::size_t RowBytes(int width, int bits) { return std::size_t((width * bits + 31) / 32 * 4); }

// A bottom-up BMP: rows as given (bottom row first, each RowBytes long), a colour table of
// BGRA entries, and for 16 bits optional BI_BITFIELDS masks; a compression code other than 0
// makes the rows that coding's data (1 run-length 8 bits, 2 run-length 4 bits).
inline Bytes Bmp(int width, int height, int bits, const Bytes &rows, const std::vector<std::uint32_t> &colors = {},
                 const std::vector<std::uint32_t> &masks = {}, std::uint32_t compression = 0)
{
    const std::uint32_t header = 14 + 40 + std::uint32_t(masks.size() * 4 + colors.size() * 4);
    Bytes b{'B', 'M'};
    Put32(b, header + std::uint32_t(rows.size()));
    Put32(b, 0);
    Put32(b, header);
    Put32(b, 40);
    Put32(b, std::uint32_t(width));
    Put32(b, std::uint32_t(height));
    Put16(b, 1);
    Put16(b, std::uint32_t(bits));
    Put32(b, compression ? compression : masks.empty() ? 0 : 3);
    Put32(b, std::uint32_t(rows.size()));
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, std::uint32_t(colors.size()));
    Put32(b, 0);
    for (std::uint32_t m : masks)
        Put32(b, m);
    for (std::uint32_t c : colors)
        Put32(b, c);
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

// Run-length codes of a BMP: a run of count pixels of one value, the end of a line, the end
// of the bitmap, a jump right and up, and literal pixels (padded to an even byte count).
inline Bytes Repeat(int count, int value) { return {std::uint8_t(count), std::uint8_t(value)}; }
inline Bytes EndOfLine() { return {0, 0}; }
inline Bytes EndOfBitmap() { return {0, 1}; }
inline Bytes Jump(int right, int up) { return {0, 2, std::uint8_t(right), std::uint8_t(up)}; }
inline Bytes Literal(const Bytes &pixels)
{
    Bytes b{0, std::uint8_t(pixels.size())};
    b.insert(b.end(), pixels.begin(), pixels.end());
    if (pixels.size() % 2)
        b.push_back(0);
    return b;
}
inline Bytes Joined(std::initializer_list<Bytes> parts)
{
    Bytes b;
    for (const Bytes &p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

// A GIF of one picture with a global colour table of 2^n entries (0xRRGGBB each) and the
// given indices, top row first. Codes stay 9 bits wide: a clear code every 250 pixels.
inline Bytes Gif(int width, int height, const std::vector<std::uint32_t> &palette, const Bytes &indices)
{
    int sizeCode = 0;
    while ((2u << sizeCode) < palette.size())
        ++sizeCode;
    Bytes b{'G', 'I', 'F', '8', '9', 'a'};
    Put16(b, std::uint32_t(width));
    Put16(b, std::uint32_t(height));
    b.push_back(std::uint8_t(0x80 | 0x70 | sizeCode));
    b.push_back(0);
    b.push_back(0);
    for (std::size_t i = 0; i < (2u << sizeCode); ++i) {
        const std::uint32_t c = i < palette.size() ? palette[i] : 0;
        b.push_back(std::uint8_t(c >> 16));
        b.push_back(std::uint8_t(c >> 8));
        b.push_back(std::uint8_t(c));
    }
    b.push_back(0x2C);
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, std::uint32_t(width));
    Put16(b, std::uint32_t(height));
    b.push_back(0);
    b.push_back(8); // minimum code size
    Bytes data;
    std::uint32_t acc = 0;
    int nbits = 0;
    auto code = [&](std::uint32_t c) {
        acc |= c << nbits;
        nbits += 9;
        while (nbits >= 8) {
            data.push_back(std::uint8_t(acc));
            acc >>= 8;
            nbits -= 8;
        }
    };
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (i % 250 == 0)
            code(256);
        code(indices[i]);
    }
    code(257);
    if (nbits > 0)
        data.push_back(std::uint8_t(acc));
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - at);
        b.push_back(std::uint8_t(n));
        b.insert(b.end(), data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + n));
    }
    b.push_back(0);
    b.push_back(0x3B);
    return b;
}

// Saves a picture through Qt ("PNG", "JPG").
inline bool Save(const QImage &image, const std::filesystem::path &path, const char *format)
{
    return image.save(QString::fromStdString(path.string()), format);
}

} // namespace pictures
