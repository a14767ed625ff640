// The alpha library as a host meets it: created through the library, settings loaded from the
// saved stream of the input, then connected with video types of the input and streamed, its
// settings changed from the input between frames, a restart of the upstream among them.
#include "FilterFuzzing.h"
#include "FilterSubtypes.h"

#include "AlphaGuids.h"
#include "IAlphaFilter.h"

STATION_FUZZ_TARGET(alpha_filter)
{
    return fuzz::TransformHarness<IAlphaFilter>(
        FUZZ_ALPHA_LIBRARY, CLSID_AlphaFilter, IID_IAlphaFilter, data, size, fuzz::VideoSubtypes(),
        [](IAlphaFilter &settings, fuzz::Reader &r) {
            const std::uint8_t what = r.byte();
            if (what & 1) settings.SetEnabled(com::BOOL(r.i32()));
            if (what & 2) settings.SetTolerance(r.byte());
            if (what & 4) settings.SetOpacity(r.byte());
            if (what & 8) settings.SetTransparentColor(r.u32());
            if (what & 16) settings.Restart();
        });
}
