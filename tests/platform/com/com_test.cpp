// The component layer: GUIDs and their text, the non-delegating IUnknown, the memory stream,
// the registry store in a file of the test, and the host's activation errors.
#include "com/Guid.h"
#include "com/Registry.h"
#include "com/Server.h"
#include "com/Stream.h"
#include "com/TaskMem.h"
#include "com/Text.h"
#include "com/Unknown.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>

using namespace com;
namespace fs = std::filesystem;

namespace {

// Wide texts travel as UTF-16 here, so WCHAR has to have two bytes like char16_t. The platform's
// wchar_t cannot stand in for it where that type has four.
static_assert(sizeof(WCHAR) == 2);
// A GUID is compared and copied as one block of 16 bytes, 4 + 2 + 2 + 8, so padding between its
// members would break its layout.
static_assert(sizeof(HRESULT) == 4 && sizeof(DWORD) == 4 && sizeof(GUID) == 16);

// The variable is constexpr, so MakeGuid has to take the text apart during compilation. The tests
// below use it as the known value for the parser that runs on texts at run time.
constexpr GUID kSample = MakeGuid("{33AB46D7-240F-444B-86A3-435FA386894C}");

// The first three groups become whole numbers and the last two become Data4 byte by byte in the
// order of the text. That is why Data4 starts with 0x86 and ends with 0x4C, whatever the byte
// order of the machine.
TEST(Guid, ParsesBraceTextAndWritesItBack)
{
    EXPECT_EQ(kSample.Data1, 0x33AB46D7u);
    EXPECT_EQ(kSample.Data2, 0x240Fu);
    EXPECT_EQ(kSample.Data3, 0x444Bu);
    EXPECT_EQ(kSample.Data4[0], 0x86);
    EXPECT_EQ(kSample.Data4[7], 0x4C);
    EXPECT_EQ(GuidToString(kSample), "{33AB46D7-240F-444B-86A3-435FA386894C}");
    // Braces may be missing and digits may be lower case on the way in. On the way out the sample
    // has braces and upper-case digits.
    EXPECT_EQ(ParseGuid("33ab46d7-240f-444b-86a3-435fa386894c"), kSample);
    EXPECT_EQ(GuidToString(GUID_NULL), "{00000000-0000-0000-0000-000000000000}");
    // Each text breaks one rule: nothing at all, an opening brace without its partner, a last
    // group of 11 digits instead of 12, a letter that is no hex digit, a plus in place of a
    // hyphen, and round brackets.
    for (const char *bad : {"", "{33AB46D7-240F-444B-86A3-435FA386894C", "33AB46D7-240F-444B-86A3-435FA386894",
                            "{33AB46D7-240F-444B-86A3-435FA386894G}", "{33AB46D7+240F-444B-86A3-435FA386894C}",
                            "(33AB46D7-240F-444B-86A3-435FA386894C)"})
        EXPECT_FALSE(ParseGuid(bad)) << bad;
}

// An object that counts its own life; with an owner, its IUnknown goes to the owner.
class Counted final : public CUnknown {
public:
    // The flag belongs to the test and has to outlive the object, because the destructor still
    // writes through the pointer.
    Counted(IUnknown *outer, bool *alive) : CUnknown("Counted", outer), m_alive(alive) { *m_alive = true; }
    ~Counted() override { *m_alive = false; }

private:
    bool *m_alive;
};

// An owner with one interface that Counted does not have. A query for IClassFactory that succeeds
// through an owned Counted can therefore only have been answered here.
class Outer final : public CUnknown, public IClassFactory {
public:
    Outer() : CUnknown("Outer", nullptr) {}
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void **ppv) override
    {
        // The cast picks the IClassFactory part of the object before the pointer loses its type.
        // With two base classes that part need not start where the object does. A null ppv goes on
        // to the base class, which answers it.
        if (ppv && riid == IID_IClassFactory)
            return GetInterface(static_cast<IClassFactory *>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }
    // Left without a function because the tests only ask for the interface and count references on
    // it.
    HRESULT CreateInstance(IUnknown *, REFIID, void **) override { return E_NOTIMPL; }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

// A new object starts with no references, so the first AddRef gives 1. The query at IID_IUnknown
// makes it 2 and the second query 3, and the three releases bring it back to 2, 1 and 0, where the
// object deletes itself.
TEST(Unknown, OwnObjectCountsItsReferencesAndDeletesItself)
{
    bool alive = false;
    // The count covers the whole process, so the test compares with the value found at its start
    // instead of with zero.
    const long before = ActiveObjectCount();
    auto *obj = new Counted(nullptr, &alive);
    EXPECT_EQ(ActiveObjectCount(), before + 1);
    EXPECT_EQ(obj->NonDelegatingAddRef(), 1u);
    IUnknown *unk = obj->GetOwner();
    void *p = nullptr;
    EXPECT_EQ(unk->QueryInterface(IID_IUnknown, &p), S_OK);
    EXPECT_EQ(p, static_cast<void *>(obj->NonDelegatingUnknown()));
    // The object's own IUnknown is a real one: asked again it gives itself, and its
    // references are the object's.
    void *again = nullptr;
    EXPECT_EQ(static_cast<IUnknown *>(p)->QueryInterface(IID_IUnknown, &again), S_OK);
    EXPECT_EQ(again, p);
    EXPECT_EQ(static_cast<IUnknown *>(again)->Release(), 2u);
    // A refused query has to clear the pointer, which still holds the earlier result here, and
    // must not add a reference. The release after it would otherwise give 2 instead of 1.
    EXPECT_EQ(unk->QueryInterface(IID_IClassFactory, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(unk->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    EXPECT_EQ(unk->Release(), 1u);
    EXPECT_TRUE(alive);
    // The last reference is gone after this call, so obj, unk, p and again all dangle. From here
    // on only the flag and the global count may be read.
    EXPECT_EQ(unk->Release(), 0u);
    EXPECT_FALSE(alive);
    EXPECT_EQ(ActiveObjectCount(), before);
}

// With an owner, GetOwner leads to the outer object, while the non-delegating calls still reach
// the inner object's own count. The two counts have to stay apart, or one object would end the
// life of the other.
TEST(Unknown, OwnedObjectHandsItsIUnknownToTheOwner)
{
    auto *outer = new Outer();
    // This reference keeps the outer object alive. The query below raises its count to 2 and the
    // Release after it brings it back to 1, not to 0, which would delete it early.
    outer->NonDelegatingAddRef();
    bool alive = false;
    auto *inner = new Counted(outer->GetOwner(), &alive);
    inner->NonDelegatingAddRef();
    EXPECT_EQ(inner->GetOwner(), outer->GetOwner());
    void *p = nullptr;
    // Counted alone refuses this interface, as the test above shows, so S_OK proves that the
    // request reached the owner.
    EXPECT_EQ(inner->GetOwner()->QueryInterface(IID_IClassFactory, &p), S_OK);
    static_cast<IClassFactory *>(p)->Release();
    // The inner object's own count falls from 1 to 0 and deletes it while its owner still exists.
    // The outer object goes last because the inner one keeps a pointer to it.
    inner->NonDelegatingRelease();
    EXPECT_FALSE(alive);
    outer->NonDelegatingRelease();
}

// The position carries over from call to call: 6 after the write, 2 after the seek, 5 after
// reading "cde", 6 after the short read of "f", and 5 again after the seek from the end.
TEST(MemoryStream, ReadsWritesSeeksAndFailsOnRequest)
{
    MemoryStream *s = MemoryStream::Create();
    ULONG n = 0;
    EXPECT_EQ(s->Write("abcdef", 6, &n), S_OK);
    EXPECT_EQ(n, 6u);
    // A start value that no seek here gives, so that a Seek which left the position unset would
    // show.
    ULONGLONG pos = 99;
    EXPECT_EQ(s->Seek(2, STREAM_SEEK_SET, &pos), S_OK);
    EXPECT_EQ(pos, 2u);
    char buf[8] = {};
    EXPECT_EQ(s->Read(buf, 3, &n), S_OK);
    EXPECT_EQ(std::string(buf, n), "cde");
    // Past the end: what there was, and S_FALSE.
    EXPECT_EQ(s->Read(buf, 8, &n), S_FALSE);
    EXPECT_EQ(std::string(buf, n), "f");
    EXPECT_EQ(s->Seek(-1, STREAM_SEEK_END, &pos), S_OK);
    EXPECT_EQ(pos, 5u);
    // From position 5 this would lead to -5. A position before the start is refused instead of
    // being cut to zero.
    EXPECT_EQ(s->Seek(-10, STREAM_SEEK_CUR, &pos), STG_E_INVALIDFUNCTION);

    void *p = nullptr;
    // Each successful query adds a reference that the test has to give back, and the pointer is
    // cast to the very interface that was asked for, since a void pointer carries no adjustment.
    EXPECT_EQ(s->QueryInterface(IID_IStream, &p), S_OK);
    static_cast<IStream *>(p)->Release();
    EXPECT_EQ(s->QueryInterface(IID_ISequentialStream, &p), S_OK);
    static_cast<ISequentialStream *>(p)->Release();

    // Create hands the stream over with one reference, and this call gives it back.
    s->Release();

    // The switches count the bytes that went through since the stream was made.
    MemoryStream *f = MemoryStream::Create({1, 2, 3, 4, 5, 6, 7, 8});
    // Four bytes may be read, so the first read passes and the fifth byte fails although the
    // stream still holds four more. Writes have a limit of their own: one byte still goes through
    // after the reads have failed.
    f->FailReadsAfter(4);
    EXPECT_EQ(f->Read(buf, 4, &n), S_OK);
    EXPECT_EQ(f->Read(buf, 1, &n), STG_E_READFAULT);
    f->FailWritesAfter(1);
    EXPECT_EQ(f->Write("x", 1, &n), S_OK);
    EXPECT_EQ(f->Write("y", 1, &n), STG_E_WRITEFAULT);
    f->Release();
}

TEST(TaskMemory, BlocksAndTexts)
{
    void *p = CoTaskMemAlloc(100);
    ASSERT_NE(p, nullptr);
    // The block may move when it grows, so the old pointer is replaced at once and must not be
    // used again.
    p = CoTaskMemRealloc(p, 1000);
    ASSERT_NE(p, nullptr);
    CoTaskMemFree(p);
    // Freeing a null pointer is allowed and does nothing, so callers need no check of their own.
    CoTaskMemFree(nullptr);
    // The copy is a task memory block of its own with its terminator, and whoever receives it has
    // to free it.
    char16_t *t = CoTaskMemDup(u"Vidmara");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::u16string(t), u"Vidmara");
    CoTaskMemFree(t);
    // The literal is split before the last letter because "e" is a hex digit and would otherwise
    // be read as part of the escape \x9F.
    EXPECT_EQ(ToUtf8(u"Gr\u00fc\u00dfe"), "Gr\xC3\xBC\xC3\x9F" "e");
    EXPECT_EQ(FromUtf8("Gr\xC3\xBC\xC3\x9F" "e"), u"Gr\u00fc\u00dfe");
}

// ---- registry ----

class RegistryStore : public testing::Test {
protected:
    void SetUp() override
    {
        // The process number in the name keeps test programs that run at the same time out of each
        // other's stores.
        m_dir = fs::temp_directory_path() / ("com_test_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        // The folder "sub" is not created here, so the first write has to make the missing parent
        // folder itself.
        m_file = m_dir / "sub" / "registry.txt";
        ::setenv("STATION_REGISTRY", m_file.c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("STATION_REGISTRY");
        // With an error code remove_all does not throw, so a folder that cannot be removed does
        // not fail the test while it ends.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    fs::path m_dir;
    fs::path m_file;
};

// An empty value name means the default value of a key. Keys are made with all their parents, and
// a value is read only through the call for its own type.
TEST_F(RegistryStore, KeysValuesAndSubtrees)
{
    EXPECT_EQ(Registry::StorePath(), m_file.string());
    EXPECT_FALSE(Registry::KeyExists("CLSID"));
    ASSERT_EQ(Registry::SetString("CLSID\\{A}\\InprocServer32", "", "/lib/a.dll"), S_OK);
    ASSERT_EQ(Registry::SetString("CLSID\\{A}\\InprocServer32", "ThreadingModel", "Both"), S_OK);
    ASSERT_EQ(Registry::SetDword("CLSID\\{B}", "Merit", 0x200000), S_OK);
    ASSERT_EQ(Registry::CreateKey("CLSID\\{C}"), S_OK);
    EXPECT_TRUE(fs::exists(m_file));

    // Names compare without regard to case; parents exist.
    EXPECT_EQ(Registry::GetString("clsid\\{a}\\inprocserver32", ""), "/lib/a.dll");
    EXPECT_EQ(Registry::GetString("CLSID\\{A}\\InprocServer32", "threadingmodel"), "Both");
    EXPECT_EQ(Registry::GetDword("CLSID\\{B}", "Merit"), 0x200000u);
    // Merit was stored as a number, so reading it as text gives no value instead of a converted
    // one. The next line checks the opposite direction.
    EXPECT_FALSE(Registry::GetString("CLSID\\{B}", "Merit"));
    EXPECT_FALSE(Registry::GetDword("CLSID\\{A}\\InprocServer32", ""));
    EXPECT_TRUE(Registry::KeyExists("CLSID\\{A}"));
    // Only the direct children are listed, and {C} is among them although it was created without a
    // value.
    EXPECT_EQ(Registry::SubKeys("CLSID"), (std::vector<std::string>{"{A}", "{B}", "{C}"}));
    EXPECT_EQ(Registry::ValueNames("CLSID\\{A}\\InprocServer32"), (std::vector<std::string>{"", "ThreadingModel"}));

    // Deleting a key takes everything below it but leaves its neighbours. Deleting it a second
    // time is no error, only S_FALSE for nothing done.
    EXPECT_EQ(Registry::DeleteKey("CLSID\\{A}"), S_OK);
    EXPECT_FALSE(Registry::KeyExists("CLSID\\{A}\\InprocServer32"));
    EXPECT_TRUE(Registry::KeyExists("CLSID\\{B}"));
    EXPECT_EQ(Registry::DeleteKey("CLSID\\{A}"), S_FALSE);
}

TEST_F(RegistryStore, TextsSurviveTheFile)
{
    // Quotes, backslashes and line breaks have a meaning in the store's own format, so they have
    // to be escaped on writing and restored on reading. The value name below holds quotes for the
    // same reason.
    const std::string awkward = "quote \" backslash \\ line\nbreak\r and \xC3\xBC";
    ASSERT_EQ(Registry::SetString("Texts", "awkward \"name\"", awkward), S_OK);
    ASSERT_EQ(Registry::SetString("Texts", "empty", ""), S_OK);
    EXPECT_EQ(Registry::GetString("Texts", "awkward \"name\""), awkward);
    // A stored empty text is a value: the result holds "" and differs from the empty result for a
    // missing name.
    EXPECT_EQ(Registry::GetString("Texts", "empty"), "");
}

// A write has to read the store first, so it fails on a file it cannot understand instead of
// replacing it with one that holds only the new value.
TEST_F(RegistryStore, BrokenFileIsNeitherReadNorOverwritten)
{
    fs::create_directories(m_file.parent_path());
    {
        // The inner block closes the stream, which puts the bytes into the file before its size is
        // taken.
        std::ofstream f(m_file);
        f << "this is not a registry file\n[unterminated \"\n";
    }
    const auto size = fs::file_size(m_file);
    EXPECT_EQ(Registry::SetString("CLSID\\{A}", "", "x"), REGDB_E_WRITEREGDB);
    EXPECT_FALSE(Registry::LastError().empty());
    EXPECT_FALSE(Registry::GetString("CLSID\\{A}", ""));
    EXPECT_EQ(fs::file_size(m_file), size);
}

TEST_F(RegistryStore, DefaultsToAFileOfTheUser)
{
    ::unsetenv("STATION_REGISTRY");
    ::setenv("XDG_CONFIG_HOME", m_dir.c_str(), 1);
    // Without a path of its own the store lies below the user's configuration folder. That folder
    // is set to the test's own here, so the real one is not touched.
    EXPECT_EQ(Registry::StorePath(), (m_dir / "station" / "registry.txt").string());
    ::unsetenv("XDG_CONFIG_HOME");
}

// The whole content of a file, empty when there is none.
std::string ContentOf(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    // Inserting an empty buffer sets the fail state of the string stream, but str() still gives
    // the empty text that callers expect.
    all << in.rdbuf();
    return all.str();
}

// Links lie under the names of the store's temporary file and lock file. The write has to succeed
// and still leave the targets of both links as they were.
TEST_F(RegistryStore, LinksPlantedBesideTheStoreAreNeverFollowed)
{
    fs::create_directories(m_file.parent_path());
    const fs::path victim = m_dir / "victim.txt", untouched = m_dir / "untouched.txt";
    {
        std::ofstream(victim) << "the victim's own text\n";
    }
    fs::create_symlink(victim, m_file.string() + ".tmp");
    // The target does not exist. Creating a file through this link would make it appear, so its
    // absence afterwards shows that the link was not used.
    fs::create_symlink(untouched, m_file.string() + ".lock");
    ASSERT_EQ(Registry::SetString("CLSID\\{A}\\InprocServer32", "", "/lib/a.dll"), S_OK);
    EXPECT_EQ(ContentOf(victim), "the victim's own text\n");
    EXPECT_FALSE(fs::exists(untouched));
    EXPECT_EQ(Registry::GetString("CLSID\\{A}\\InprocServer32", ""), "/lib/a.dll");
    // symlink_status looks at the name itself, while a plain status would follow a link and
    // describe its target.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(m_file)));
    EXPECT_EQ(fs::status(m_file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

// Owner and write permissions of both the folder and the file decide whether the store is used.
// Each case spoils one of them, expects reads and writes to be refused with the reason, then mends
// it and expects the same content to count.
TEST_F(RegistryStore, AStoreThatAnotherUserCouldChangeIsNeitherReadNorWritten)
{
    constexpr CLSID planted = MakeGuid("{0F0E0D0C-0B0A-0908-0706-050403020100}");
    const std::string plantedText = "[" + ClassKey(planted) + "\\InprocServer32]\n@=\"" + (m_dir / "planted.dll").string() +
                                    "\"\n\n";
    const fs::path folder = m_file.parent_path();
    struct Case {
        const char *name;
        std::function<bool()> spoil;   // false: cannot be made by this user
        std::function<void()> mend;
        const char *why;
    };
    // Only root can give files away, so for other users this returns false and the loop skips the
    // case.
    const auto chown = [](const fs::path &p, uid_t uid) { return ::geteuid() == 0 && ::chown(p.c_str(), uid, uid) == 0; };
    const auto chmod = [](const fs::path &p, mode_t mode) { return ::chmod(p.c_str(), mode) == 0; };
    const Case cases[] = {
        {"folder of another user", [&] { return chown(folder, 4242); }, [&] { chown(folder, 0); },
         "belongs to another user"},
        {"folder everybody can write", [&] { return chmod(folder, 01777); }, [&] { chmod(folder, 0755); },
         "can be written by other users"},
        {"folder its group can write", [&] { return chmod(folder, 0775); }, [&] { chmod(folder, 0755); },
         "can be written by other users"},
        {"store of another user", [&] { return chown(m_file, 4242); }, [&] { chown(m_file, 0); },
         "belongs to another user"},
        {"store everybody can write", [&] { return chmod(m_file, 0666); }, [&] { chmod(m_file, 0600); },
         "can be written by other users"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a new folder and file, so the owner or mode left by one case
        // cannot decide the next.
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms(0755));
        {
            std::ofstream(m_file) << plantedText;
        }
        // The mode is set explicitly because the umask of the process decides what a newly created
        // file gets.
        fs::permissions(m_file, fs::perms(0600));
        if (!c.spoil())
            continue;
        void *p = nullptr;
        // Nothing of it is loaded: the class is not even looked for.
        EXPECT_EQ(CoCreateInstance(planted, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), REGDB_E_CLASSNOTREG);
        EXPECT_FALSE(Registry::KeyExists(ClassKey(planted)));
        EXPECT_NE(Registry::LastError().find(c.why), std::string::npos) << Registry::LastError();
        EXPECT_EQ(Registry::SetString("CLSID\\{A}", "", "x"), REGDB_E_WRITEREGDB);
        EXPECT_NE(Registry::LastError().find(c.why), std::string::npos) << Registry::LastError();
        EXPECT_EQ(ContentOf(m_file), plantedText);
        // The same store, once only its user can change it, is used.
        c.mend();
        // The library named in the store does not exist. CO_E_DLLNOTFOUND therefore means that the
        // entry was read this time, while REGDB_E_CLASSNOTREG above means that it was not.
        EXPECT_EQ(CoCreateInstance(planted, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), CO_E_DLLNOTFOUND);
    }
}

TEST_F(RegistryStore, WithoutAHomeTheStoreIsInATemporaryFolderOfTheUsersOwn)
{
    const char *home = std::getenv("HOME");
    // The text is copied because the pointer from getenv may no longer be valid once the variable
    // is removed.
    const std::string oldHome = home ? home : "";
    ::unsetenv("STATION_REGISTRY");
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("HOME");
    // This is the usual mode of a shared temporary folder: everybody may write in it, so the store
    // needs a folder of its own below it.
    fs::permissions(m_dir, fs::perms(01777));
    ::setenv("TMPDIR", m_dir.c_str(), 1);
    // The user number in the name gives each user a separate folder. The checks below want it at
    // mode 0700 and the store in it at 0600.
    const fs::path own = m_dir / ("station-" + std::to_string(::geteuid()));
    EXPECT_EQ(Registry::StorePath(), (own / "registry.txt").string());
    EXPECT_EQ(Registry::SetString("CLSID\\{A}", "", "x"), S_OK);
    struct stat st {};
    ASSERT_EQ(::stat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((own / "registry.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ::unsetenv("TMPDIR");
    if (home)
        ::setenv("HOME", oldHome.c_str(), 1);
}

// Activation fails at three stages with three different codes: no entry for the class, an entry
// whose library is missing, and a library that loads but lacks the entry points of a server.
TEST_F(RegistryStore, ActivationErrors)
{
    constexpr CLSID unknown = MakeGuid("{11111111-2222-3333-4444-555555555555}");
    void *p = nullptr;
    EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreateInstance(unknown, nullptr, 0x4, IID_IUnknown, &p), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, nullptr), E_POINTER);

    const std::string key = ClassKey(unknown);
    EXPECT_EQ(key, "CLSID\\{11111111-2222-3333-4444-555555555555}");
    Registry::SetString(key + "\\InprocServer32", "", (m_dir / "missing.dll").string());
    EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), CO_E_DLLNOTFOUND);
    // A shared object without the server routines.
    Registry::SetString(key + "\\InprocServer32", "", "libm.so.6");
    // The math library exists and can be loaded, so the error comes from its missing routines. It
    // must not stay listed as a loaded server afterwards.
    EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), CO_E_ERRORINDLL);
    EXPECT_EQ(p, nullptr);
    EXPECT_FALSE(IsServerLoaded("libm.so.6"));
}

} // namespace
