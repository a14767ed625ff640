#pragma once
// Geometry of a video media type for the pixel loops, and set-up of slider controls.
#include "dshow/Interfaces.h"
#include "dshow/MediaType.h"
#include "dshow/Types.h"
#include "win32/Dialog.h"

struct VIDEOFORMATINFO {
    com::WORD BitCount;          // bits per pixel (12 is taken as 8)
    com::LONG Width;             // visible width: source rectangle's right edge, else biWidth
    com::LONG Height;            // visible height: source rectangle's bottom edge, else |biHeight|
    com::LONG BitmapWidth;       // biWidth
    com::LONG BitmapHeight;      // |biHeight|
    com::LONG Stride;            // bytes from one picture row to the next; negative bottom-up
    com::LONG FirstRowOffset;    // offset of the top picture row
    com::LONG ImageSize;         // |Stride| x BitmapHeight
};

// The bitmap header inside the type's own format block: S_OK for a VIDEOINFOHEADER block
// (at least 88 bytes), S_FALSE for a VIDEOINFOHEADER2 block (at least 112 bytes);
// E_POINTER for a null type, VFW_E_INVALIDMEDIATYPE for anything else.
com::HRESULT GetBitmapInfoHeader(const dshow::AM_MEDIA_TYPE *pmt, dshow::BITMAPINFOHEADER **ppbih);
// A copy of the type the pin is connected with, format block included, and the bitmap header
// inside the copy; the first step that fails returns its code.
com::HRESULT CopyConnectionType(dshow::IPin *pPin, dshow::CMediaType *pmt, dshow::BITMAPINFOHEADER **ppbih);
// The frame geometry of a video type (the type's bit count 12 becomes 8).
com::HRESULT GetVideoFormatInfo(dshow::AM_MEDIA_TYPE *pmt, VIDEOFORMATINFO *pInfo);
// Row bytes of a bitmap: (bits x width + 31) / 8 with the two low bits cleared, in 64 bits
// (0 for a negative width).
com::LONGLONG BitmapRowBytes(com::DWORD bitCount, com::LONG width);
// The bytes of a whole bitmap, row bytes x |biHeight| in 64 bits; -1 for a negative width or
// a height of INT_MIN.
com::LONGLONG BitmapFrameBytes(const dshow::BITMAPINFOHEADER &bih);
// S_OK when the bitmap of a video type is one the pixel loops can walk: a width of 0 or more,
// a height other than INT_MIN, a whole frame of at least one byte that a LONG can count, and
// no more bytes than the type's own fixed sample size; VFW_E_TYPE_NOT_ACCEPTED otherwise, also
// for a type without a bitmap header (not video, or a format block too short to hold one).
com::HRESULT CheckVideoFrame(const dshow::AM_MEDIA_TYPE *pmt);
// The bytes a sample of the type must hold: the larger of its fixed sample size and its
// bitmap's frame; -1 when the frame cannot be counted in a LONG.
com::LONGLONG SampleBytesOf(const dshow::AM_MEDIA_TYPE &mt);

// Sets up trackbar nID of a dialog: range, page (a tenth of a range up to 200, else a
// twentieth), tick frequency, position.
void InitTrackbar(win32::HWND hDlg, int nID, int nMin, int nMax, int nPos);
// Sets up up-down control nID of a dialog: range, position.
void InitUpDown(win32::HWND hDlg, int nID, int nMin, int nMax, int nPos);
