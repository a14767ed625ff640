#include "com/Unknown.h"

namespace com {

std::atomic<long> &ActiveObjectCount()
{
    static std::atomic<long> count{0};
    return count;
}

std::atomic<long> &ServerLockCount()
{
    static std::atomic<long> count{0};
    return count;
}


CUnknown::CUnknown(const char *pName, IUnknown *pUnkOuter)
    : m_pName(pName),
      // Without an owner the object's own non-delegating methods serve IUnknown (same slot order).
      m_pUnknown(pUnkOuter ? pUnkOuter : reinterpret_cast<IUnknown *>(static_cast<INonDelegatingUnknown *>(this)))
{
    ++ActiveObjectCount();
}

CUnknown::~CUnknown()
{
    --ActiveObjectCount();
}

HRESULT CUnknown::NonDelegatingQueryInterface(REFIID riid, void **ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown)
        return GetInterface(static_cast<INonDelegatingUnknown *>(this), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CUnknown::NonDelegatingAddRef()
{
    return ULONG(++m_cRef);
}

ULONG CUnknown::NonDelegatingRelease()
{
    long r = --m_cRef;
    if (r == 0) {
        // Guard against re-entry while the destructor releases what it holds.
        m_cRef = 1;
        delete this;
        return 0;
    }
    return ULONG(r > 0 ? r : 0);
}

HRESULT GetInterface(IUnknown *pUnk, void **ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = pUnk;
    pUnk->AddRef();
    return S_OK;
}

HRESULT GetInterface(INonDelegatingUnknown *pUnk, void **ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = pUnk;
    pUnk->NonDelegatingAddRef();
    return S_OK;
}

} // namespace com
