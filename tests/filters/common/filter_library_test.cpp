// The filter libraries as a host meets them: loaded by path, used through their five
// exports, registered into a registry of their own; and the About page of each library,
// created through the class factory and shown in the property frame.
#include "FilterTestSupport.h"
#include "ProcessMemory.h"

#include "com/Guid.h"
#include "com/Registry.h"
#include "com/Server.h"
#include "com/TaskMem.h"
#include "win32/Dialog.h"
#include "win32/DialogTemplate.h"
#include "win32/Module.h"
#include "win32/PropertyFrame.h"
#include "win32/Resources.h"
#include "win32/VersionBlock.h"
#include "win32/Text.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTabWidget>

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace com;
namespace fs = std::filesystem;

namespace {

using filter_tests::EnsureApp;

const char *const kFilterCategory = "{083863F1-70DE-11D0-BD40-00A0C911CE86}";
const char *const kVideo = "{73646976-0000-0010-8000-00AA00389B71}";
const char *const kNull = "{00000000-0000-0000-0000-000000000000}";

// One class that a library serves; the name is the default value of the class's registry key.
struct Template {
    const char *clsid;
    const char *name;
};

// What is expected of one library. The filter's name in the category is separate from its class
// name: "Letrano" is registered there as "Vidmara Letrano Filter".
struct LibraryCase {
    std::string path;
    std::vector<Template> templates;
    const char *filterClsid;
    const char *filterName;
    std::vector<const char *> pins; // "Input" and/or "Output"
};

// Holds the libraries whose path macro the build defines, so the list can be empty; the export
// test asserts that it is not, since its loop would otherwise pass without checking anything.
std::vector<LibraryCase> Libraries()
{
    std::vector<LibraryCase> libs;
#ifdef TEXTCONTRAST_LIBRARY
    libs.push_back({TEXTCONTRAST_LIBRARY,
                    {{"{691B3F04-C25E-4082-B936-7ECB856C79F9}", "Letrano"},
                     {"{24EC3750-0FB7-40F5-996E-852C66653A4F}", "Letrano General Properties"},
                     {"{FF7CA82C-B9E5-475B-BF64-CF8D0F330602}", "Letrano Algorithm Properties"},
                     {"{DB1CE7E2-5E6D-4704-B072-74F170D95698}", "Letrano Debug Properties"},
                     {"{AC252BD1-F405-48B2-9C8D-454FAA10A7CD}", "Letrano About Properties"}},
                    "{691B3F04-C25E-4082-B936-7ECB856C79F9}",
                    "Vidmara Letrano Filter",
                    {"Input", "Output"}});
#endif
#ifdef STILLSOURCE_LIBRARY
    libs.push_back({STILLSOURCE_LIBRARY,
                    {{"{A4D3CC37-FDDD-4FCF-812A-EF04BDE18EB5}", "Still Source Filter"},
                     {"{79220D50-EA7F-4B5A-97FF-756D45DCC8F4}", "Still Source Filter General Properties"},
                     {"{12FD4B2D-BCBC-48D4-BA8F-64C344C7B2E5}", "Still Source Filter About Properties"}},
                    "{A4D3CC37-FDDD-4FCF-812A-EF04BDE18EB5}",
                    "Vidmara Still Source",
                    {"Output"}});
#endif
#ifdef ALPHA_LIBRARY
    libs.push_back({ALPHA_LIBRARY,
                    {{"{1A2721AA-19C5-4716-AD4F-5798C71F8D4A}", "Alpha Filter"},
                     {"{68D1E079-D4C4-4859-B5EC-2EB08FDCE104}", "Alpha Filter General Properties"},
                     {"{42D4B869-82C4-4DCD-A08D-05C9B2A47C92}", "Alpha Filter About Properties"}},
                    "{1A2721AA-19C5-4716-AD4F-5798C71F8D4A}",
                    "Vidmara Alpha Filter",
                    {"Input", "Output"}});
#endif
#ifdef ROTATE_LIBRARY
    libs.push_back({ROTATE_LIBRARY,
                    {{"{33AB46D7-240F-444B-86A3-435FA386894C}", "Rotate Filter"}},
                    "{33AB46D7-240F-444B-86A3-435FA386894C}",
                    "Vidmara Rotate Filter",
                    {"Input", "Output"}});
#endif
    return libs;
}

// Every key and value under a key: "key" for a key, "key|name" for a value
// ("dword:n" or the text).
using Dump = std::map<std::string, std::string>;

// Walks the key depth first. The default value has an empty name and so appears as "key|", which
// keeps it apart from the entry "key" that marks the key itself.
void DumpKey(const std::string &key, Dump &out)
{
    out[key] = "";
    for (const std::string &name : Registry::ValueNames(key)) {
        // The number is tried first, and the "dword:" prefix keeps a number 1 distinct from a text
        // "1". A value that is neither number nor text shows as "?".
        if (auto d = Registry::GetDword(key, name))
            out[key + "|" + name] = "dword:" + std::to_string(*d);
        else
            out[key + "|" + name] = Registry::GetString(key, name).value_or("?");
    }
    for (const std::string &sub : Registry::SubKeys(key))
        DumpKey(key + "\\" + sub, out);
}

// A registry without CLSID gives an empty map, while an empty CLSID key gives one entry, so the
// two states do not compare equal.
Dump DumpAll()
{
    Dump d;
    if (Registry::KeyExists("CLSID"))
        DumpKey("CLSID", d);
    return d;
}

// What registering a library must leave in an empty registry, and nothing else.
Dump Expected(const LibraryCase &lib)
{
    Dump d;
    d["CLSID"] = "";
    for (const Template &t : lib.templates) {
        const std::string key = std::string("CLSID\\") + t.clsid;
        d[key] = "";
        d[key + "|"] = t.name;
        d[key + "\\InprocServer32"] = "";
        // The path has to match the one passed to dlopen character for character, because the
        // dumps are compared as text.
        d[key + "\\InprocServer32|"] = lib.path;
        d[key + "\\InprocServer32|ThreadingModel"] = "Both";
    }
    const std::string category = std::string("CLSID\\") + kFilterCategory;
    const std::string filter = category + "\\Instance\\" + lib.filterClsid;
    d[category] = "";
    d[category + "\\Instance"] = "";
    d[filter] = "";
    d[filter + "|FriendlyName"] = lib.filterName;
    d[filter + "|CLSID"] = lib.filterClsid;
    // Written in decimal because DumpKey prints numbers that way: 0x200000 is "dword:2097152".
    d[filter + "|Merit"] = "dword:" + std::to_string(0x200000);
    d[filter + "\\Pins"] = "";
    for (const char *name : lib.pins) {
        const std::string pin = filter + "\\Pins\\" + name;
        d[pin] = "";
        d[pin + "|IsOutput"] = std::string("dword:") + (std::string(name) == "Output" ? "1" : "0");
        d[pin + "|IsRendered"] = "dword:0";
        d[pin + "|AllowedZero"] = "dword:0";
        d[pin + "|AllowedMany"] = "dword:0";
        d[pin + "|ConnectsToFilter"] = kNull;
        d[pin + "|ConnectsToPin"] = "";
        d[pin + "\\Types"] = "";
        // One media type per pin, under index 0: video with the null identifier as its subtype. A
        // second type would add a key and make the comparison fail.
        d[pin + "\\Types\\0"] = "";
        d[pin + "\\Types\\0|MajorType"] = kVideo;
        d[pin + "\\Types\\0|SubType"] = kNull;
    }
    return d;
}

// A registry file of the test's own.
class TempRegistry : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("filter_library_" + std::to_string(getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // Kept so that TearDown can put it back. The optional tells a variable that was not set
        // from one set to an empty text.
        if (const char *old = std::getenv("STATION_REGISTRY"))
            m_oldRegistry = old;
        // Set before the test body runs, so that its registrations go to this file and the real
        // setting of the process stays out of play.
        setenv("STATION_REGISTRY", (m_dir / "registry.txt").c_str(), 1);
    }
    void TearDown() override
    {
        if (m_oldRegistry)
            setenv("STATION_REGISTRY", m_oldRegistry->c_str(), 1);
        else
            unsetenv("STATION_REGISTRY");
        // Removed outright because AboutPage may have set it, and a test that runs later in this
        // process would inherit it.
        unsetenv("STATION_SYSTEM_DIR");
        fs::remove_all(m_dir);
    }
    fs::path m_dir;
    std::optional<std::string> m_oldRegistry;
};

// A malformed text is reported as a failure, but the test goes on with GUID_NULL instead of
// reading an empty optional.
GUID Clsid(const char *text)
{
    auto g = ParseGuid(text);
    EXPECT_TRUE(g.has_value()) << text;
    return g.value_or(GUID_NULL);
}

struct ResourceCase {
    std::string path;
    // The four parts of the version, two to a DWORD with the higher part in the upper word:
    // 0x00010000 and 0x00280003 are 1.0 and 40.3, the same version as the text 1.0.40.3.
    win32::DWORD fileVersionMS, fileVersionLS;
    const char16_t *fileVersion, *description, *originalName;
    int idsAbout; // 0: the library has no About page
    int dialogCx, dialogCy;
    // In the order of the template, since the test compares the two lists index by index.
    std::vector<win32::ControlTemplate> about; // the About dialog's controls
};

std::vector<ResourceCase> ResourceCases()
{
    using win32::ControlKind;
    using win32::ControlTemplate;
    auto text = [](int id, const char16_t *t, int x, int y, int cx, int cy) {
        return ControlTemplate{ControlKind::Static, id, t, x, y, cx, cy, 0};
    };
    // The box has the same caption and position in the three dialogs; its size alone differs, so
    // that is all a case passes.
    auto group = [](int cx, int cy) {
        return ControlTemplate{ControlKind::GroupBox, -1, u"Description", 7, 60, cx, cy, 0};
    };
    std::vector<ResourceCase> cases;
#ifdef TEXTCONTRAST_LIBRARY
    cases.push_back(
        {TEXTCONTRAST_LIBRARY, 0x00010000, 0x00280003, u"1.0.40.3", u"Letrano Filter", u"Letrano.dll", 113, 222, 205,
         {text(-1, u"Letrano", 12, 12, 49, 8), text(1011, u"<version>", 12, 22, 180, 8),
          text(1012, u"<copyright>", 12, 32, 180, 8), text(-1, u"All rights reserved.", 12, 42, 180, 8), group(208, 108),
          text(-1, u"The Letrano converts a color image into a pure black and white image.", 20, 80, 180, 16),
          text(-1,
               u"This conversion greatly increases the contrast of text against the background, even when the object "
               u"under view contains black text on a white background.",
               20, 100, 180, 24),
          text(-1, u"The high contrast makes the text easier to read, especially for individuals with low vision.", 20,
               130, 180, 16)}});
#endif
#ifdef STILLSOURCE_LIBRARY
    cases.push_back({STILLSOURCE_LIBRARY, 0x00010000, 0x00060003, u"1.0.6.3", u"Still Source Filter", u"Fermaro.dll",
                     102, 238, 149,
                     {text(-1, u"Still Source Filter", 12, 12, 62, 8), text(1007, u"<version>", 12, 22, 180, 8),
                      text(1006, u"<copyright>", 12, 32, 180, 8), text(-1, u"All rights reserved.", 12, 42, 180, 8),
                      group(224, 72),
                      text(-1, u"The Still Source Filter generates a video stream from a still image.", 20, 80, 204,
                           16)}});
#endif
#ifdef ALPHA_LIBRARY
    cases.push_back({ALPHA_LIBRARY, 0x00010000, 0x00170003, u"1.0.23.3", u"Alpha Filter", u"alpha.dll", 101, 238, 149,
                     {text(-1, u"Alpha Filter", 12, 12, 62, 8), text(1007, u"<version>", 12, 22, 180, 8),
                      text(1006, u"<copyright>", 12, 32, 180, 8), text(-1, u"All rights reserved.", 12, 42, 180, 8),
                      group(224, 72),
                      text(-1,
                           u"The Alpha Filter adds alpha information to the incoming samples to control transparency "
                           u"and alpha-blending.",
                           20, 80, 191, 16)}});
#endif
#ifdef ROTATE_LIBRARY
    cases.push_back({ROTATE_LIBRARY, 0x00010000, 0x00060003, u"1.0.6.3", u"Rotate Filter", u"rotate.dll", 0, 0, 0, {}});
#endif
    return cases;
}

// Looks the name up in the string table 040904b0, which is language 0x0409 and code page 1200
// (0x04B0), the pair the test finds under Translation. The pointer leads into the block, so the
// text is copied out on return; a missing entry gives a marker that matches no expected text.
std::u16string VersionString(const std::string &block, const char16_t *name)
{
    void *p = nullptr;
    win32::UINT len = 0;
    if (!win32::VerQueryValueW(block.data(), (u"\\StringFileInfo\\040904b0\\" + std::u16string(name)).c_str(), &p, &len))
        return u"(missing)";
    return static_cast<const win32::WCHAR *>(p);
}

// The version block, strings and About dialog built into each library, read from its file
// as a data file (no code of the library runs).
TEST(LibraryResources, VersionBlockStringsAndAboutDialog)
{
    const auto cases = ResourceCases();
    ASSERT_FALSE(cases.empty());
    for (const ResourceCase &c : cases) {
        SCOPED_TRACE(c.path);
        const std::u16string path = win32::FromUtf8(c.path);
        win32::DWORD handle = 0;
        const win32::DWORD size = win32::GetFileVersionInfoSizeW(path.c_str(), &handle);
        ASSERT_GT(size, 0u);
        std::string block(size, '\0');
        ASSERT_TRUE(win32::GetFileVersionInfoW(path.c_str(), handle, size, block.data()));
        void *p = nullptr;
        win32::UINT len = 0;
        ASSERT_TRUE(win32::VerQueryValueW(block.data(), u"\\", &p, &len));
        // Points into the block, which must stay alive and unchanged while it is read.
        const auto *fixed = static_cast<const win32::VS_FIXEDFILEINFO *>(p);
        EXPECT_EQ(c.fileVersionMS, fixed->dwFileVersionMS);
        EXPECT_EQ(c.fileVersionLS, fixed->dwFileVersionLS);
        EXPECT_EQ(0u, fixed->dwFileFlags);
        ASSERT_TRUE(win32::VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &p, &len));
        // Four bytes are one pair of language and code page, so the block declares a single
        // translation.
        ASSERT_EQ(4u, len);
        EXPECT_EQ(0x0409, static_cast<const win32::WORD *>(p)[0]);
        EXPECT_EQ(1200, static_cast<const win32::WORD *>(p)[1]);
        EXPECT_EQ(std::u16string(c.fileVersion), VersionString(block, u"FileVersion"));
        EXPECT_EQ(std::u16string(u"Vidmara"), VersionString(block, u"ProductName"));
        EXPECT_EQ(std::u16string(u"9.22"), VersionString(block, u"ProductVersion"));
        EXPECT_EQ(std::u16string(c.description), VersionString(block, u"FileDescription"));
        EXPECT_EQ(std::u16string(c.originalName), VersionString(block, u"OriginalFilename"));
        // The notice's first sentence ends with a full stop; its rest is the About dialog's fixed line.
        EXPECT_EQ(std::u16string(u"Copyright (C) Vidmara. All rights reserved."), VersionString(block, u"LegalCopyright"));
        // Without an About page there are no strings or dialog to compare, so the case ends with
        // its version block.
        if (!c.idsAbout)
            continue;

        win32::HMODULE data = win32::LoadLibraryExW(path.c_str(), nullptr, win32::LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(nullptr, data);
        const std::pair<int, std::u16string> strings[] = {
            {c.idsAbout, u"About..."}, {27002, u"Version %s"}, {27003, u"%hu.%hu (Build %hu)"}, {27005, u"32-bit"}};
        for (const auto &[id, expected] : strings) {
            win32::WCHAR buf[256];
            win32::LoadStringW(data, win32::UINT(id), buf, 256);
            EXPECT_EQ(expected, std::u16string(buf)) << id;
        }
        auto dlg = win32::LoadDialogTemplate(data, 103);
        ASSERT_TRUE(dlg);
        EXPECT_EQ(c.dialogCx, dlg->cx);
        EXPECT_EQ(c.dialogCy, dlg->cy);
        EXPECT_EQ(std::u16string(u"MS Shell Dlg"), dlg->font);
        EXPECT_EQ(8, dlg->pointSize);
        EXPECT_EQ(win32::WS_CHILD | win32::DS_CONTROL, dlg->style);
        // Fatal on purpose of the loop below, which reads both lists with one index and would run
        // past the shorter one.
        ASSERT_EQ(c.about.size(), dlg->controls.size());
        for (std::size_t i = 0; i < c.about.size(); ++i) {
            const auto &want = c.about[i];
            const auto &got = dlg->controls[i];
            EXPECT_EQ(want.kind, got.kind) << i;
            EXPECT_EQ(want.id, got.id) << i;
            EXPECT_EQ(want.text, got.text) << i;
            EXPECT_EQ((std::vector<int>{want.x, want.y, want.cx, want.cy}),
                      (std::vector<int>{got.x, got.y, got.cx, got.cy}))
                << i;
        }
        win32::FreeLibrary(data);
    }
}

// Runs a call into a library's registration. It once had to run on a thread of its own, because
// a per-thread error text with a destructor held the library in memory; on the calling thread
// the library must still unload when it is closed.
template <class Fn> auto RunRegistration(Fn fn)
{
    return fn();
}

// Gives null for a name the library does not export. The test checks the five pointers together
// before it calls one.
template <class Fn> Fn Export(void *lib, const char *name)
{
    return reinterpret_cast<Fn>(::dlsym(lib, name));
}

// Takes each library from loading to unloading while the test holds the only direct handle. The
// steps build on one another: the factories must be released before the unload check, and the
// registry must be emptied before the next library.
TEST_F(TempRegistry, EachLibraryRegistersItsClassesAndFilterThroughItsExports)
{
    const auto libs = Libraries();
    ASSERT_FALSE(libs.empty());
    for (const LibraryCase &lib : libs) {
        SCOPED_TRACE(lib.path);
        // RTLD_NOW makes an unresolved symbol fail here and not at a later call. RTLD_LOCAL keeps
        // the library's symbols from resolving references in libraries loaded after it, which
        // matters as they share the export names.
        void *h = ::dlopen(lib.path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(nullptr, h) << ::dlerror();
        auto dllMain = Export<DllMainFn>(h, "DllMain");
        auto registerServer = Export<DllRegisterServerFn>(h, "DllRegisterServer");
        auto unregisterServer = Export<DllUnregisterServerFn>(h, "DllUnregisterServer");
        auto getClassObject = Export<DllGetClassObjectFn>(h, "DllGetClassObject");
        auto canUnloadNow = Export<DllCanUnloadNowFn>(h, "DllCanUnloadNow");
        ASSERT_TRUE(dllMain && registerServer && unregisterServer && getClassObject && canUnloadNow);
        // Nothing but the five routines is exported, not even the template table.
        EXPECT_EQ(nullptr, ::dlsym(h, "g_Templates"));
        // dlopen does not know this entry point, so the test calls it as the Windows loader would,
        // before the other exports and once more with detach at the end.
        EXPECT_TRUE(dllMain(h, DLL_PROCESS_ATTACH, nullptr));

        ASSERT_EQ(S_OK, RunRegistration(registerServer));
        // Comparing whole maps catches an extra key or value as well as a missing or wrong one.
        EXPECT_EQ(Expected(lib), DumpAll());
        // Registering again changes nothing.
        ASSERT_EQ(S_OK, RunRegistration(registerServer));
        EXPECT_EQ(Expected(lib), DumpAll());

        for (const Template &t : lib.templates) {
            IClassFactory *factory = nullptr;
            EXPECT_EQ(S_OK, getClassObject(Clsid(t.clsid), IID_IClassFactory, reinterpret_cast<void **>(&factory)))
                << t.name;
            if (factory) {
                // A living factory counts as use of the library, so it must answer S_FALSE until
                // the release that follows.
                EXPECT_EQ(S_FALSE, canUnloadNow());
                factory->Release();
            }
        }
        // Starts as a non-null value so that the null found afterwards shows that the failed call
        // cleared it.
        void *unknown = reinterpret_cast<void *>(1);
        EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE,
                  getClassObject(MakeGuid("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}"), IID_IClassFactory, &unknown));
        EXPECT_EQ(nullptr, unknown);
        // Back to S_OK: the factories are gone and the refused request left nothing counted.
        EXPECT_EQ(S_OK, canUnloadNow());

        ASSERT_EQ(S_OK, RunRegistration(unregisterServer));
        // Only the empty filter category is left, as the system's own mapper leaves it.
        const std::string category = std::string("CLSID\\") + kFilterCategory;
        const Dump left = {{"CLSID", ""}, {category, ""}, {category + "\\Instance", ""}};
        EXPECT_EQ(left, DumpAll());

        EXPECT_TRUE(dllMain(h, DLL_PROCESS_DETACH, nullptr));
        ::dlclose(h);
        // With RTLD_NOLOAD a handle comes back only when the library is still in memory, so null
        // shows that dlclose really dropped it.
        EXPECT_EQ(nullptr, ::dlopen(lib.path.c_str(), RTLD_NOW | RTLD_NOLOAD)) << "still loaded";
        // Unregistering leaves the category key behind. It must go, since the next library is
        // compared with a registry that holds nothing else.
        Registry::DeleteKey("CLSID");
    }
}

// An object with pages, counting its references, as a filter offers them.
class PagesObject final : public win32::ISpecifyPropertyPages {
public:
    explicit PagesObject(std::vector<CLSID> pages) : m_pages(std::move(pages)) {}
    HRESULT QueryInterface(REFIID riid, void **ppv) override
    {
        // IUnknown is answered with the same pointer as the pages interface, and the reference
        // handed out is counted for the caller.
        if (riid == IID_IUnknown || riid == win32::IID_ISpecifyPropertyPages) {
            *ppv = static_cast<win32::ISpecifyPropertyPages *>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ULONG(++m_ref); }
    // Counts without deleting, as the tests keep this object on the stack.
    ULONG Release() override { return ULONG(--m_ref); }
    HRESULT GetPages(win32::CAUUID *pPages) override
    {
        pPages->cElems = ULONG(m_pages.size());
        // The caller frees the array with CoTaskMemFree, so it has to come from the matching
        // allocator.
        pPages->pElems = static_cast<GUID *>(CoTaskMemAlloc(sizeof(GUID) * m_pages.size()));
        std::copy(m_pages.begin(), m_pages.end(), pPages->pElems);
        return S_OK;
    }
    long Refs() const { return m_ref; }

private:
    std::vector<CLSID> m_pages;
    // The test's own reference. A count of 1 after a frame has closed therefore means that
    // whatever the frame and its pages took was given back.
    std::atomic<long> m_ref{1};
};

struct AboutCase {
    const char *name;
    std::string library;   // registered under the About page's class
    std::string systemDir; // STATION_SYSTEM_DIR, empty for the build's own
    const char *page;      // class identifier of the About page
    // Passed per case because the dialogs number these controls differently: 1011 and 1012 in one,
    // 1007 and 1006 in the others.
    int idcVersion, idcCopyright;
    const char16_t *version;
    const char16_t *copyright;
};

std::u16string ItemText(win32::HWND dlg, int id)
{
    // Zeroed, so a control that writes nothing reads as an empty text.
    win32::WCHAR text[256] = {};
    win32::GetDlgItemTextW(dlg, id, text, 256);
    return text;
}

class AboutPage : public TempRegistry {
protected:

