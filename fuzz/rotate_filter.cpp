// The rotate library as a host meets it: created through the library, settings loaded from
// the saved stream of the input, then connected with video types of the input and streamed,
// the mode set from the input before the connection, between frames and after a format change.
#include "FilterFuzzing.h"
#include "FilterSubtypes.h"

#include "IRotateFilter.h"

STATION_FUZZ_TARGET(rotate_filter)
{
    return fuzz::TransformHarness<IRotateFilter>(FUZZ_ROTATE_LIBRARY, CLSID_RotateFilter, IID_IRotateFilter, data,
                                                 size, fuzz::VideoSubtypes(), [](IRotateFilter &settings, fuzz::Reader &r) {
                                                     settings.SetMode(r.byte() % 12);
                                                 });
}
