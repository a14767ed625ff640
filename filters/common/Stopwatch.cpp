/*
 * Measures time as the distance between a start count and the last count read from the performance
 * counter. Reset takes a baseline of counter and tick count together; Update compares how far both
 * have moved since the last reading and shifts the start count where they disagree. The averaging
 * class adds one such interval to its total at each Stop.
 */
#include "Stopwatch.h"

#include "win32/System.h"

using namespace win32;

namespace {

DWORD_PTR LowestProcessor()
{
    DWORD_PTR process = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0)
        return 1;
    // Keeps the lowest set bit: for binary 1100 the negated value ends in 0100, and the AND leaves
    // 0100.
    return process & (~process + 1);
}

// Reads the counter with the thread pinned to the stopwatch's processor.
class Pinned {
public:
    explicit Pinned(DWORD_PTR mask) : m_previous(SetThreadAffinityMask(GetCurrentThread(), mask)) {}
    ~Pinned()
    {
        // Zero means the pinning failed, so there is no earlier mask to restore.
        if (m_previous)
            SetThreadAffinityMask(GetCurrentThread(), m_previous);
    }

private:
    DWORD_PTR m_previous;
};

} // namespace

void CStopwatch::Reset()
{
    m_dwProcessorMask = LowestProcessor();
    LARGE_INTEGER frequency{}, count{};
    {
        Pinned pin(m_dwProcessorMask);
        if (!QueryPerformanceFrequency(&frequency))
            frequency.QuadPart = 0;
        if (!QueryPerformanceCounter(&count))
            count.QuadPart = 0;
        m_dwLastTickCount = GetTickCount();
    }
    m_llFrequency = frequency.QuadPart;
    m_llStartCount = count.QuadPart < 0 ? 0 : count.QuadPart;
    m_llLastCount = m_llStartCount;
}

void CStopwatch::Update()
{
    LARGE_INTEGER count{};
    {
        Pinned pin(m_dwProcessorMask);
        if (!QueryPerformanceCounter(&count))
            count.QuadPart = 0;
    }
    DWORD tick = GetTickCount();
    // The unsigned difference survives the wrap of the tick count: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    LONGLONG tickDiff = LONGLONG(DWORD(tick - m_dwLastTickCount));
    m_dwLastTickCount = tick;
    LONGLONG now = count.QuadPart < 0 ? 0 : count.QuadPart;
    // Without a counter frequency there is nothing to correct (and nothing to divide by).
    if (m_llFrequency != 0) {
        LONGLONG counterMs = (now - m_llLastCount) * 1000 / m_llFrequency;
        LONGLONG drift = counterMs - tickDiff;
        // With 1000 counts a second, a counter advance of 5000 against 1000 ticks is a drift of
        // 4000: the start moves on by 4000 counts and the elapsed time grows by one second.
        if (drift > 100 || drift < -100)
            m_llStartCount += drift * m_llFrequency / 1000;
    }
    m_llLastCount = now;
}

void CStopwatch::Start()
{
    m_bRunning = TRUE;
    Reset();
}

void CStopwatch::Stop()
{
    m_bRunning = FALSE;
    Update();
}

LONGLONG CStopwatch::ElapsedNs() const
{
    if (m_llFrequency == 0)
        return 0;
    // The product is formed in double because in 64-bit integers it would overflow after about 922
    // seconds at 10 MHz.
    return static_cast<LONGLONG>(double(m_llLastCount - m_llStartCount) * 1e9 / double(m_llFrequency));
}

LONGLONG CStopwatch::GetElapsedNs()
{
    if (m_bRunning)
        Update();
    return ElapsedNs();
}

void CAverageStopwatch::Start() { CStopwatch::Start(); }

void CAverageStopwatch::Stop()
{
    m_bRunning = FALSE;
    Update();
    if (m_llFrequency != 0)
        m_llTotalNs += ElapsedNs();
    ++m_ulIntervals;
}

LONGLONG CAverageStopwatch::GetAverageNs() const
{
    return m_ulIntervals == 0 ? 0 : m_llTotalNs / LONGLONG(m_ulIntervals);
}
