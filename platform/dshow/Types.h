/*
 * Defines the plain data that filters, pins and allocators exchange: a media type describes a
 * format, sample properties describe one buffer, and codes report results and events. A media
 * type's GUIDs say how to read its format block, and a sample's flags say which of its other
 * fields hold valid values. Sizes, offsets and numeric values are part of the binary interface, so
 * fields must not be reordered or constants renumbered.
 */
#pragma once
// Media types, video formats, allocator and sample properties, result and event codes of the
// streaming layer. Structures keep the published layouts; codes keep the published values.
#include "com/Guid.h"
#include "com/Unknown.h"
#include "win32/BitmapHeader.h"

namespace dshow {

using namespace com;

using REFERENCE_TIME = LONGLONG;

// Right and bottom are exclusive, so the width is right - left. An all-zero rectangle in a video
// header means the whole image.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

// Copying this struct copies only the pbFormat and pUnk pointers. A real copy needs its own format
// block from CoTaskMemAlloc and its own reference on pUnk, or both copies would free the same
// memory.
struct AM_MEDIA_TYPE {
    GUID majortype;
    GUID subtype;
    BOOL bFixedSizeSamples;
    BOOL bTemporalCompression;
    ULONG lSampleSize;
    // Names the structure behind pbFormat. Check it, and that cbFormat is large enough, before
    // casting: at least 88 bytes for FORMAT_VideoInfo and 112 for FORMAT_VideoInfo2.
    GUID formattype;
    IUnknown *pUnk;
    ULONG cbFormat;
    BYTE *pbFormat;
};

using win32::BITMAPINFOHEADER;

struct VIDEOINFOHEADER {
    RECT rcSource;
    RECT rcTarget;
    DWORD dwBitRate;
    DWORD dwBitErrorRate;
    // In units of 100 ns: 25 frames per second is 10,000,000 / 25 = 400,000.
    REFERENCE_TIME AvgTimePerFrame;
    BITMAPINFOHEADER bmiHeader;
};
// Two rectangles of 16 bytes, two DWORDs and an 8-byte time make 48; the 40-byte bitmap header
// brings it to 88.
static_assert(sizeof(VIDEOINFOHEADER) == 88);
static_assert(offsetof(VIDEOINFOHEADER, bmiHeader) == 48);

struct VIDEOINFOHEADER2 {
    RECT rcSource;
    RECT rcTarget;
    DWORD dwBitRate;
    DWORD dwBitErrorRate;
    REFERENCE_TIME AvgTimePerFrame;
    // From here up to the bitmap header the layout departs from VIDEOINFOHEADER, so bmiHeader sits
    // at another offset and code must pick the structure by formattype.
    DWORD dwInterlaceFlags;
    DWORD dwCopyProtectFlags;
    DWORD dwPictAspectRatioX;
    DWORD dwPictAspectRatioY;
    DWORD dwControlFlags;
    DWORD dwReserved2;
    BITMAPINFOHEADER bmiHeader;
};
// The six extra DWORDs add 24 bytes: 48 + 24 = 72 for the offset, and 72 + 40 = 112 in all.
static_assert(sizeof(VIDEOINFOHEADER2) == 112);
static_assert(offsetof(VIDEOINFOHEADER2, bmiHeader) == 72);

inline constexpr DWORD BI_RGB = 0;
// Three DWORD colour masks follow the bitmap header, so the format block is 12 bytes longer than
// the bare structure.
inline constexpr DWORD BI_BITFIELDS = 3;

// The first character lands in the lowest byte: 'Y','U','Y','2' gives 0x32595559, the first field
// of MEDIASUBTYPE_YUY2. The BYTE casts stop a negative char from sign-extending over the other
// bytes.
constexpr DWORD MakeFourCC(char a, char b, char c, char d)
{
    return DWORD(BYTE(a)) | (DWORD(BYTE(b)) << 8) | (DWORD(BYTE(c)) << 16) | (DWORD(BYTE(d)) << 24);
}

// Major types, subtypes and format types.
inline constexpr GUID MEDIATYPE_Video = MakeGuid("{73646976-0000-0010-8000-00AA00389B71}");
inline constexpr GUID MEDIATYPE_Audio = MakeGuid("{73647561-0000-0010-8000-00AA00389B71}");
inline constexpr GUID MEDIASUBTYPE_RGB1 = MakeGuid("{E436EB78-524F-11CE-9F53-0020AF0BA770}");
inline constexpr GUID MEDIASUBTYPE_RGB4 = MakeGuid("{E436EB79-524F-11CE-9F53-0020AF0BA770}");
inline constexpr GUID MEDIASUBTYPE_RGB8 = MakeGuid("{E436EB7A-524F-11CE-9F53-0020AF0BA770}");
// This and RGB555 are both 16 bits per pixel, so the bit count alone does not tell them apart.
inline constexpr GUID MEDIASUBTYPE_RGB565 = MakeGuid("{E436EB7B-524F-11CE-9F53-0020AF0BA770}");
inline constexpr GUID MEDIASUBTYPE_RGB555 = MakeGuid("{E436EB7C-524F-11CE-9F53-0020AF0BA770}");
inline constexpr GUID MEDIASUBTYPE_RGB24 = MakeGuid("{E436EB7D-524F-11CE-9F53-0020AF0BA770}");
inline constexpr GUID MEDIASUBTYPE_RGB32 = MakeGuid("{E436EB7E-524F-11CE-9F53-0020AF0BA770}");
// Same pixel size as RGB32, but the fourth byte is alpha rather than unused.
inline constexpr GUID MEDIASUBTYPE_ARGB32 = MakeGuid("{773C9AC0-3274-11D0-B724-00AA006C1A01}");
inline constexpr GUID MEDIASUBTYPE_AYUV = MakeGuid("{56555941-0000-0010-8000-00AA00389B71}");
inline constexpr GUID MEDIASUBTYPE_YUY2 = MakeGuid("{32595559-0000-0010-8000-00AA00389B71}");
inline constexpr GUID MEDIASUBTYPE_I420 = MakeGuid("{30323449-0000-0010-8000-00AA00389B71}");
inline constexpr GUID FORMAT_VideoInfo = MakeGuid("{05589F80-C356-11CE-BF01-00AA0055595A}");
inline constexpr GUID FORMAT_VideoInfo2 = MakeGuid("{F72A76A0-EB0A-11D0-ACE4-0000C0CC16BA}");

// The filter category that the filter mapper registers filters in.
inline constexpr GUID CLSID_LegacyAmFilterCategory = MakeGuid("{083863F1-70DE-11D0-BD40-00A0C911CE86}");

enum PIN_DIRECTION { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };
enum FILTER_STATE { State_Stopped = 0, State_Paused = 1, State_Running = 2 };

struct IBaseFilter;
struct IFilterGraph;

struct PIN_INFO {
    // Filled in with a reference that the caller must release; pGraph in FILTER_INFO follows the
    // same rule and may be null.
    IBaseFilter *pFilter;
    PIN_DIRECTION dir;
    // Room for 127 characters and the terminating zero.
    WCHAR achName[128];
};

struct FILTER_INFO {
    WCHAR achName[128];
    IFilterGraph *pGraph;
};

// Used both as a request and as the answer. An allocator may grant other values than asked, so the
// caller has to check what it got.
struct ALLOCATOR_PROPERTIES {
    LONG cBuffers;
    LONG cbBuffer;
    LONG cbAlign;
    // Bytes reserved in front of each buffer, not counted in cbBuffer.
    LONG cbPrefix;
};

// Sample flags and stream ids.
inline constexpr DWORD AM_SAMPLE_SPLICEPOINT = 0x01;
inline constexpr DWORD AM_SAMPLE_PREROLL = 0x02;
inline constexpr DWORD AM_SAMPLE_DATADISCONTINUITY = 0x04;
inline constexpr DWORD AM_SAMPLE_TYPECHANGED = 0x08;
inline constexpr DWORD AM_SAMPLE_TIMEVALID = 0x10;
inline constexpr DWORD AM_SAMPLE_TIMEDISCONTINUITY = 0x40;
// InitializeOutputSample reads this only together with AM_SAMPLE_TIMEVALID: flags of 0x10 give a
// start time alone, 0x110 both times.
inline constexpr DWORD AM_SAMPLE_STOPVALID = 0x100;
inline constexpr DWORD AM_SAMPLE_ENDOFSTREAM = 0x200;
inline constexpr DWORD AM_STREAM_MEDIA = 0;
inline constexpr DWORD AM_STREAM_CONTROL = 1;

// tStart, tStop and pMediaType mean something only when the matching bits in dwSampleFlags are
// set.
struct AM_SAMPLE2_PROPERTIES {
    DWORD cbData;
    DWORD dwTypeSpecificFlags;
    DWORD dwSampleFlags;
    // Bytes of valid data, as opposed to cbBuffer, the capacity of the buffer.
    LONG lActual;
    REFERENCE_TIME tStart;
    REFERENCE_TIME tStop;
    DWORD dwStreamId;
    AM_MEDIA_TYPE *pMediaType;
    BYTE *pbBuffer;
    LONG cbBuffer;
};

// GetBuffer flags.
inline constexpr DWORD AM_GBF_NOWAIT = 0x4;

// Quality messages.
enum QualityMessageType { Famine = 0, Flood = 1 };
struct Quality {
    QualityMessageType Type;
    // In thousandths of the current rate: 1000 means no change, 500 asks for half as much data.
    LONG Proportion;
    // Positive when the sample came late, negative when it came early.
    REFERENCE_TIME Late;
    REFERENCE_TIME TimeStamp;
};

// Result codes.
inline constexpr HRESULT VFW_S_NO_MORE_ITEMS = MakeHResult(0x00040103);
// A success code, since the top bit is clear: SUCCEEDED accepts it although the stop time is
// missing. Callers that need the stop time must compare with S_OK.
inline constexpr HRESULT VFW_S_NO_STOP_TIME = MakeHResult(0x00040270);
inline constexpr HRESULT VFW_E_INVALIDMEDIATYPE = MakeHResult(0x80040200);
inline constexpr HRESULT VFW_E_INVALIDSUBTYPE = MakeHResult(0x80040201);
inline constexpr HRESULT VFW_E_NEED_OWNER = MakeHResult(0x80040202);
inline constexpr HRESULT VFW_E_ENUM_OUT_OF_SYNC = MakeHResult(0x80040203);
inline constexpr HRESULT VFW_E_ALREADY_CONNECTED = MakeHResult(0x80040204);
inline constexpr HRESULT VFW_E_FILTER_ACTIVE = MakeHResult(0x80040205);
inline constexpr HRESULT VFW_E_NO_TYPES = MakeHResult(0x80040206);
inline constexpr HRESULT VFW_E_NO_ACCEPTABLE_TYPES = MakeHResult(0x80040207);
inline constexpr HRESULT VFW_E_INVALID_DIRECTION = MakeHResult(0x80040208);
inline constexpr HRESULT VFW_E_NOT_CONNECTED = MakeHResult(0x80040209);
inline constexpr HRESULT VFW_E_NO_ALLOCATOR = MakeHResult(0x8004020A);
inline constexpr HRESULT VFW_E_RUNTIME_ERROR = MakeHResult(0x8004020B);
inline constexpr HRESULT VFW_E_BUFFER_NOTSET = MakeHResult(0x8004020C);
inline constexpr HRESULT VFW_E_BUFFER_OVERFLOW = MakeHResult(0x8004020D);
inline constexpr HRESULT VFW_E_BADALIGN = MakeHResult(0x8004020E);
inline constexpr HRESULT VFW_E_ALREADY_COMMITTED = MakeHResult(0x8004020F);
inline constexpr HRESULT VFW_E_BUFFERS_OUTSTANDING = MakeHResult(0x80040210);
inline constexpr HRESULT VFW_E_NOT_COMMITTED = MakeHResult(0x80040211);
inline constexpr HRESULT VFW_E_SIZENOTSET = MakeHResult(0x80040212);
inline constexpr HRESULT VFW_E_NO_CLOCK = MakeHResult(0x80040213);
inline constexpr HRESULT VFW_E_NO_SINK = MakeHResult(0x80040214);
inline constexpr HRESULT VFW_E_NO_INTERFACE = MakeHResult(0x80040215);
inline constexpr HRESULT VFW_E_NOT_FOUND = MakeHResult(0x80040216);
inline constexpr HRESULT VFW_E_CANNOT_CONNECT = MakeHResult(0x80040217);
inline constexpr HRESULT VFW_E_NOT_STOPPED = MakeHResult(0x80040224);
inline constexpr HRESULT VFW_E_WRONG_STATE = MakeHResult(0x80040227);
inline constexpr HRESULT VFW_E_TYPE_NOT_ACCEPTED = MakeHResult(0x8004022A);
inline constexpr HRESULT VFW_E_SAMPLE_REJECTED = MakeHResult(0x8004022B);
inline constexpr HRESULT VFW_E_TIMEOUT = MakeHResult(0x8004022E);
inline constexpr HRESULT VFW_E_INVALID_FILE_FORMAT = MakeHResult(0x8004022F);
inline constexpr HRESULT VFW_E_SAMPLE_TIME_NOT_SET = MakeHResult(0x80040249);
inline constexpr HRESULT VFW_E_MEDIA_TIME_NOT_SET = MakeHResult(0x80040251);

// Event codes.
inline constexpr LONG EC_COMPLETE = 0x01;
inline constexpr LONG EC_USERABORT = 0x02;
inline constexpr LONG EC_ERRORABORT = 0x03;
// Sent by the transform filter when it first drops a sample after a pause.
inline constexpr LONG EC_QUALITY_CHANGE = 0x0B;

// Merits.
inline constexpr DWORD MERIT_DO_NOT_USE = 0x200000;

} // namespace dshow
