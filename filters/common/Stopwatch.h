#pragma once
// Stopwatch on the high-resolution counter, read on one processor and kept in step with
// the tick count so that a jump or stall of the counter does not enter the measured time.
#include "win32/Types.h"

class CStopwatch {
public:
    CStopwatch() = default;
    void Reset();
    void Update();
    void Start();
    void Stop();
    win32::LONGLONG GetElapsedNs();

protected:
    win32::LONGLONG ElapsedNs() const;

    win32::BOOL m_bRunning = FALSE;
    win32::DWORD_PTR m_dwProcessorMask = 1;
    win32::DWORD m_dwLastTickCount = 0;
    win32::LONGLONG m_llStartCount = 0;
    win32::LONGLONG m_llLastCount = 0;
    win32::LONGLONG m_llFrequency = 0;
};

// Adds up the measured intervals.
class CAverageStopwatch : public CStopwatch {
public:
    void Start();
    void Stop();
    win32::LONGLONG GetAverageNs() const;

protected:
    win32::LONGLONG m_llTotalNs = 0;
    win32::ULONG m_ulIntervals = 0;
};
