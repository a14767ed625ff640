// The filters' settings block: the version check, reads that must be whole, and writes that
// a stream takes only in part or refuses.
#include "SettingsBlock.h"

#include "com/ComPtr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace com;
using namespace dshow;

namespace {

// A stream that takes at most `room` bytes in all, then writes short with S_OK.
class RoomStream final : public IStream {
public:
    // The room counts over the stream's whole life, not per call; SIZE_MAX stands for a stream
    // that never writes short.
    explicit RoomStream(std::size_t room) : m_room(room) {}

    HRESULT QueryInterface(REFIID, void **ppv) override
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The count never changes and Release frees nothing, so a RoomStream can live on the test's
    // stack.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Read(void *, ULONG, ULONG *pcbRead) override
    {
        *pcbRead = 0;
        return S_FALSE;
    }
    HRESULT Write(const void *pv, ULONG cb, ULONG *pcbWritten) override
    {
        // The difference cannot wrap, since no write stores more than what is left. With room 6, a
        // first DWORD takes 4 bytes and a second gets n = 2, still with S_OK, so a caller learns
        // of the short write only from *pcbWritten.
        const ULONG n = ULONG(std::min<std::size_t>(cb, m_room - bytes.size()));
        const auto *p = static_cast<const BYTE *>(pv);
        bytes.insert(bytes.end(), p, p + n);
        *pcbWritten = n;
        // Short writes count too, so a test can tell whether the caller went on after one.
        ++writes;
        return S_OK;
    }
    HRESULT Seek(LONGLONG, DWORD, ULONGLONG *) override { return E_NOTIMPL; }
    HRESULT SetSize(ULONGLONG) override { return E_NOTIMPL; }
    HRESULT CopyTo(IStream *, ULONGLONG, ULONGLONG *, ULONGLONG *) override { return E_NOTIMPL; }
    HRESULT Commit(DWORD) override { return E_NOTIMPL; }
    HRESULT Revert() override { return E_NOTIMPL; }
    HRESULT LockRegion(ULONGLONG, ULONGLONG, DWORD) override { return E_NOTIMPL; }
    HRESULT UnlockRegion(ULONGLONG, ULONGLONG, DWORD) override { return E_NOTIMPL; }
    HRESULT Stat(STATSTG *, DWORD) override { return E_NOTIMPL; }
    HRESULT Clone(IStream **) override { return E_NOTIMPL; }

    std::vector<BYTE> bytes;
    int writes = 0;

private:
    std::size_t m_room;
};

struct ReadCase {
    const char *name;
    std::vector<BYTE> block;
    std::size_t failAfter; // reads fail once this many bytes went through
    HRESULT hr;
};

TEST(SettingsBlock, ReadBlockNeedsTheVersionAndTheWholeBlock)
{
    // Each block is a little-endian version followed by the values 7 and 9. Failing after 0 bytes
    // hits the version; failing after 4 lets the version through and hits the values.
    const ReadCase cases[] = {
        {"whole", {1, 0, 0, 0, 7, 0, 0, 0, 9, 0, 0, 0}, SIZE_MAX, S_OK},
        {"other version", {2, 0, 0, 0, 7, 0, 0, 0, 9, 0, 0, 0}, SIZE_MAX, VFW_E_INVALID_FILE_FORMAT},
        {"version cut short", {1, 0}, SIZE_MAX, VFW_E_INVALID_FILE_FORMAT},
        {"values cut short", {1, 0, 0, 0, 7, 0, 0, 0, 9}, SIZE_MAX, VFW_E_INVALID_FILE_FORMAT},
        {"failing read of the version", {1, 0, 0, 0, 7, 0, 0, 0, 9, 0, 0, 0}, 0, STG_E_READFAULT},
        {"failing read of the values", {1, 0, 0, 0, 7, 0, 0, 0, 9, 0, 0, 0}, 4, STG_E_READFAULT},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto stream = ComPtr<MemoryStream>::Attach(MemoryStream::Create(c.block));
        stream->FailReadsAfter(c.failAfter);
        // The fill differs from 7 and 9, so a value that was never read can be told from one that
        // was.
        DWORD values[2] = {0xAAAA, 0xBBBB};
        EXPECT_EQ(settings_block::ReadBlock(stream.Get(), 1, values, sizeof values), c.hr);
        // Only the two-byte block is under 8 bytes. The nine-byte one ends inside the second
        // value, so its first value may already be stored and is not checked.
        if (c.hr == S_OK) {
            EXPECT_EQ(values[0], 7u);
            EXPECT_EQ(values[1], 9u);
        } else if (c.failAfter == SIZE_MAX && c.block.size() < 8) {
            // Nothing was there to read into the values.
            EXPECT_EQ(values[0], 0xAAAAu);
        }
    }
}

TEST(SettingsBlock, WritesEachDwordAndReportsAShortOrFailingWrite)
{
    RoomStream whole(SIZE_MAX);
    // 0x01020304 must arrive low byte first, as 4, 3, 2, 1, and two writes mean one for each
    // DWORD.
    EXPECT_EQ(settings_block::WriteDwords(&whole, {1, 0x01020304}), S_OK);
    EXPECT_EQ(whole.writes, 2);
    EXPECT_EQ(whole.bytes, (std::vector<BYTE>{1, 0, 0, 0, 4, 3, 2, 1}));

    // The medium fills inside the second value: the write stops there.
    RoomStream room(6);
    EXPECT_EQ(settings_block::WriteDwords(&room, {1, 2, 3}), STG_E_MEDIUMFULL);
    // The first value takes 4 bytes and the second the last 2; a third write would mean that the
    // short one went unnoticed.
    EXPECT_EQ(room.writes, 2);
    EXPECT_EQ(room.bytes.size(), 6u);
    RoomStream block(10);
    const BYTE values[12] = {};
    // One write of 12 bytes into room for 10 must give the same error as a short DWORD.
    EXPECT_EQ(settings_block::WriteExactly(&block, values, sizeof values), STG_E_MEDIUMFULL);

    auto failing = ComPtr<MemoryStream>::Attach(MemoryStream::Create());
    failing->FailWritesAfter(4);
    // The limit falls between the two values: the first stays in the stream, and the result is the
    // write fault, not a full medium.
    EXPECT_EQ(settings_block::WriteDwords(failing.Get(), {1, 2}), STG_E_WRITEFAULT);
    EXPECT_EQ(failing->Bytes().size(), 4u);
}

TEST(SettingsBlock, ClassIdAndSizeNeedAPlaceToGo)
{
    constexpr CLSID clsid = MakeGuid("{1B7E6C2A-93D4-4F15-A8E0-5C3B2D9F4E61}");
    CLSID got{};
    EXPECT_EQ(settings_block::GetClassID(&got, clsid), S_OK);
    EXPECT_TRUE(got == clsid);
    // A missing destination gives an error rather than a write through null.
    EXPECT_EQ(settings_block::GetClassID(nullptr, clsid), E_POINTER);
    ULONGLONG size = 0;
    EXPECT_EQ(settings_block::GetSizeMax(&size, 20), S_OK);
    EXPECT_EQ(size, 20u);
    EXPECT_EQ(settings_block::GetSizeMax(nullptr, 20), E_POINTER);
}

} // namespace
