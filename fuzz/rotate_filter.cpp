// The rotate library as a host meets it: created through the library, settings loaded from
// the saved stream of the input, then connected with video types of the input and streamed,
// the mode set from the input before the connection, between frames and after a format change.
#include "FilterFuzzing.h"
#include "FilterSubtypes.h"

#include "IRotateFilter.h"

STATION_FUZZ_TARGET(rotate_filter)
{
    fuzz::Reader in(data, size);
    com::ComPtr<dshow::IBaseFilter> filter = fuzz::CreateFilter(FUZZ_ROTATE_LIBRARY, CLSID_RotateFilter);
    if (!filter) return 0;
    fuzz::LoadSettings(filter.Get(), in.chunk());
    com::ComPtr<IRotateFilter> settings;
    filter.As(IID_IRotateFilter, settings);
    fuzz::RunTransform(filter.Get(), in, fuzz::VideoSubtypes(), [&](fuzz::Reader &r) {
        if (settings) settings->SetMode(r.byte() % 12);
    });
    return 0;
}