    // Registers the library, shows its About page for an object that names it, and reads the
    // two texts; the frame is closed and the library unloaded again.
    void Show(const AboutCase &c, std::u16string &version, std::u16string &copyright)
    {
        // The frame is made of Qt widgets, which need the application object to exist first.
        EnsureApp();
        // An earlier case of the same test may have set the variable, so an empty entry has to
        // remove it and not just leave it alone.
        if (c.systemDir.empty())
            unsetenv("STATION_SYSTEM_DIR");
        else
            setenv("STATION_SYSTEM_DIR", c.systemDir.c_str(), 1);
        ASSERT_EQ(S_OK, RunRegistration([&] { return RegisterServer(c.library); }));

        PagesObject object({Clsid(c.page)});
        std::vector<CLSID> pages;
        ASSERT_EQ(S_OK, win32::GetObjectPages(&object, pages));
        {
            // Lives in a block of its own so that it is destroyed before the references are
            // counted and the library is asked to unload.
            win32::PropertyFrame frame(u"Filter", {&object}, pages);
            ASSERT_EQ(S_OK, frame.Open());
            ASSERT_EQ(1, frame.PageCount());
            EXPECT_EQ(std::u16string(u"About..."), frame.PageTitle(0));
            win32::HWND dlg = frame.ActivePageWindow();
            ASSERT_NE(nullptr, dlg);
            // Both texts are copied out while the dialog exists; Cancel takes the window away.
            version = ItemText(dlg, c.idcVersion);
            copyright = ItemText(dlg, c.idcCopyright);
            EXPECT_FALSE(frame.IsApplyEnabled()); // the page is never dirty
            frame.Cancel();
            EXPECT_FALSE(frame.IsOpen());
        }
        EXPECT_EQ(1, object.Refs()); // the frame and the page hold no reference after closing

        ASSERT_EQ(S_OK, RunRegistration([&] { return UnregisterServer(c.library); }));
        // Comes after the frame is destroyed, because a library with living objects cannot be
        // freed.
        CoFreeUnusedLibraries();
        ASSERT_FALSE(IsServerLoaded(c.library));
        // Several cases use different files that are all called alpha.dll. If one stayed loaded, a
        // lookup by that name in the next case could find the wrong file.
        ASSERT_EQ(nullptr, win32::GetModuleHandleW(win32::FromUtf8(fs::path(c.library).filename().string()).c_str()));
    }
};

TEST_F(AboutPage, VersionAndCopyrightTexts)
{
    const std::string about = ABOUT_DIR;
    const char *alphaPage = "{42D4B869-82C4-4DCD-A08D-05C9B2A47C92}";
    std::vector<AboutCase> cases;
#ifdef ALPHA_LIBRARY
    // A renamed copy is not found by the name the library looks for.
    const fs::path renamed = m_dir / "alpha_copy.dll";
    fs::copy_file(ALPHA_LIBRARY, renamed);
    cases.insert(cases.end(), {
        {"shipped", ALPHA_LIBRARY, "", alphaPage, 1007, 1006, u"Version 1.0 (Build 23)", u"Copyright (C) Vidmara."},
        {"two sentences", about + "/twostops/alpha.dll", "", alphaPage, 1007, 1006, u"Version 1.0 (Build 23)",
         u"Part one."},
        {"no full stop", about + "/nostop/alpha.dll", "", alphaPage, 1007, 1006, u"Version 1.0 (Build 23)",
         u"No stop here"},
        {"starts with a stop", about + "/leadingstop/alpha.dll", "", alphaPage, 1007, 1006, u"Version 1.0 (Build 23)",
         u"."},
        {"no version block", about + "/noversion/alpha.dll", "", alphaPage, 1007, 1006, u"Version 0.0 (Build 0)",
         u"<copyright>"},
        {"renamed file", renamed.string(), "", alphaPage, 1007, 1006, u"Version 0.0 (Build 0)", u"<copyright>"},
        {"pre-release under WOW64", about + "/beta/alpha.dll", about + "/system_wow64", alphaPage, 1007, 1006,
         u"Version 1.0 (Build 23) [BETA], 32-bit.", u"Copyright (C) Vidmara."},
        {"pre-release", about + "/beta/alpha.dll", "", alphaPage, 1007, 1006, u"Version 1.0 (Build 23) [BETA]",
         u"Copyright (C) Vidmara."},
        {"under WOW64", ALPHA_LIBRARY, about + "/system_wow64", alphaPage, 1007, 1006,
         u"Version 1.0 (Build 23), 32-bit.", u"Copyright (C) Vidmara."},
        {"no IsWow64Process", ALPHA_LIBRARY, about + "/system_noentry", alphaPage, 1007, 1006,
         u"Version 1.0 (Build 23)", u"Copyright (C) Vidmara."},
        {"no 32-bit string", about + "/no32bit/alpha.dll", about + "/system_wow64", alphaPage, 1007, 1006,
         u"Version 1.0 (Build 23), .", u"Copyright (C) Vidmara."},
    });
#endif
#ifdef TEXTCONTRAST_LIBRARY
    cases.push_back({"Letrano", TEXTCONTRAST_LIBRARY, "", "{AC252BD1-F405-48B2-9C8D-454FAA10A7CD}", 1011, 1012,
                     u"Version 1.0 (Build 40)", u"Copyright (C) Vidmara."});
    // The same library with another system folder: the text gains ", 32-bit." when the
    // IsWow64Process found there says yes.
    cases.push_back({"Letrano under WOW64", TEXTCONTRAST_LIBRARY, about + "/system_wow64",
                     "{AC252BD1-F405-48B2-9C8D-454FAA10A7CD}", 1011, 1012, u"Version 1.0 (Build 40), 32-bit.",
                     u"Copyright (C) Vidmara."});
#endif
#ifdef STILLSOURCE_LIBRARY
    cases.push_back({"Fermaro", STILLSOURCE_LIBRARY, "", "{12FD4B2D-BCBC-48D4-BA8F-64C344C7B2E5}", 1007, 1006,
                     u"Version 1.0 (Build 6)", u"Copyright (C) Vidmara."});
#endif
    ASSERT_FALSE(cases.empty());
    for (const AboutCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string version, copyright;
        // An ASSERT that fails inside Show leaves Show alone, not this loop. The two texts may
        // then still be empty and the comparisons below fail as well.
        Show(c, version, copyright);
        EXPECT_EQ(std::u16string(c.version), version);
        EXPECT_EQ(std::u16string(c.copyright), copyright);
    }
}


#if defined(ALPHA_LIBRARY) && defined(STILLSOURCE_LIBRARY)
TEST_F(AboutPage, FrameShowsOnePageAtATimeAndLetsGoOfAllOnClose)
{
    EnsureApp();
    const std::string libs[] = {ALPHA_LIBRARY, STILLSOURCE_LIBRARY};
    for (const auto &lib : libs)
        ASSERT_EQ(S_OK, RunRegistration([&] { return RegisterServer(lib); }));
    // One object that names pages from two libraries, so the frame has both loaded at once.
    PagesObject object({Clsid("{42D4B869-82C4-4DCD-A08D-05C9B2A47C92}"), Clsid("{12FD4B2D-BCBC-48D4-BA8F-64C344C7B2E5}")});
    std::vector<CLSID> pages;
    ASSERT_EQ(S_OK, win32::GetObjectPages(&object, pages));
    // Closes by OK and then by Cancel, with a new frame over the same object each time; a
    // reference kept by either way of closing shows in the count at the end of its pass.
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        win32::PropertyFrame frame(u"Filter", {&object}, pages);
        ASSERT_EQ(S_OK, frame.Open());
        ASSERT_EQ(2, frame.PageCount());
        EXPECT_EQ(0, frame.CurrentPage());
        win32::HWND first = frame.ActivePageWindow();
        ASSERT_NE(nullptr, first);
        EXPECT_EQ(std::u16string(u"Version 1.0 (Build 23)"), ItemText(first, 1007));

        ASSERT_EQ(S_OK, frame.SelectPage(1));
        EXPECT_EQ(1, frame.CurrentPage());
        // The page left was deactivated: its dialog is gone from its tab.
        auto *tabs = frame.Dialog()->findChild<QTabWidget *>();
        ASSERT_NE(nullptr, tabs);
        // Inactive pages keep their tab but have no widgets in it, so the first tab is empty once
        // the second page is selected.
        EXPECT_TRUE(tabs->widget(0)->findChildren<QWidget *>().isEmpty());
        EXPECT_FALSE(tabs->widget(1)->findChildren<QWidget *>().isEmpty());
        win32::HWND second = frame.ActivePageWindow();
        ASSERT_NE(nullptr, second);
        // The control number is 1007 in both dialogs, so the build number, 6 instead of 23, is
        // what tells that this is the other library's page.
        EXPECT_EQ(std::u16string(u"Version 1.0 (Build 6)"), ItemText(second, 1007));
        EXPECT_EQ(std::u16string(u"About..."), frame.PageTitle(1));

        if (ok)
            frame.Ok();
        else
            frame.Cancel();
        EXPECT_FALSE(frame.IsOpen());
        EXPECT_EQ(1, object.Refs());
    }
    for (const auto &lib : libs)
        ASSERT_EQ(S_OK, RunRegistration([&] { return UnregisterServer(lib); }));
    // By now both frames and their pages are gone, so one call is enough to let both libraries go.
    CoFreeUnusedLibraries();
    for (const auto &lib : libs)
        EXPECT_FALSE(IsServerLoaded(lib));
}
#endif

// ---- input types the transform filters' loops cannot walk ----

struct TransformLibrary {
    std::string path;
    const char *clsid;
    GUID subtype;
    WORD bits;
    DWORD compression;
};

std::vector<TransformLibrary> TransformLibraries()
{
    std::vector<TransformLibrary> libs;
#ifdef ALPHA_LIBRARY
    libs.push_back({ALPHA_LIBRARY, "{1A2721AA-19C5-4716-AD4F-5798C71F8D4A}", dshow::MEDIASUBTYPE_RGB32, 32, 0});
#endif
#ifdef ROTATE_LIBRARY
    libs.push_back({ROTATE_LIBRARY, "{33AB46D7-240F-444B-86A3-435FA386894C}", dshow::MEDIASUBTYPE_RGB32, 32, 0});
#endif
#ifdef TEXTCONTRAST_LIBRARY
    // This library is listed once for each of two 16-bit subtypes, so the tests that loop over the
    // list register and drive it twice.
    libs.push_back({TEXTCONTRAST_LIBRARY, "{691B3F04-C25E-4082-B936-7ECB856C79F9}", dshow::MEDIASUBTYPE_YUY2, 16,
                    0x32595559});
    // The compression value repeats the first field of the subtype's identifier; the two have to
    // be changed together.
    libs.push_back({TEXTCONTRAST_LIBRARY, "{691B3F04-C25E-4082-B936-7ECB856C79F9}", MakeGuid("{43594448-0000-0010-8000-00AA00389B71}"), 16,
                    0x43594448});
#endif
    return libs;
}

TEST_F(TempRegistry, TransformFiltersRefuseInputTypesTheirLoopsCannotWalk)
{
    using namespace dshow;
    struct Hostile {
        const char *name;
        // Changes one aspect of an otherwise good type, so that a refusal can be traced to that
        // aspect.
        std::function<void(CMediaType &)> spoil; // applied to a type of 4 x 2
    };
    const Hostile hostile[] = {
        {"negative width", [](CMediaType &mt) { BitmapHeaderOf(mt)->biWidth = -4; }},
        {"height INT_MIN", [](CMediaType &mt) { BitmapHeaderOf(mt)->biHeight = INT32_MIN; }},
        // 64 x 536,870,916 at 32 bits or 64 x 67,108,864 at 16 bits: 2^37 or 2^33 bytes, whose
        // low 32 bits are 1,024 or 0; the samples hold 4,096 bytes.
        {"frame past 32 bits",
         [](CMediaType &mt) {
             BITMAPINFOHEADER *bih = BitmapHeaderOf(mt);
             bih->biWidth = 64;
             bih->biHeight = bih->biBitCount == 32 ? 536870916 : 67108864;
             // The declared sizes cover what is left of the frame size after a cut to 32 bits,
             // 1,024 or 0 bytes. A check that multiplied in 32 bits would therefore take the type
             // for a fitting one.
             bih->biSizeImage = 4096;
             mt.SetSampleSize(4096);
         }},
        {"fixed samples smaller than the frame", [](CMediaType &mt) { mt.SetSampleSize(mt.lSampleSize / 2); }},
        // No pixel at all, over rows enough to keep a frame's loops walking for minutes.
        {"width 0", [](CMediaType &mt) { BitmapHeaderOf(mt)->biWidth = 0; BitmapHeaderOf(mt)->biHeight = -1888550813; }},
        {"height 0", [](CMediaType &mt) { BitmapHeaderOf(mt)->biHeight = 0; }},
        {"bit count 0", [](CMediaType &mt) { BitmapHeaderOf(mt)->biBitCount = 0; }},
        // A format block one byte too short for its header: nothing says what the frame is.
        {"format block too short", [](CMediaType &mt) { mt.ReallocFormatBuffer(mt.FormatLength() - 1); }},
    };
    for (const TransformLibrary &lib : TransformLibraries()) {
        SCOPED_TRACE(lib.path);
        // There is no matching unregistration: TearDown deletes the registry file along with its
        // folder. For the library listed twice, this also registers it over its own entries.
        ASSERT_EQ(RegisterServer(lib.path), S_OK);
        for (const Hostile &h : hostile) {
            // Built afresh for each case, since spoil alters it in place and the changes would
            // otherwise add up.
            CMediaType type = MakeVideoType(lib.subtype, 4, 2, lib.bits, false, 0, lib.compression);
            h.spoil(type);
            ComPtr<IBaseFilter> filter;
            ASSERT_EQ(CoCreateInstance(Clsid(lib.clsid), nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                       filter.PutVoid()),
                      S_OK);
            // The chain borrows the filter through a plain pointer. The ComPtr is declared before
            // it and so outlives the chain, whose destructor still clears the graph.
            filter_tests::FilterChain chain(filter.Get(), type, u"Filter");
            ComPtr<IPin> input = FindPinByDirection(filter.Get(), PINDIR_INPUT);
            // The type is refused both when merely asked about and when a connection is tried,
            // because a source may connect without asking first.
            EXPECT_NE(input->QueryAccept(&type), S_OK) << h.name;
            EXPECT_TRUE(FAILED(chain.ConnectInput())) << h.name;
            IPin *peer = nullptr;
            // A refused connection must leave no trace: the pin reports itself unconnected and
            // names no peer.
            EXPECT_EQ(input->ConnectedTo(&peer), VFW_E_NOT_CONNECTED) << h.name;
        }
        // The same type unspoilt connects and streams.
        ComPtr<IBaseFilter> filter;
        ASSERT_EQ(CoCreateInstance(Clsid(lib.clsid), nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   filter.PutVoid()),
                  S_OK);
        // A sound type on a new filter. Without this part, a filter that refused whatever it was
        // offered would pass the cases above.
        filter_tests::FilterChain chain(filter.Get(), MakeVideoType(lib.subtype, 16, 2, lib.bits, false, 0, lib.compression),
                                        u"Filter");
        ASSERT_EQ(chain.Start(), S_OK);
        // 16 x 2 pixels take 128 bytes at 32 bits and 64 at 16 bits.
        const std::size_t frame = 16 * 2 * lib.bits / 8;
        EXPECT_EQ(chain.source->SendFrame(std::vector<BYTE>(frame, 0x80)), S_OK);
        EXPECT_EQ(chain.sink->SampleCount(), 1);
        // A sample whose data ends before its frame is refused, not transformed with what the
        // buffer held before.
        EXPECT_EQ(chain.source->SendFrame(std::vector<BYTE>(frame - 1, 0x80)), VFW_E_SAMPLE_REJECTED);
        EXPECT_EQ(chain.source->SendFrame({}), VFW_E_SAMPLE_REJECTED);
        // Still 1: neither the sample one byte short nor the empty one reached the sink.
        EXPECT_EQ(chain.sink->SampleCount(), 1);
        // Sixteen bytes more than the frame needs are accepted, so the length is a lower limit and
        // need not match exactly.
        EXPECT_EQ(chain.source->SendFrame(std::vector<BYTE>(frame + 16, 0x80)), S_OK);
        EXPECT_EQ(chain.sink->SampleCount(), 2);
    }
}

TEST_F(TempRegistry, BuffersOfAHugeFrameCostOnlyWhatIsWrittenOfThem)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator fills new blocks";
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
    // The feature test has an #if of its own because a compiler without __has_feature could not
    // parse the call, even behind a defined() in the same condition.
    GTEST_SKIP() << "the sanitizer's allocator fills new blocks";
#endif
#endif
    using namespace dshow;
    for (const TransformLibrary &lib : TransformLibraries()) {
        SCOPED_TRACE(lib.path);
        ASSERT_EQ(RegisterServer(lib.path), S_OK);
        ComPtr<IBaseFilter> filter;
        ASSERT_EQ(CoCreateInstance(Clsid(lib.clsid), nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   filter.PutVoid()),
                  S_OK);
        // 256 MiB a frame: the source's buffers and the filter's own, two and five of them.
        const LONG width = lib.bits == 32 ? 8192 : 16384;
        // 8192 x 8192 at 4 bytes and 16384 x 8192 at 2 bytes both make 268,435,456 bytes, so the
        // limit below suits either pixel size.
        filter_tests::FilterChain chain(filter.Get(),
                                        MakeVideoType(lib.subtype, width, 8192, lib.bits, false, 0, lib.compression),
                                        u"Filter");
        // Taken after the filter and the chain exist, so the difference covers connecting and
        // running, where the buffers are set up.
        const long long before = testsupport::ProcessMemoryNow().resident;
        ASSERT_EQ(chain.Start(), S_OK);
        // The limit of 64 MiB is a quarter of a single frame. Filling or clearing even one of the
        // seven buffers, 1,792 MiB together, would go past it; memory that is reserved but not
        // touched does not count as resident.
        EXPECT_LT(testsupport::ProcessMemoryNow().resident - before, 64LL << 20);
        // Stopped before it is cleared, and done inside the loop so that the next library is
        // measured without these buffers.
        chain.graph->Stop();
        chain.graph->Clear();
    }
}

