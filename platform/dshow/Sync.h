#pragma once
// Re-entrant locks: the same thread may take a lock it already holds.
#include <mutex>

namespace dshow {

class CCritSec {
public:
    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }
    std::recursive_mutex &Mutex() { return m_mutex; }

private:
    std::recursive_mutex m_mutex;
};

class CAutoLock {
public:
    explicit CAutoLock(CCritSec *cs) : m_cs(cs) { m_cs->Lock(); }
    ~CAutoLock() { m_cs->Unlock(); }
    CAutoLock(const CAutoLock &) = delete;
    CAutoLock &operator=(const CAutoLock &) = delete;

private:
    CCritSec *m_cs;
};

} // namespace dshow
