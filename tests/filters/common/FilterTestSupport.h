#pragma once
// What the filter library tests share: the application object, a registry file of the test
// program in a temporary folder of its own, a chain of the fake source, the filter under test
// and the fake sink, and frames of 32-bit pixels.
#include "com/ComPtr.h"
#include "dshow/TestHost.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace filter_tests {

// The program's one QApplication, made on first need.
inline void EnsureApp()
{
    static int argc = 1;
    static char *argv[] = {program_invocation_short_name, nullptr};
    if (!qApp)
        new QApplication(argc, argv);
}

// A folder named after the test program, made before each suite and removed after it; the
// registry file the libraries are registered into lies in it.
class TemporaryRegistry : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::filesystem::temp_directory_path() /
                (std::string(program_invocation_short_name) + "_" + std::to_string(::getpid()));
        std::filesystem::create_directories(s_dir);
        ::setenv("STATION_REGISTRY", (s_dir / "registry.txt").c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        std::error_code ec;
        std::filesystem::remove_all(s_dir, ec);
    }

    static inline std::filesystem::path s_dir;
};

// Source -> filter -> sink in a test graph. The filter is the caller's.
struct FilterChain {
    FilterChain(dshow::IBaseFilter *filter, const dshow::CMediaType &offered, com::LPCWSTR name)
        : graph(com::ComPtr<dshow::TestGraph>::Attach(dshow::TestGraph::Create())),
          source(com::ComPtr<dshow::FakeSource>::Attach(dshow::FakeSource::Create(offered))),
          sink(com::ComPtr<dshow::FakeSink>::Attach(dshow::FakeSink::Create())), filter(filter)
    {
        graph->AddFilter(source.Get(), u"Source");
        graph->AddFilter(filter, name);
        graph->AddFilter(sink.Get(), u"Sink");
    }
    FilterChain(const FilterChain &) = delete;
    FilterChain &operator=(const FilterChain &) = delete;
    ~FilterChain() { graph->Clear(); }

    com::HRESULT ConnectInput()
    {
        return graph->ConnectDirect(dshow::FindPinByDirection(source.Get(), dshow::PINDIR_OUTPUT).Get(),
                                    dshow::FindPinByDirection(filter, dshow::PINDIR_INPUT).Get(), nullptr);
    }
    // With a type, the output connects with that one only.
    com::HRESULT ConnectOutput(const dshow::AM_MEDIA_TYPE *outputType = nullptr)
    {
        return graph->ConnectDirect(dshow::FindPinByDirection(filter, dshow::PINDIR_OUTPUT).Get(),
                                    dshow::FindPinByDirection(sink.Get(), dshow::PINDIR_INPUT).Get(), outputType);
    }
    com::HRESULT Connect(const dshow::AM_MEDIA_TYPE *outputType = nullptr)
    {
        com::HRESULT hr = ConnectInput();
        return com::FAILED(hr) ? hr : ConnectOutput(outputType);
    }
    // Connects and runs.
    com::HRESULT Start()
    {
        com::HRESULT hr = Connect();
        return com::FAILED(hr) ? hr : graph->Run();
    }
    dshow::CMediaType OutputType() const
    {
        dshow::AM_MEDIA_TYPE mt{};
        dshow::FindPinByDirection(filter, dshow::PINDIR_OUTPUT)->ConnectionMediaType(&mt);
        dshow::CMediaType r(mt);
        dshow::FreeMediaType(mt);
        return r;
    }
    // One of the filter's interfaces, or null.
    template <class I> com::ComPtr<I> Query(com::REFIID iid) const
    {
        com::ComPtr<I> p;
        filter->QueryInterface(iid, p.PutVoid());
        return p;
    }

    com::ComPtr<dshow::TestGraph> graph;
    com::ComPtr<dshow::FakeSource> source;
    com::ComPtr<dshow::FakeSink> sink;
    dshow::IBaseFilter *filter;
};

// A sink's accept rule that takes one subtype only.
inline std::function<com::HRESULT(const dshow::CMediaType &)> AcceptOnly(const com::GUID &subtype)
{
    return [subtype](const dshow::CMediaType &mt) {
        return mt.subtype == subtype ? com::S_OK : dshow::VFW_E_TYPE_NOT_ACCEPTED;
    };
}

inline dshow::CMediaType Rgb32(com::LONG width, com::LONG height, dshow::REFERENCE_TIME avgTimePerFrame = 0)
{
    return dshow::MakeVideoType(dshow::MEDIASUBTYPE_RGB32, width, height, 32, false, avgTimePerFrame);
}

// A frame's bytes from its pixels, and back.
inline std::vector<com::BYTE> Pixels(const std::vector<std::uint32_t> &pixels)
{
    std::vector<com::BYTE> bytes(pixels.size() * 4);
    std::memcpy(bytes.data(), pixels.data(), bytes.size());
    return bytes;
}

inline std::vector<std::uint32_t> PixelsOf(const std::vector<com::BYTE> &bytes)
{
    std::vector<std::uint32_t> pixels(bytes.size() / 4);
    std::memcpy(pixels.data(), bytes.data(), pixels.size() * 4);
    return pixels;
}

// Leaves freed heap blocks of that size full of a non-zero byte, so that a block of that
// size taken next and never cleared shows it.
inline void LeaveFreedBlocksFilled(std::size_t bytes, int count = 32)
{
    std::vector<void *> blocks;
    for (int i = 0; i < count; ++i) {
        void *p = std::malloc(bytes);
        if (!p)
            break;
        std::memset(p, 0xA5, bytes);
        blocks.push_back(p);
    }
    for (void *p : blocks)
        std::free(p);
}

} // namespace filter_tests