TEST_F(TempRegistry, ABareFileNameRegistersTheLibraryOfTheCurrentFolder)
{
    const TransformLibrary lib = TransformLibraries().front();
    const fs::path path = fs::path(lib.path);
    // The current folder belongs to the whole process, so it is remembered here and put back
    // before anything is checked.
    const fs::path before = fs::current_path();
    fs::current_path(path.parent_path());
    // The three results are stored and compared after the folder has been restored. An ASSERT at
    // this point would leave the function early and run the remaining tests in the wrong folder.
    const HRESULT registered = RegisterServer(path.filename().string());
    ComPtr<IUnknown> filter;
    const HRESULT created =
        CoCreateInstance(Clsid(lib.clsid), nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, filter.PutVoid());
    // Lets go of the filter before its library is unregistered.
    filter.Reset();
    const HRESULT unregistered = UnregisterServer(path.filename().string());
    fs::current_path(before);
    EXPECT_EQ(registered, S_OK);
    EXPECT_EQ(created, S_OK);
    EXPECT_EQ(unregistered, S_OK);
    // The registry names the library by its full path.
    ASSERT_EQ(RegisterServer(path.filename().string()), CO_E_DLLNOTFOUND);
    ASSERT_EQ(RegisterServer(lib.path), S_OK);
    // The default value of InprocServer32 is the path a later creation loads from, so it must not
    // depend on the folder the process happens to be in.
    EXPECT_EQ(Registry::GetString(ClassKey(Clsid(lib.clsid)) + "\\InprocServer32", ""), lib.path);
}

} // namespace
