/*
 * Drives a DirectShow transform filter with choices cut from a fuzz input. The filter comes from a
 * library registered once per process, takes settings from a saved stream, and is then connected
 * between a fake source and sink to stream a few frames. One Reader supplies the choices and each
 * read moves its position, so adding, dropping or moving a read changes what the rest of a kept
 * input means. Refused types and connections are ordinary outcomes; std::abort marks a broken
 * rule, such as saved settings that do not load again.
 */
#include "FilterFuzzing.h"

#include "com/Registry.h"
#include "com/Server.h"
#include "com/Stream.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>

using namespace com;
using namespace dshow;

namespace fuzz {

namespace {

// The most a harness lets a filter allocate for one frame.
constexpr std::uint64_t FrameLimit = 32u << 20;

// Several values sit at the edges of 32-bit arithmetic: 46340 squared is 2147395600 and fits a
// signed int, 46341 squared is 2147488281 and does not, and 1073741824 x 4 wraps to 0.
constexpr std::int32_t Sizes[] = {0, 1, 2, 3, 4, 7, 8, 16, 64, 640, 1024, 4096, 32767, 32768, 46340, 46341, 65535,
                                  65536, 67108864, 536870912, 536870916, 1073741824, INT_MAX, INT_MIN, -1, -2, -4, -64};
constexpr std::uint16_t BitCounts[] = {0, 1, 4, 8, 12, 15, 16, 24, 32, 48, 64, 0xFFFF};

// The first byte picks the kind and the following one or four give the value: bytes 0, 70 make 1 +
// 70 % 64 = 7, bytes 1, 70 make 2 * (1 + 6) = 14.
std::int32_t dimension(Reader &in)
{
    const std::uint8_t how = in.byte();
    switch (how % 4) {
    case 0: return 1 + in.byte() % 64;                                  // a small frame
    case 1: return std::int32_t(2 * (1 + in.byte() % 32));              // even: what YUV needs
    case 2: return Sizes[in.byte() % std::size(Sizes)];
    default: return in.i32();
    }
}

// Bits a pixel of the subtype takes, 0 for one the harness does not know.
int SubtypeBits(const GUID &subtype)
{
    static const std::pair<GUID, int> known[] = {
        {MEDIASUBTYPE_RGB32, 32}, {MEDIASUBTYPE_ARGB32, 32}, {MEDIASUBTYPE_AYUV, 32}, {MEDIASUBTYPE_RGB24, 24},
        {MEDIASUBTYPE_YUY2, 16},  {MEDIASUBTYPE_RGB565, 16}, {MEDIASUBTYPE_I420, 12}, {MEDIASUBTYPE_RGB8, 8}};
    for (const auto &[guid, bits] : known)
        if (guid == subtype) return bits;
    // The other YUV subtypes of the harness: 16 bits a pixel or less.
    return subtype.Data2 == 0 ? 16 : 0;
}

void setRect(RECT &r, Reader &in)
{
    r.left = in.i32();
    r.top = in.i32();
    r.right = in.i32();
    r.bottom = in.i32();
}

} // namespace

ComPtr<IBaseFilter> CreateFilter(const std::string &library, const CLSID &clsid)
{
    static std::set<std::string> registered;
    if (!registered.count(library)) {
        setenv("STATION_REGISTRY", ScratchPath(QStringLiteral("registry.txt")).toLocal8Bit().constData(), 1);
        if (FAILED(RegisterServer(library))) std::abort();
        registered.insert(library);
    }
    // The HRESULT is dropped on purpose of the null test: a failed creation shows as a null
    // pointer, on which TransformHarness ends the run.
    ComPtr<IBaseFilter> filter;
    CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, filter.PutVoid());
    return filter;
}

// Bytes the filter refuses end the call quietly. Once Load returns S_OK, the filter is held to its
// own stream: Save must succeed, stay within GetSizeMax unless that is 0, and give bytes that load
// again.
void LoadSettings(IBaseFilter *filter, const QByteArray &bytes)
{
    ComPtr<IPersistStream> persist;
    if (FAILED(filter->QueryInterface(IID_IPersistStream, persist.PutVoid()))) return;
    auto stream = ComPtr<MemoryStream>::Attach(MemoryStream::Create(std::vector<BYTE>(bytes.begin(), bytes.end())));
    if (persist->Load(stream.Get()) != S_OK) return;
    ULONGLONG most = 0;
    persist->GetSizeMax(&most);
    auto saved = ComPtr<MemoryStream>::Attach(MemoryStream::Create());
    if (persist->Save(saved.Get(), TRUE) != S_OK) std::abort();
    if (most && saved->Bytes().size() > most) std::abort();
    saved->Rewind();
    if (persist->Load(saved.Get()) != S_OK) std::abort();
}

