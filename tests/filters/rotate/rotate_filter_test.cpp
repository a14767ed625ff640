// The rotate library as a host meets it: registered into a registry of this test program,
// created by class identifier through the loaded library, connected between the fake source
// and sink and streamed; its settings interface and persistence. The filter class linked in
// directly covers what no connection reaches.
#include "IRotateFilter.h"
#include "RotateFilter.h"

#include "../common/FilterTestSupport.h"

#include "com/ComPtr.h"
#include "com/Registry.h"
#include "com/Server.h"
#include "com/Stream.h"
#include "com/TaskMem.h"
#include "dshow/Setup.h"
#include "dshow/TestHost.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

using namespace com;
using namespace dshow;
namespace fs = std::filesystem;

namespace {

// Compared as text with the path in the registry, which is stored in full, so the build has to
// supply a full path here.
const std::string kLibrary = ROTATE_LIBRARY;

using filter_tests::Pixels;
using filter_tests::PixelsOf;
using filter_tests::Rgb32;

// Registers the library into a registry file of this process; each case runs in a process
// of its own, so registration happens per case.
class RotateLibrary : public filter_tests::TemporaryRegistry {
protected:
    // Creation by class identifier looks the library up in the registry, so registration has to
    // come first; if it fails, the assertion keeps the test body from running.
    void SetUp() override { ASSERT_EQ(RegisterServer(kLibrary), S_OK); }

