#pragma once
// What the filter library harnesses share: the library registered into a registry file of the
// process, settings loaded from the input through the filter's saved stream, video types made
// from the input (sizes near the limits included) and a run of a transform filter between the
// fake source and sink: connection, frames, a format change while connected and the end.
#include "FuzzSupport.h"

#include "com/ComPtr.h"
#include "dshow/MediaType.h"
#include "dshow/TestHost.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace fuzz {

// Registers the library once and creates a filter of the class; null when it cannot.
com::ComPtr<dshow::IBaseFilter> CreateFilter(const std::string &library, const com::CLSID &clsid);

// Loads the bytes as the filter's saved settings; when that succeeds, saves them and loads
// what was saved (it must load again).
void LoadSettings(dshow::IBaseFilter *filter, const QByteArray &bytes);

// A video type from the input: a subtype of the list (or any GUID), either format block, the
// bitmap header's fields plain or from the values near the limits, a format block cut short
// or with more bytes, rectangles, sample size. False when the frame it describes is larger
// than the harness lets a filter allocate but still fits a sample (the filter would rightly
// take it); such inputs are skipped.
bool FuzzedVideoType(Reader &in, const std::vector<com::GUID> &subtypes, dshow::CMediaType &mt);

// Source -> filter -> sink with the knobs of both sides from the input. `adjust` runs between
// frames with the input, for the filter's own settings. Frames are the input's bytes repeated.
void RunTransform(dshow::IBaseFilter *filter, Reader &in, const std::vector<com::GUID> &subtypes,
                  const std::function<void(Reader &)> &adjust);

// A transform filter's harness: the filter created through its library, its settings loaded
// from the input's first chunk, then RunTransform with `adjust` working on the filter's
// settings interface.
template <class Settings>
int TransformHarness(const std::string &library, const com::CLSID &clsid, const com::IID &settingsIid,
                     const std::uint8_t *data, std::size_t size, const std::vector<com::GUID> &subtypes,
                     const std::function<void(Settings &, Reader &)> &adjust)
{
    Reader in(data, size);
    com::ComPtr<dshow::IBaseFilter> filter = CreateFilter(library, clsid);
    if (!filter) return 0;
    LoadSettings(filter.Get(), in.chunk());
    com::ComPtr<Settings> settings;
    if (com::FAILED(filter.As(settingsIid, settings))) std::abort();
    RunTransform(filter.Get(), in, subtypes, [&](Reader &r) { adjust(*settings.Get(), r); });
    return 0;
}

} // namespace fuzz