bool FuzzedVideoType(Reader &in, const std::vector<GUID> &subtypes, CMediaType &mt)
{
    // The list must not be empty, as its size is the divisor here.
    const std::uint8_t which = in.byte();
    GUID subtype = subtypes[which % subtypes.size()];
    if (which >= 0xF0) {
        // A FOURCC of the input in the usual GUID.
        subtype.Data1 = in.u32();
    }
    const std::uint32_t flags = in.u32();
    const std::int32_t width = dimension(in), height = dimension(in);
    const std::uint8_t bitsChoice = in.byte();
    const WORD bits = bitsChoice < 0xF0 ? BitCounts[bitsChoice % std::size(BitCounts)] : WORD(in.u32());
    const bool videoInfo2 = flags & 1;
    const REFERENCE_TIME perFrame = flags & 2 ? REFERENCE_TIME(in.u32()) : 0;
    // RGB types carry BI_RGB, YUV types their FOURCC.
    const bool rgb = subtype.Data2 != MEDIASUBTYPE_YUY2.Data2;
    const DWORD compression = flags & 4 ? in.u32() : rgb ? 0 : subtype.Data1;
    mt = MakeVideoType(subtype, width, height, bits, videoInfo2, perFrame, compression);
    const ULONG headerAt = videoInfo2 ? offsetof(VIDEOINFOHEADER2, bmiHeader) : offsetof(VIDEOINFOHEADER, bmiHeader);
    auto *bih = reinterpret_cast<BITMAPINFOHEADER *>(mt.Format() + headerAt);
    // Both header kinds begin with the source and target rectangles, so the block's start can be
    // used as two RECTs whichever one was built.
    auto *rects = reinterpret_cast<RECT *>(mt.Format());
    if (flags & 8) {
        // An image size a buffer could hold is kept within the harness's limit.
        const std::uint32_t v = in.u32();
        // Only the middle range is lowered: 0x04000000 becomes FrameLimit, while 0x80000000, above
        // INT_MAX, stays as it is.
        bih->biSizeImage = v > FrameLimit && v <= std::uint32_t(INT_MAX) ? FrameLimit : v;
    }
    if (flags & 16) bih->biPlanes = WORD(in.u32());
    if (flags & 32) bih->biSize = in.u32();
    if (flags & 64) setRect(rects[0], in);
    if (flags & 128) setRect(rects[1], in);
    if (flags & 256) mt.SetVariableSize();
    // The sample the source sends: never larger than the harness allows.
    mt.lSampleSize = flags & 512 ? in.u32() % (FrameLimit + 1) : std::min<ULONG>(mt.lSampleSize, FrameLimit);
    if (flags & 1024) {
        // Colour masks or a palette after the header.
        const ULONG extra = 4u * (1 + in.byte() % 8);
        const ULONG at = mt.FormatLength();
        // Reallocation may move the block, so bih and rects must not be used from here on; the
        // loop asks Format() again.
        mt.ReallocFormatBuffer(at + extra);
        for (ULONG i = 0; i < extra; ++i) mt.Format()[at + i] = in.byte();
    }
    if (flags & 2048) {
        // A format block cut anywhere, down to nothing.
        const ULONG cut = in.byte() % (mt.FormatLength() + 1);
        // Cutting comes after the writes at fixed offsets, which need the whole block. With 88
        // bytes, an input byte of 100 leaves 100 % 89 = 11.
        mt.ReallocFormatBuffer(cut);
    }
    // Only the GUID changes here, not the block, so the two may disagree.
    if (flags & 4096) mt.SetFormatType(flags & 8192 ? &FORMAT_VideoInfo2 : &FORMAT_VideoInfo);
    if (flags & 16384) mt.SetFormatType(&GUID_NULL);
    if (flags & 32768) mt.SetType(&MEDIATYPE_Audio);

    // What the header describes, in exact arithmetic, with the bits a pixel of the subtype
    // takes when the header claims fewer.
    const __int128 w = width < 0 ? -__int128(width) : width, h = height < 0 ? -__int128(height) : height;
    const __int128 frame = (w * std::max<int>(bits, SubtypeBits(subtype)) + 31) / 32 * 4 * h;
    // 640 x 480 at 32 bits is 1228800 bytes and runs; 4096 x 4096 is 67108864, over FrameLimit but
    // within INT_MAX, and is skipped; 65536 x 65536 exceeds INT_MAX and runs.
    return frame <= __int128(FrameLimit) || frame > __int128(INT_MAX);
}