    // Sets the mode before a pin is connected, since a connected filter can refuse one that
    // changes the frame's shape. Failures are recorded without stopping the test, and the result
    // is then an empty pointer.
    static ComPtr<IBaseFilter> CreateRotate(DWORD mode)
    {
        ComPtr<IBaseFilter> filter;
        EXPECT_EQ(CoCreateInstance(CLSID_RotateFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   filter.PutVoid()),
                  S_OK);
        ComPtr<IRotateFilter> settings;
        if (filter && SUCCEEDED(filter.As(IID_IRotateFilter, settings))) {
            EXPECT_EQ(settings->SetMode(mode), S_OK);
        }
        return filter;
    }
};

// Source -> rotate -> sink in a test graph.
struct Chain : filter_tests::FilterChain {
    Chain(IBaseFilter *filter, const CMediaType &offered) : FilterChain(filter, offered, u"Rotate") {}
    // Asks the filter under test for its settings interface, so that a test can change the mode
    // while the chain is connected.
    ComPtr<IRotateFilter> Settings() const { return Query<IRotateFilter>(IID_IRotateFilter); }
};

// The names a shared object exports: the defined, non-local entries of its dynamic symbol table.
std::set<std::string> ExportedNames(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::set<std::string> names;
    // A file that is too short or is not 64-bit ELF gives an empty set, which cannot equal the
    // expected names, so an unreadable library fails the test.
    if (file.size() < sizeof(Elf64_Ehdr))
        return names;
    const auto *eh = reinterpret_cast<const Elf64_Ehdr *>(file.data());
    if (std::memcmp(eh->e_ident, ELFMAG, SELFMAG) != 0 || eh->e_ident[EI_CLASS] != ELFCLASS64)
        return names;
    const auto *sections = reinterpret_cast<const Elf64_Shdr *>(file.data() + eh->e_shoff);
    for (int i = 0; i < eh->e_shnum; ++i) {
        if (sections[i].sh_type != SHT_DYNSYM)
            continue;
        // For a symbol table section, sh_link is the index of the section that holds its strings.
        const char *strings = file.data() + sections[sections[i].sh_link].sh_offset;
        const auto *syms = reinterpret_cast<const Elf64_Sym *>(file.data() + sections[i].sh_offset);
        // An undefined section index marks a symbol the library imports, and a name offset of 0
        // means an entry without a name; neither is an export.
        for (std::size_t k = 0; k < sections[i].sh_size / sizeof(Elf64_Sym); ++k)
            if (syms[k].st_shndx != SHN_UNDEF && ELF64_ST_BIND(syms[k].st_info) != STB_LOCAL && syms[k].st_name)
                names.insert(strings + syms[k].st_name);
    }
    return names;
}

// The sets are compared whole, so an additional exported name fails the test just as a missing one
// does.
TEST(RotateLibraryFile, ExportsOnlyTheFiveServerRoutines)
{
    EXPECT_EQ(ExportedNames(kLibrary), (std::set<std::string>{"DllCanUnloadNow", "DllGetClassObject", "DllMain",
                                                               "DllRegisterServer", "DllUnregisterServer"}));
}

std::string Key(REFCLSID clsid)
{
    return ClassKey(clsid);
}

TEST_F(RotateLibrary, RegistrationWritesTheClassAndTheFilterData)
{
    const std::string cls = Key(CLSID_RotateFilter);
    EXPECT_EQ(cls, "CLSID\\{33AB46D7-240F-444B-86A3-435FA386894C}");
    // An empty value name reads the default value of the key.
    EXPECT_EQ(Registry::GetString(cls, ""), "Rotate Filter");
    EXPECT_EQ(Registry::GetString(cls + "\\InprocServer32", ""), kLibrary);
    EXPECT_EQ(Registry::GetString(cls + "\\InprocServer32", "ThreadingModel"), "Both");

    const std::string filter = FilterKey(CLSID_RotateFilter);
    EXPECT_EQ(Registry::GetString(filter, "FriendlyName"), "Vidmara Rotate Filter");
    EXPECT_EQ(Registry::GetString(filter, "CLSID"), "{33AB46D7-240F-444B-86A3-435FA386894C}");
    EXPECT_EQ(Registry::GetDword(filter, "Merit"), 0x200000u);
    EXPECT_EQ(Registry::SubKeys(filter + "\\Pins"), (std::vector<std::string>{"Input", "Output"}));
    EXPECT_EQ(Registry::GetDword(filter + "\\Pins\\Input", "IsOutput"), 0u);
    EXPECT_EQ(Registry::GetDword(filter + "\\Pins\\Output", "IsOutput"), 1u);
    // Both pins must list a single type, under the key "0".
    for (const char *pin : {"Input", "Output"}) {
        const std::string types = filter + "\\Pins\\" + pin + "\\Types";
        EXPECT_EQ(Registry::SubKeys(types), (std::vector<std::string>{"0"})) << pin;
        EXPECT_EQ(Registry::GetString(types + "\\0", "MajorType"), GuidToString(MEDIATYPE_Video)) << pin;
        // A null subtype registers the pins for video of whatever subtype; the restriction to
        // RGB32 is applied later, when a type is offered to the filter.
        EXPECT_EQ(Registry::GetString(types + "\\0", "SubType"), GuidToString(GUID_NULL)) << pin;
        EXPECT_EQ(Registry::GetDword(filter + "\\Pins\\" + pin, "IsRendered"), 0u) << pin;
    }
}

TEST_F(RotateLibrary, UnregistrationRemovesTheKeys)
{
    ASSERT_EQ(UnregisterServer(kLibrary), S_OK);
    // The class key and the filter data are separate keys, and unregistering has to remove both.
    EXPECT_FALSE(Registry::KeyExists(Key(CLSID_RotateFilter)));
    EXPECT_FALSE(Registry::KeyExists(FilterKey(CLSID_RotateFilter)));
    ComPtr<IBaseFilter> filter;
    EXPECT_EQ(CoCreateInstance(CLSID_RotateFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, filter.PutVoid()),
              REGDB_E_CLASSNOTREG);
}

TEST_F(RotateLibrary, CreatedByClassIdentifierThroughTheLoadedLibrary)
{
    ComPtr<IBaseFilter> filter;
    ASSERT_EQ(CoCreateInstance(CLSID_RotateFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, filter.PutVoid()),
              S_OK);
    EXPECT_TRUE(IsServerLoaded(kLibrary));
    // Loaded privately: its routines do not join the program's global symbols.
    EXPECT_EQ(::dlsym(RTLD_DEFAULT, "DllGetClassObject"), nullptr);

    CLSID clsid{};
    EXPECT_EQ(filter->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_RotateFilter);
    ComPtr<IRotateFilter> settings;
    ASSERT_EQ(filter.As(IID_IRotateFilter, settings), S_OK);
    // A start value that is not the default, so that a GetMode which wrote nothing would be
    // noticed. A new filter is in mode 1.
    DWORD mode = 99;
    EXPECT_EQ(settings->GetMode(&mode), S_OK);
    EXPECT_EQ(mode, 1u);
    EXPECT_EQ(settings->GetMode(nullptr), E_INVALIDARG);
    // Without a connection there are no sizes to contradict, so a mode above 3 is stored as given.
    EXPECT_EQ(settings->SetMode(7), S_OK);
    EXPECT_EQ(settings->GetMode(&mode), S_OK);
    EXPECT_EQ(mode, 7u);

    // The pins, in order, with their names and identifiers.
    const char16_t *names[] = {u"Input", u"Output"};
    const char16_t *ids[] = {u"In", u"Out"};
    const PIN_DIRECTION dirs[] = {PINDIR_INPUT, PINDIR_OUTPUT};
    ComPtr<IEnumPins> pins;
    ASSERT_EQ(filter->EnumPins(pins.Put()), S_OK);
    for (int i = 0; i < 2; ++i) {
        IPin *pin = nullptr;
        ULONG n = 0;
        // Next hands over a reference with each pin, which the end of the loop gives back.
        ASSERT_EQ(pins->Next(1, &pin, &n), S_OK);
        PIN_INFO info{};
        pin->QueryPinInfo(&info);
        EXPECT_EQ(std::u16string(info.achName), names[i]);
        EXPECT_EQ(info.dir, dirs[i]);
        // QueryPinInfo adds a reference to the filter it reports. If it were kept, the filter
        // would outlive the resets below and the library could not be unloaded.
        if (info.pFilter)
            info.pFilter->Release();
        LPWSTR id = nullptr;
        EXPECT_EQ(pin->QueryId(&id), S_OK);
        EXPECT_EQ(std::u16string(id), ids[i]);
        // The identifier is allocated for the caller, who frees it with the COM allocator.
        CoTaskMemFree(id);
        pin->Release();
    }
    IPin *more = nullptr;
    ULONG n = 0;
    // A third request finds nothing, so the filter has exactly two pins.
    EXPECT_EQ(pins->Next(1, &more, &n), S_FALSE);

    // The library stays loaded while its filter lives, and may go once it is released.
    CoFreeUnusedLibraries();
    EXPECT_TRUE(IsServerLoaded(kLibrary));
    // The settings pointer and the pin enumerator can keep the filter alive as well, so all of
    // them go before the library is asked to unload.
    settings.Reset();
    pins.Reset();
    filter.Reset();
    CoFreeUnusedLibraries();
    EXPECT_FALSE(IsServerLoaded(kLibrary));
}

// The 2 x 2 picture with memory rows [A B] and [C D], in every mode and either orientation.
// A top-down picture turns the same way on screen as a bottom-up one.
struct ExampleCase {
    DWORD mode;
    LONG height; // +2 bottom-up, -2 top-down
    // The expected output pixels in memory order, row after row, not in screen order.
    std::vector<std::uint32_t> rows;
};
// Found by GoogleTest through the argument's namespace, so a failing case is printed as its mode
// and height instead of raw bytes.
void PrintTo(const ExampleCase &c, std::ostream *os) { *os << "mode " << c.mode << ", height " << c.height; }

class TwoByTwo : public RotateLibrary, public testing::WithParamInterface<ExampleCase> {};

// Four different values make each pixel's destination visible. D has another alpha than the rest,
// so a routine that lost or filled the fourth byte would be caught.
constexpr std::uint32_t A = 0xFF0000AA, B = 0xFF00BB00, C = 0xFFCC0000, D = 0x80DDDDDD;

TEST_P(TwoByTwo, StreamsThePicture)
{
    const ExampleCase &c = GetParam();
    ComPtr<IBaseFilter> rotate = CreateRotate(c.mode);
    ASSERT_TRUE(rotate);
    // The sign of the height gives the orientation; the pixels sent are the same in memory either
    // way.
    Chain chain(rotate.Get(), Rgb32(2, c.height));
    ASSERT_EQ(chain.Connect(), S_OK);
    ASSERT_EQ(chain.graph->Run(), S_OK);
    ASSERT_EQ(chain.source->SendFrame(Pixels({A, B, C, D}), AM_STREAM_MEDIA, 0, 333333), S_OK);
    // A second, different frame must arrive too, and the first is still compared afterwards, so
    // the sink's copy must not change with later frames.
    ASSERT_EQ(chain.source->SendFrame(Pixels({D, C, B, A}), AM_STREAM_MEDIA, 333333, 666666), S_OK);
    ASSERT_EQ(chain.sink->Samples().size(), 2u);
    const ReceivedSample &s = chain.sink->Samples()[0];
    EXPECT_EQ(PixelsOf(s.data), c.rows);
    EXPECT_TRUE(s.timed);
    EXPECT_EQ(s.stop, 333333);
    // The frame buffer handed to the sink starts on a 16-byte boundary.
    EXPECT_EQ(s.address % 16, 0u);
    EXPECT_EQ(chain.OutputType().lSampleSize, 16u);
    // The sign must survive as well: a top-down input gives a top-down output.
    EXPECT_EQ(BitmapHeaderOf(chain.OutputType())->biHeight, c.height);
}

// Mode 0 copies and mode 3 swaps the rows, so neither depends on the orientation. Modes 1 and 2
// do. Bottom-up, the screen shows C D above A B; mode 1 writes [C A] [D B], which shows D B above
// C A, a quarter turn to the left. Top-down, A B above C D becomes B D above A C, the same turn
// from other memory positions. Mode 2 mirrors the picture on the diagonal from bottom left to top
// right: bottom-up this is a plain transposition, [A C] [B D], and top-down it is [D B] [C A].
INSTANTIATE_TEST_SUITE_P(
    Modes, TwoByTwo,
    testing::Values(ExampleCase{0, 2, {A, B, C, D}}, ExampleCase{1, 2, {C, A, D, B}}, ExampleCase{2, 2, {A, C, B, D}},
                    ExampleCase{3, 2, {C, D, A, B}}, ExampleCase{0, -2, {A, B, C, D}},
                    ExampleCase{1, -2, {B, D, A, C}}, ExampleCase{2, -2, {D, B, C, A}},
                    ExampleCase{3, -2, {C, D, A, B}}),
    [](const testing::TestParamInfo<ExampleCase> &info) {
        // Test names must be unique and made of letters and digits, so the sign of the height
        // becomes a word.
        return "Mode" + std::to_string(info.param.mode) + (info.param.height < 0 ? "TopDown" : "BottomUp");
    });

TEST_F(RotateLibrary, OutputTypeOfTheTurningModes)
{
    ComPtr<IBaseFilter> rotate = CreateRotate(2);
    Chain chain(rotate.Get(), Rgb32(640, 480));
    // With the output still open, the type it offers is worked out from the connected input and
    // the mode.
    ASSERT_EQ(chain.ConnectInput(), S_OK);
    ComPtr<IPin> out = FindPinByDirection(rotate.Get(), PINDIR_OUTPUT);
    ComPtr<IEnumMediaTypes> types;
    ASSERT_EQ(out->EnumMediaTypes(types.Put()), S_OK);
    AM_MEDIA_TYPE *mt = nullptr;
    ULONG n = 0;
    ASSERT_EQ(types->Next(1, &mt, &n), S_OK);
    const BITMAPINFOHEADER *bih = BitmapHeaderOf(*mt);
    ASSERT_TRUE(bih);
    // Width and height change places. The byte count stays 480 * 4 * 640 = 1228800, since RGB32
    // rows need no padding at either width.
    EXPECT_EQ(bih->biWidth, 480);
    EXPECT_EQ(bih->biHeight, 640);
    EXPECT_EQ(bih->biSizeImage, 1228800u);
    EXPECT_TRUE(mt->bFixedSizeSamples);
    EXPECT_EQ(mt->lSampleSize, 1228800u);
    EXPECT_EQ(mt->subtype, MEDIASUBTYPE_RGB32);
    // The enumerator gives the caller the type together with its format block, and both have to be
    // freed.
    DeleteMediaType(mt);
    // One type is offered and no more.
    EXPECT_EQ(types->Next(1, &mt, &n), S_FALSE);

    // The output pin accepts what the mode makes of the connected input, nothing else.
    const CMediaType turned = Rgb32(480, 640), unturned = Rgb32(640, 480);
    EXPECT_EQ(out->QueryAccept(&turned), S_OK);
    EXPECT_NE(out->QueryAccept(&unturned), S_OK);
}

TEST_F(RotateLibrary, FormatChangeWhileConnectedGoesDownstreamTurned)
{
    ComPtr<IBaseFilter> rotate = CreateRotate(1);
    Chain chain(rotate.Get(), Rgb32(4, 2));
    ASSERT_EQ(chain.Connect(), S_OK);
    ASSERT_EQ(chain.graph->Run(), S_OK);
    const std::vector<std::uint32_t> frame = {1, 2, 3, 4, 5, 6, 7, 8};
    // Each output row is a column of the input, second memory row first: column one holds 1 and 5
    // and becomes [5 1].
    const std::vector<std::uint32_t> turned = {5, 1, 6, 2, 7, 3, 8, 4};
    ASSERT_EQ(chain.source->SendFrame(Pixels(frame)), S_OK);

    // A new frame rate at the same size; another size the connected output cannot take.
    EXPECT_EQ(chain.source->ChangeFormat(Rgb32(8, 2)), VFW_E_TYPE_NOT_ACCEPTED);
    // The third argument is the time per frame. The turned size remains 2 x 4, as connected,
    // whereas 8 x 2 would need an output of 2 x 8.
    ASSERT_EQ(chain.source->ChangeFormat(Rgb32(4, 2, 400000)), S_OK);
    // Accepting the new format does not tell the sink yet; that happens with the next frame.
    EXPECT_EQ(chain.sink->Reconnections(), 0);
    ASSERT_EQ(chain.source->SendFrame(Pixels(frame)), S_OK);
    ASSERT_EQ(chain.source->SendFrame(Pixels(frame)), S_OK);
    // Two frames have followed the change and the sink was reconnected once, so the change is not
    // announced again with each frame.
    EXPECT_EQ(chain.sink->Reconnections(), 1);

    const auto &samples = chain.sink->Samples();
    ASSERT_EQ(samples.size(), 3u);
    // The new type travels on the first sample after the change and on no other.
    EXPECT_FALSE(samples[0].mediaType);
    ASSERT_TRUE(samples[1].mediaType);
    const auto *vih = reinterpret_cast<const VIDEOINFOHEADER *>(samples[1].mediaType->pbFormat);
    EXPECT_EQ(vih->AvgTimePerFrame, 400000);
    // The type attached is that of the output, with the new frame time but the turned size.
    EXPECT_EQ(vih->bmiHeader.biWidth, 2);
    EXPECT_EQ(vih->bmiHeader.biHeight, 4);
    EXPECT_FALSE(samples[2].mediaType);
    for (const auto &s : samples)
        EXPECT_EQ(PixelsOf(s.data), turned);
    // Both ends of the connection must now hold the new type, not just the sample that announced
    // it.
    EXPECT_EQ(reinterpret_cast<const VIDEOINFOHEADER *>(chain.OutputType().pbFormat)->AvgTimePerFrame, 400000);
    EXPECT_EQ(reinterpret_cast<const VIDEOINFOHEADER *>(chain.sink->ConnectedType().pbFormat)->AvgTimePerFrame,
              400000);
}

TEST_F(RotateLibrary, ModeChangeThatReshapesTheFrameWaitsForTheOutputToDisconnect)
{
    ComPtr<IBaseFilter> rotate = CreateRotate(1);
    Chain chain(rotate.Get(), Rgb32(4, 2));
    ASSERT_EQ(chain.Connect(), S_OK);
    ComPtr<IRotateFilter> settings = chain.Settings();
    DWORD mode = 0;

    // Modes 0 and 3 would make 4 x 2 from the 4 x 2 input, but the output is connected as 2 x 4.
    EXPECT_EQ(settings->SetMode(0), VFW_E_ALREADY_CONNECTED);
    EXPECT_EQ(settings->SetMode(3), VFW_E_ALREADY_CONNECTED);
    // A refused mode must leave the current one in force.
    settings->GetMode(&mode);
    EXPECT_EQ(mode, 1u);
    // The other turning mode, and a mode that writes nothing, fit the connected formats.
    EXPECT_EQ(settings->SetMode(2), S_OK);
    EXPECT_EQ(settings->SetMode(9), S_OK);
    EXPECT_EQ(settings->SetMode(2), S_OK);

    // Persisted settings are held to the same rule.
    ComPtr<IPersistStream> persist;
    ASSERT_EQ(rotate.As(IID_IPersistStream, persist), S_OK);
    // Two little-endian 32-bit numbers: version 1, then mode 0, which does not fit the connected
    // sizes.
    auto stream = ComPtr<MemoryStream>::Attach(MemoryStream::Create({1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(persist->Load(stream.Get()), VFW_E_ALREADY_CONNECTED);
    settings->GetMode(&mode);
    EXPECT_EQ(mode, 2u);

    ASSERT_EQ(chain.graph->Run(), S_OK);
    ASSERT_EQ(chain.source->SendFrame(Pixels({1, 2, 3, 4, 5, 6, 7, 8})), S_OK);
    ASSERT_EQ(chain.sink->Samples().size(), 1u);
    // Mode 2 on a bottom-up frame is a transposition: [1 2 3 4] [5 6 7 8] becomes [1 5] [2 6] [3
    // 7] [4 8].
    EXPECT_EQ(PixelsOf(chain.sink->Samples()[0].data), (std::vector<std::uint32_t>{1, 5, 2, 6, 3, 7, 4, 8}));
    // A connection can be broken only while the filters are stopped.
    ASSERT_EQ(chain.graph->Stop(), S_OK);

    // Disconnect acts on one pin, so both ends of the connection are named in turn.
    ASSERT_EQ(chain.graph->Disconnect(FindPinByDirection(rotate.Get(), PINDIR_OUTPUT).Get()), S_OK);
    ASSERT_EQ(chain.graph->Disconnect(FindPinByDirection(chain.sink.Get(), PINDIR_INPUT).Get()), S_OK);
    // The input is still connected, so it is the output's connection that holds the mode back.
    EXPECT_EQ(settings->SetMode(3), S_OK);
    ASSERT_EQ(chain.ConnectOutput(), S_OK);
    ASSERT_EQ(chain.graph->Run(), S_OK);
    ASSERT_EQ(chain.source->SendFrame(Pixels({1, 2, 3, 4, 5, 6, 7, 8})), S_OK);
    ASSERT_EQ(chain.sink->Samples().size(), 2u);
    // The sink kept its first sample, so the new one is the second. Mode 3 has swapped the two
    // rows.
    EXPECT_EQ(PixelsOf(chain.sink->Samples()[1].data), (std::vector<std::uint32_t>{5, 6, 7, 8, 1, 2, 3, 4}));
}

TEST_F(RotateLibrary, NegativeWidthIsRefusedInEveryMode)
{
    // The turning modes make the width into a height, where a negative sign would be valid and
    // mean top-down, so the input has to be refused before the sizes are turned.
    for (DWORD mode = 0; mode <= 3; ++mode) {
        ComPtr<IBaseFilter> rotate = CreateRotate(mode);
        CMediaType type = Rgb32(4, 2);
        BitmapHeaderOf(type)->biWidth = -4;
        Chain chain(rotate.Get(), type);
        EXPECT_TRUE(FAILED(chain.ConnectInput())) << "mode " << mode;
        // 32 bytes are a full 4 x 2 frame, so the size of the data is no reason for the failure;
        // there is no connection to send it through.
        EXPECT_NE(chain.source->SendFrame(std::vector<BYTE>(32, 1)), S_OK) << "mode " << mode;
        EXPECT_EQ(chain.sink->SampleCount(), 0) << "mode " << mode;
    }
}

TEST_F(RotateLibrary, ModesAboveThreeAndQueriesKeepTheConnectedGeometry)
{
    ComPtr<IBaseFilter> rotate = CreateRotate(0);
    Chain chain(rotate.Get(), Rgb32(4, 2));
    ASSERT_EQ(chain.Connect(), S_OK);
    ComPtr<IRotateFilter> settings = chain.Settings();
    ComPtr<IPin> out = FindPinByDirection(rotate.Get(), PINDIR_OUTPUT);

    // A mode above 3 turns the sizes as a turning mode does: it does not fit 4 x 2 to 4 x 2.
    EXPECT_EQ(settings->SetMode(9), VFW_E_ALREADY_CONNECTED);
    // The query is refused and must also leave no trace: if its 2 x 4 replaced the connected
    // sizes, the SetMode(1) that follows would be accepted.
    const CMediaType turned = Rgb32(2, 4);
    EXPECT_NE(out->QueryAccept(&turned), S_OK);
    EXPECT_EQ(settings->SetMode(1), VFW_E_ALREADY_CONNECTED);
    DWORD mode = 99;
    settings->GetMode(&mode);
    EXPECT_EQ(mode, 0u);

    ASSERT_EQ(chain.graph->Run(), S_OK);
    const std::vector<std::uint32_t> frame = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(chain.source->SendFrame(Pixels(frame)), S_OK);
    ASSERT_EQ(chain.sink->Samples().size(), 1u);
    EXPECT_EQ(PixelsOf(chain.sink->Samples()[0].data), frame);
    ASSERT_EQ(chain.graph->Stop(), S_OK);

    // Connected turned, a mode above 3 fits the sizes; its frames have no routine and are
    // dropped, not delivered unwritten. A query of the unturned sizes changes nothing.
    ASSERT_EQ(chain.graph->Disconnect(out.Get()), S_OK);
    ASSERT_EQ(chain.graph->Disconnect(FindPinByDirection(chain.sink.Get(), PINDIR_INPUT).Get()), S_OK);
    // Set while the output is open, so that the next connection is made with the turned sizes.
    ASSERT_EQ(settings->SetMode(1), S_OK);
    ASSERT_EQ(chain.ConnectOutput(), S_OK);
    ASSERT_EQ(settings->SetMode(9), S_OK);
    const CMediaType unturned = Rgb32(4, 2);
    EXPECT_NE(out->QueryAccept(&unturned), S_OK);
    // This mode would fit if the refused query had stored its 4 x 2.
    EXPECT_EQ(settings->SetMode(0), VFW_E_ALREADY_CONNECTED);
    ASSERT_EQ(chain.graph->Run(), S_OK);
    // A dropped frame is no error to the source, so the send succeeds while the sink's count stays
    // at the one sample of the first run.
    ASSERT_EQ(chain.source->SendFrame(Pixels(frame)), S_OK);
    EXPECT_EQ(chain.sink->Samples().size(), 1u);
    // The mode changes while the graph runs, and the next frame already uses it.
    ASSERT_EQ(settings->SetMode(1), S_OK);
    ASSERT_EQ(chain.source->SendFrame(Pixels(frame)), S_OK);
    ASSERT_EQ(chain.sink->Samples().size(), 2u);
    EXPECT_EQ(PixelsOf(chain.sink->Samples()[1].data), (std::vector<std::uint32_t>{5, 1, 6, 2, 7, 3, 8, 4}));
}

TEST_F(RotateLibrary, OutputTypeWithoutSampleSizeTakesTheBufferSizeFromItsFormat)
{
    ComPtr<IBaseFilter> rotate = CreateRotate(1);
    Chain chain(rotate.Get(), Rgb32(4, 2));
    ASSERT_EQ(chain.ConnectInput(), S_OK);
    // The first pass leaves the image size in the header. The second clears it too, so the buffer
    // size has to come from width, height and bit count: 2 * 4 * 4 = 32 bytes.
    for (const bool withImageSize : {true, false}) {
        CMediaType output = Rgb32(2, 4);
        output.SetVariableSize();
        output.lSampleSize = 0;
        if (!withImageSize)
            BitmapHeaderOf(output)->biSizeImage = 0;
        ASSERT_EQ(chain.ConnectOutput(&output), S_OK) << withImageSize;
        ASSERT_EQ(chain.graph->Run(), S_OK);
        // The same sink serves both passes, so samples of the first would spoil the count of the
        // second.
        chain.sink->ClearSamples();
        ASSERT_EQ(chain.source->SendFrame(Pixels({1, 2, 3, 4, 5, 6, 7, 8})), S_OK) << withImageSize;
        ASSERT_EQ(chain.sink->Samples().size(), 1u) << withImageSize;
        EXPECT_EQ(chain.sink->Samples()[0].size, 32) << withImageSize;
        EXPECT_EQ(PixelsOf(chain.sink->Samples()[0].data), (std::vector<std::uint32_t>{5, 1, 6, 2, 7, 3, 8, 4}));
        ASSERT_EQ(chain.graph->Stop(), S_OK);
        // Frees the output for the next pass, while the input stays connected throughout.
        ASSERT_EQ(chain.graph->Disconnect(FindPinByDirection(rotate.Get(), PINDIR_OUTPUT).Get()), S_OK);
        ASSERT_EQ(chain.graph->Disconnect(FindPinByDirection(chain.sink.Get(), PINDIR_INPUT).Get()), S_OK);
    }
}

TEST_F(RotateLibrary, RegistrationStoresTheFullPathOfALibraryLoadedByARelativeName)
{
    const fs::path folder = s_dir / "copy";
    fs::create_directories(folder);
    fs::copy_file(kLibrary, folder / "rotate.dll", fs::copy_options::overwrite_existing);
    const fs::path before = fs::current_path();
    // The relative name below resolves against the current folder, so the process moves to the
    // copy first.
    fs::current_path(folder);
    // The result is kept and checked after leaving the folder. The checks in this test do not end
    // it on failure, so the original folder is restored at the end.
    const HRESULT registered = RegisterServer("./rotate.dll");
    fs::current_path("/");
    EXPECT_EQ(registered, S_OK);
    EXPECT_EQ(Registry::GetString(Key(CLSID_RotateFilter) + "\\InprocServer32", ""),
              fs::canonical(folder / "rotate.dll").string());
    // Created from another folder, through the path stored, once the library was let go.
    CoFreeUnusedLibraries();
    // The library has to be unloaded first; otherwise the creation below could use the copy
    // already in memory and would prove nothing about the stored path.
    EXPECT_FALSE(IsServerLoaded("./rotate.dll"));
    ComPtr<IBaseFilter> filter;
    EXPECT_EQ(CoCreateInstance(CLSID_RotateFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, filter.PutVoid()),
              S_OK);
    filter.Reset();
    fs::current_path(before);
}

TEST_F(RotateLibrary, PersistsItsModeAsVersionOne)
{
    ComPtr<IBaseFilter> rotate = CreateRotate(3);
    ComPtr<IPersistStream> persist;
    ASSERT_EQ(rotate.As(IID_IPersistStream, persist), S_OK);
    ComPtr<IRotateFilter> settings;
    ASSERT_EQ(rotate.As(IID_IRotateFilter, settings), S_OK);

    CLSID clsid{};
    EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_RotateFilter);
    ULONGLONG size = 0;
    EXPECT_EQ(persist->GetSizeMax(&size), S_OK);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(persist->IsDirty(), S_FALSE); // SetMode does not mark the filter dirty

    auto saved = ComPtr<MemoryStream>::Attach(MemoryStream::Create());
    EXPECT_EQ(persist->Save(saved.Get(), FALSE), S_OK);
    // The version comes first and the mode second, each as four bytes with the lowest first, which
    // makes up the 8 bytes reported above.
    EXPECT_EQ(saved->Bytes(), (std::vector<BYTE>{1, 0, 0, 0, 3, 0, 0, 0}));
    // Save sets the dirty flag to the opposite of its second argument: saving without clearing
    // leaves the filter dirty even though it was not dirty before.
    EXPECT_EQ(persist->IsDirty(), S_OK);
    // The next save must write over the same 8 bytes; without rewinding, it would start after
    // them.
    saved->Rewind();
    EXPECT_EQ(persist->Save(saved.Get(), TRUE), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);

    // Moves away from the saved mode, so that the 3 read back can only come from the stream.
    settings->SetMode(0);
    saved->Rewind();
    EXPECT_EQ(persist->Load(saved.Get()), S_OK);
    DWORD mode = 0;
    settings->GetMode(&mode);
    EXPECT_EQ(mode, 3u);

    // Another version, a stream that ends early and failing reads keep the mode.
    struct Refused {
        std::vector<BYTE> bytes;
        HRESULT hr;
    };
    // The first entry is complete but of version 2. The others are of version 1 or cut inside it:
    // one ends in the middle of the mode, the other in the middle of the version.
    const Refused refused[] = {
        {{2, 0, 0, 0, 1, 0, 0, 0}, VFW_E_INVALID_FILE_FORMAT},
        {{1, 0, 0, 0, 1, 0}, VFW_E_INVALID_FILE_FORMAT},
        {{1, 0}, VFW_E_INVALID_FILE_FORMAT},
    };
    for (const Refused &r : refused) {
        auto stream = ComPtr<MemoryStream>::Attach(MemoryStream::Create(r.bytes));
        EXPECT_EQ(persist->Load(stream.Get()), r.hr) << r.bytes.size() << " bytes";
        settings->GetMode(&mode);
        EXPECT_EQ(mode, 3u);
    }
    EXPECT_EQ(VFW_E_INVALID_FILE_FORMAT, MakeHResult(0x8004022F));
    auto faulty = ComPtr<MemoryStream>::Attach(MemoryStream::Create({1, 0, 0, 0, 2, 0, 0, 0}));
    // The version can be read and the mode cannot. The stream's own error is passed on, unlike a
    // stream that merely ends early, which counts as a bad format.
    faulty->FailReadsAfter(4);
    EXPECT_EQ(persist->Load(faulty.Get()), STG_E_READFAULT);
    auto full = ComPtr<MemoryStream>::Attach(MemoryStream::Create());
    // Room for the version but not for the mode, so the failure of the second write has to reach
    // the caller.
    full->FailWritesAfter(4);
    EXPECT_EQ(persist->Save(full.Get(), TRUE), STG_E_WRITEFAULT);
    EXPECT_EQ(persist->Load(nullptr), E_POINTER);
    EXPECT_EQ(persist->Save(nullptr, TRUE), E_POINTER);

    // A loaded mode is taken as it comes.
    auto seven = ComPtr<MemoryStream>::Attach(MemoryStream::Create({1, 0, 0, 0, 7, 0, 0, 0}));
    EXPECT_EQ(persist->Load(seven.Get()), S_OK);
    settings->GetMode(&mode);
    EXPECT_EQ(mode, 7u);
}

// ---- the filter class itself ----

struct Direct {
    Direct()
    {
        HRESULT hr = S_OK;
        CUnknown *obj = CRotateFilter::CreateInstance(nullptr, &hr);
        EXPECT_EQ(hr, S_OK);
        filter = static_cast<CRotateFilter *>(obj);
        // CreateInstance returns the object with a reference count of zero. This takes the first
        // reference, and the release in the destructor destroys the filter.
        filter->NonDelegatingAddRef();
    }
    ~Direct() { filter->NonDelegatingRelease(); }
    CRotateFilter *filter;
};

// Sizes are given as they stand in the bitmap headers, with a negative height for top-down.
struct TransformCase {
    DWORD mode;
    LONG inWidth, inHeight, outWidth, outHeight;
    HRESULT hr;
};

TEST(RotateFilterClass, CheckTransformComparesSizesAsTheModeTurnsThem)
{
    // Modes 0 and 3 need equal sizes, the others exchanged ones: in mode 1, 640 x 480 goes to 480
    // x 640. The orientation has to match too, so mode 3 refuses 640 x 480 to 640 x -480. When
    // sizes are exchanged the sign stays with the height: 640 x -480 becomes 480 x -640, not -480
    // x 640.
    const TransformCase cases[] = {
        {1, 640, 480, 480, 640, S_OK},
        {1, 640, 480, 640, 480, VFW_E_TYPE_NOT_ACCEPTED},
        {3, 640, 480, 640, 480, S_OK},
        {3, 640, 480, 480, 640, VFW_E_TYPE_NOT_ACCEPTED},
        {3, 640, 480, 640, -480, VFW_E_TYPE_NOT_ACCEPTED},
        {0, 640, 480, 640, 480, S_OK},
        {2, 640, 480, 480, 640, S_OK},
        {7, 640, 480, 480, 640, S_OK},
        {7, 640, 480, 640, 480, VFW_E_TYPE_NOT_ACCEPTED},
        // A top-down input turns into a top-down output.
        {1, 640, -480, 480, -640, S_OK},
        {1, 640, -480, -480, 640, VFW_E_TYPE_NOT_ACCEPTED},
        {3, 640, -480, 640, -480, S_OK},
    };
    Direct d;
    for (const TransformCase &c : cases) {
        // One unconnected filter serves all rows; with nothing connected, no mode is refused.
        d.filter->SetMode(c.mode);
        CMediaType in = Rgb32(c.inWidth, c.inHeight);
        CMediaType out = Rgb32(c.outWidth, c.outHeight);
        EXPECT_EQ(d.filter->CheckTransform(&in, &out), c.hr)
            << "mode " << c.mode << ": " << c.inWidth << " x " << c.inHeight << " to " << c.outWidth << " x "
            << c.outHeight;
    }
}

TEST(RotateFilterClass, RefusesWhatIsNotRgb32)
{
    Direct d;
    CMediaType rgb24 = MakeVideoType(MEDIASUBTYPE_RGB24, 4, 4, 24);
    CMediaType rgb32 = Rgb32(4, 4);
    // Called RGB32, but with 24 bits per pixel: its rows are shorter than what the routines move.
    CMediaType mislabelled = MakeVideoType(MEDIASUBTYPE_RGB32, 4, 4, 24);
    CMediaType audio = Rgb32(4, 4);
    audio.majortype = MEDIATYPE_Audio;
    EXPECT_EQ(d.filter->CheckInputType(&rgb32), S_OK);
    EXPECT_EQ(d.filter->CheckInputType(&rgb24), VFW_E_TYPE_NOT_ACCEPTED);
    EXPECT_EQ(d.filter->CheckInputType(nullptr), E_POINTER);
    EXPECT_EQ(d.filter->CheckTransform(&rgb24, &rgb32), VFW_E_TYPE_NOT_ACCEPTED);
    // The output is held to the same conditions as the input, so each bad type is tried on both
    // sides.
    EXPECT_EQ(d.filter->CheckTransform(&rgb32, &rgb24), VFW_E_TYPE_NOT_ACCEPTED);
    EXPECT_EQ(d.filter->CheckTransform(&mislabelled, &rgb32), VFW_E_TYPE_NOT_ACCEPTED);
    EXPECT_EQ(d.filter->CheckTransform(&rgb32, &mislabelled), VFW_E_TYPE_NOT_ACCEPTED);
    // A type that is not video has no bitmap header to compare, which gives a different code from
    // a video type of the wrong kind.
    EXPECT_EQ(d.filter->CheckTransform(&audio, &rgb32), VFW_E_INVALIDMEDIATYPE);
    EXPECT_EQ(d.filter->CheckTransform(nullptr, &rgb32), E_POINTER);
}

TEST(RotateFilterClass, MediaTypePositionsAndNullArguments)
{
    Direct d;
    CMediaType mt;
    // The position is checked before the connection: -1 and 1 get their own answers although no
    // input is connected, and position 0 alone gets as far as the missing input.
    EXPECT_EQ(d.filter->GetMediaType(-1, &mt), E_INVALIDARG);
    EXPECT_EQ(d.filter->GetMediaType(1, &mt), VFW_S_NO_MORE_ITEMS);
    EXPECT_EQ(d.filter->GetMediaType(0, &mt), VFW_E_NOT_CONNECTED);
    BYTE buffer[16] = {};
    EXPECT_EQ(d.filter->TransformBuffer(nullptr, buffer), E_INVALIDARG);
    EXPECT_EQ(d.filter->TransformBuffer(buffer, nullptr), E_INVALIDARG);
    EXPECT_EQ(d.filter->NonDelegatingQueryInterface(IID_IRotateFilter, nullptr), E_POINTER);
    // Created without a place for the result code; released again.
    CUnknown *unreported = CRotateFilter::CreateInstance(nullptr, nullptr);
    ASSERT_NE(unreported, nullptr);
    // The count goes from zero to one and back, and the returned 0 shows that the object is gone.
    unreported->NonDelegatingAddRef();
    EXPECT_EQ(unreported->NonDelegatingRelease(), 0u);
}

TEST(RotateFilterClass, ModesAboveThreeWriteNothingAndDropTheFrame)
{
    Direct d;
    d.filter->SetMode(7);
    // A square frame keeps its size when turned, so equal types pass the check even for a mode
    // that exchanges width and height.
    CMediaType in = Rgb32(2, 2), out = Rgb32(2, 2);
    ASSERT_EQ(d.filter->CheckTransform(&in, &out), S_OK);
    // Aligned to 16 bytes like the buffers seen while streaming. No input byte is zero, so a
    // single byte copied would show in the output.
    alignas(16) BYTE input[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    alignas(16) BYTE output[16] = {};
    // S_FALSE tells the transform base class not to deliver the sample; as a success code, it does
    // not stop the stream.
    EXPECT_EQ(d.filter->TransformBuffer(input, output), S_FALSE);
    EXPECT_EQ(std::vector<BYTE>(output, output + 16), std::vector<BYTE>(16, 0));
}

} // namespace
