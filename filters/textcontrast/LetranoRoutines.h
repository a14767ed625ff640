#pragma once
// The per-pixel work of the Letrano filter: region entries, luma histograms, the iterative
// mean-split threshold and the SSE2 two-colour converters. Converters use aligned 16-byte
// loads and stores: region rows must start on 16-byte boundaries, and a region's width must
// be a multiple of 16 pixels for planar input and of 8 for packed input.
#include "com/Types.h"

// One entry of the region table; all fields signed 32-bit.
struct CLetranoRegion {
    com::LONG width;
    com::LONG height;
    com::LONG inStride;
    com::LONG inOffset;
    com::LONG outStride;
    com::LONG outOffset;
    com::LONG threshold;
    com::LONG spread;
    com::LONG inverted;
};

inline constexpr int HistogramLevels = 256;

// Output colours by colour index (0 Black .. 7 White), packed 0x00VVUUYY, studio range.
extern const com::DWORD ColorTableBT601[8];
extern const com::DWORD ColorTableBT709[8];

// FOURCC codes of the formats the filter knows.
inline constexpr com::DWORD FOURCC_YUY2 = 0x32595559;
inline constexpr com::DWORD FOURCC_HDYC = 0x43594448;
inline constexpr com::DWORD FOURCC_I420 = 0x30323449;
inline constexpr com::DWORD FOURCC_IYUV = 0x56555949;
inline constexpr com::DWORD FOURCC_YV12 = 0x32315659;
inline constexpr com::DWORD FOURCC_NV12 = 0x3231564E;

// Fills the 256 counts from rows 0, delta, 2 x delta, ... of the region (height / delta rows).
using HistogramBuilder = void (*)(const CLetranoRegion &region, const com::BYTE *pIn, com::LONG *histogram,
                                  com::LONG delta);
// Writes the region in two colours: colour index fg for luma at or below the region's
// threshold, bg above it (exchanged for an inverted region).
using Converter = void (*)(const CLetranoRegion &region, const com::BYTE *pIn, com::BYTE *pOut, com::DWORD fg,
                           com::DWORD bg);

void BuildHistogramPlanar(const CLetranoRegion &region, const com::BYTE *pIn, com::LONG *histogram, com::LONG delta);
void BuildHistogramYUY2(const CLetranoRegion &region, const com::BYTE *pIn, com::LONG *histogram, com::LONG delta);
void BuildHistogramHDYC(const CLetranoRegion &region, const com::BYTE *pIn, com::LONG *histogram, com::LONG delta);

void ConvertPlanarToYUY2(const CLetranoRegion &region, const com::BYTE *pIn, com::BYTE *pOut, com::DWORD fg,
                         com::DWORD bg);
void ConvertYUY2(const CLetranoRegion &region, const com::BYTE *pIn, com::BYTE *pOut, com::DWORD fg, com::DWORD bg);
void ConvertHDYC(const CLetranoRegion &region, const com::BYTE *pIn, com::BYTE *pOut, com::DWORD fg, com::DWORD bg);

// The builder for an input FOURCC, or null. IYUV is read as I420 (the same layout).
HistogramBuilder HistogramBuilderFor(com::DWORD inFourCC);
// The converter for an input and output FOURCC pair, or null.
Converter ConverterFor(com::DWORD inFourCC, com::DWORD outFourCC);
// I420, IYUV, YV12 or NV12: one luma byte a pixel in the first plane.
bool IsPlanarFourCC(com::DWORD fourCC);

// destination[i] += source[i] for the 256 levels.
void AddHistogram(com::LONG *destination, const com::LONG *source);

struct ThresholdParams {
    com::LONG start;       // the first split
    com::LONG convergence; // stop when the split moves by no more than this
    com::LONG minimum;
    com::LONG maximum;
    bool autoInvert;       // auto-invert allowed (set and not in local mode)
    com::LONG invertRatio;
};

struct ThresholdResult {
    com::LONG threshold;
    bool inverted;
    com::LONG darkCount;   // pixels at or below the last split
    com::LONG brightCount; // pixels above it
};

// Iterative mean split of a histogram, clamped to the limits (the maximum wins), and the
// colour swap decision from the counts of the last split.
ThresholdResult ComputeThreshold(const com::LONG *histogram, const ThresholdParams &params);
// Sum over the levels of |level - threshold| x count.
com::LONG ComputeHistogramSpread(const com::LONG *histogram, com::LONG threshold);
