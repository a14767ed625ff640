// The still-source library as a host meets it: created through the library, a picture file
// of the input loaded, settings loaded from the saved stream of the input (which names a
// picture of its own), the frame rate set, the output connected with or without a video type
// of the input and run; while it streams a second picture of the input is loaded.
#include "FilterFuzzing.h"
#include "FilterSubtypes.h"

#include "dshow/Interfaces.h"
#include "IStillSourceFilter.h"
#include "StillSourceGuids.h"

using namespace dshow;

namespace {

// A picture file of the input (a byte that picks the name's extension, four bytes of length,
// the file's bytes); its path.
std::u16string pictureFile(fuzz::Reader &in, const char *stem)
{
    static const char *const extensions[] = {".bmp", ".png", ".gif", ".jpg", ".ico"};
    const std::uint8_t kind = in.byte();
    const QString path = fuzz::ScratchPath(QString::fromLatin1(stem) + QLatin1String(extensions[kind % 5]));
    fuzz::WriteFile(path, in.take(in.u32() % (1u << 20)));
    return path.toStdU16String();
}

} // namespace

STATION_FUZZ_TARGET(stillsource_filter)
{
    fuzz::Reader in(data, size);
    com::ComPtr<IBaseFilter> filter = fuzz::CreateFilter(FUZZ_STILLSOURCE_LIBRARY, CLSID_StillSourceFilter);
    if (!filter) return 0;
    com::ComPtr<IFileSourceFilter> file;
    com::ComPtr<IStillSourceFilter> settings;
    filter.As(IID_IFileSourceFilter, file);
    filter.As(IID_IStillSourceFilter, settings);
    if (!file || !settings) std::abort();

    const std::u16string first = pictureFile(in, "first"), second = pictureFile(in, "second");
    file->Load(first.c_str(), nullptr);
    fuzz::LoadSettings(filter.Get(), in.chunk());
    settings->SetFrameRate(in.byte() % 40);

    const std::uint8_t knobs = in.byte();
    CMediaType output;
    const bool fixedOutput = knobs & 1;
    if (fixedOutput && !fuzz::FuzzedVideoType(in, fuzz::VideoSubtypes(), output)) return 0;
    auto graph = com::ComPtr<TestGraph>::Attach(TestGraph::Create());
    auto sink = com::ComPtr<FakeSink>::Attach(FakeSink::Create());
    if (knobs & 2) sink->allocatorRules = AllocatorRules{0, com::LONG(in.byte() % 64), com::LONG(in.byte() % 4),
                                                         com::LONG(in.byte() % 32)};
    graph->AddFilter(filter.Get(), u"Still");
    graph->AddFilter(sink.Get(), u"Sink");
    if (SUCCEEDED(graph->ConnectDirect(FindPinByDirection(filter.Get(), PINDIR_OUTPUT).Get(),
                                       FindPinByDirection(sink.Get(), PINDIR_INPUT).Get(),
                                       fixedOutput ? &output : nullptr)) &&
        SUCCEEDED(graph->Run())) {
        sink->WaitForSamples(1, 200);
        file->Load(second.c_str(), nullptr);
        settings->SetFrameRate(in.byte() % 40);
        sink->WaitForSamples(2, 200);
        graph->Stop();
        for (const ReceivedSample &s : sink->Samples())
            if (s.data.size() > std::size_t(std::max<com::LONG>(s.size, 0))) std::abort();
    }
    graph->Clear();
    return 0;
}