void RunTransform(IBaseFilter *filter, Reader &in, const std::vector<GUID> &subtypes,
                  const std::function<void(Reader &)> &adjust)
{
    CMediaType input, change, output;
    if (!FuzzedVideoType(in, subtypes, input)) return;
    const std::uint32_t knobs = in.u32();
    const bool fixedOutput = knobs & 1;
    if (fixedOutput && !FuzzedVideoType(in, subtypes, output)) return;
    const bool changeFormat = knobs & 2;
    if (changeFormat && !FuzzedVideoType(in, subtypes, change)) return;

    auto graph = ComPtr<TestGraph>::Attach(TestGraph::Create());
    auto source = ComPtr<FakeSource>::Attach(FakeSource::Create(input));
    auto sink = ComPtr<FakeSink>::Attach(FakeSink::Create());
    source->withSeeking = knobs & 4;
    // Braced initialisers are evaluated left to right, so input bytes reach the fields in written
    // order; function arguments would not promise that.
    if (knobs & 8) source->UseOwnAllocator({LONG(in.byte() % 64), LONG(in.byte() % 64), LONG(in.byte() % 4),
                                            LONG(in.byte() % 32)});
    if (knobs & 16) sink->allocatorRules = AllocatorRules{LONG(in.byte() % 64), LONG(in.byte() % 64),
                                                          LONG(in.byte() % 4), LONG(in.byte() % 32)};
    if (knobs & 32) sink->requirements = ALLOCATOR_PROPERTIES{LONG(in.byte() % 4), LONG(in.u32() % (FrameLimit + 1)),
                                                              LONG(in.byte() % 65), LONG(in.byte() % 32)};
    sink->withPinConnection = knobs & 64;
    if (knobs & 128) sink->dynamicQueryAcceptResult = VFW_E_TYPE_NOT_ACCEPTED;
    if (knobs & 256) {
        const GUID only = subtypes[in.byte() % subtypes.size()];
        // The GUID is captured by value because the sink calls this after the enclosing block has
        // ended.
        sink->accept = [only](const CMediaType &mt) { return mt.subtype == only ? S_OK : VFW_E_TYPE_NOT_ACCEPTED; };
    }
    graph->AddFilter(source.Get(), u"Source");
    graph->AddFilter(filter, u"Filter");
    graph->AddFilter(sink.Get(), u"Sink");

    // The first adjustment precedes the connection, so the settings can already affect which types
    // the filter accepts.
    adjust(in);
    const ComPtr<IPin> sourceOut = FindPinByDirection(source.Get(), PINDIR_OUTPUT);
    const ComPtr<IPin> filterIn = FindPinByDirection(filter, PINDIR_INPUT);
    const ComPtr<IPin> filterOut = FindPinByDirection(filter, PINDIR_OUTPUT);
    const ComPtr<IPin> sinkIn = FindPinByDirection(sink.Get(), PINDIR_INPUT);
    // The input side connects first, since a transform filter's output types normally follow from
    // its input type. Any failure skips the streaming but still reaches Clear().
    if (SUCCEEDED(graph->ConnectDirect(sourceOut.Get(), filterIn.Get(), nullptr)) &&
        SUCCEEDED(graph->ConnectDirect(filterOut.Get(), sinkIn.Get(), fixedOutput ? &output : nullptr)) &&
        SUCCEEDED(graph->Run())) {
        const QByteArray pattern = in.chunk();
        const auto frame = [&] {
            std::vector<BYTE> bytes(std::min<std::size_t>(source->Offered().lSampleSize, FrameLimit));
            // An empty pattern must not reach the modulo, so it gives a ramp of 0, 7, 14 and so
            // on; a 3-byte pattern puts its byte 1 at index 4.
            for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = pattern.isEmpty() ? BYTE(i * 7) : BYTE(pattern[qsizetype(i % std::size_t(pattern.size()))]);
            source->SendFrame(bytes, AM_STREAM_MEDIA, 0, knobs & 512 ? 333333 : 0, knobs & 1024);
        };
        frame();
        adjust(in);
        frame();
        if (changeFormat && SUCCEEDED(source->ChangeFormat(change))) frame();
        adjust(in);
        frame();
        source->SendEndOfStream();
        // A negative size counts as 0. Cast directly to size_t, -1 would become huge and the
        // comparison would never fail.
        for (const ReceivedSample &s : sink->Samples())
            if (s.data.size() > std::size_t(std::max<LONG>(s.size, 0))) std::abort();
    }
    graph->Clear();
}

} // namespace fuzz
