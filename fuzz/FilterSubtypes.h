#pragma once
// The subtypes the filter harnesses offer: every one a filter of this system takes, and a few
// that none takes.
#include "dshow/Types.h"
#include "LetranoFilter.h"

#include <vector>

namespace fuzz {

inline const std::vector<com::GUID> &VideoSubtypes()
{
    static const std::vector<com::GUID> all{
        dshow::MEDIASUBTYPE_RGB32, dshow::MEDIASUBTYPE_ARGB32, dshow::MEDIASUBTYPE_AYUV, dshow::MEDIASUBTYPE_YUY2,
        MEDIASUBTYPE_HDYC,         dshow::MEDIASUBTYPE_I420,   MEDIASUBTYPE_IYUV,        MEDIASUBTYPE_YV12,
        MEDIASUBTYPE_NV12,         dshow::MEDIASUBTYPE_RGB24,  dshow::MEDIASUBTYPE_RGB565, dshow::MEDIASUBTYPE_RGB8};
    return all;
}

} // namespace fuzz
