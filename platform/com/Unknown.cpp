/*
 * Keeps the counts of live objects and of server locks, and does the reference counting and
 * IUnknown lookup of a CUnknown. Calls made through m_ownUnknown land in the NonDelegating
 * methods, while GetOwner gives the outer object where there is one.
 */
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


HRESULT CUnknown::OwnUnknown::QueryInterface(REFIID riid, void **ppv)
{
    return m_object->NonDelegatingQueryInterface(riid, ppv);
}

ULONG CUnknown::OwnUnknown::AddRef()
{
    return m_object->NonDelegatingAddRef();
}

ULONG CUnknown::OwnUnknown::Release()
{
    return m_object->NonDelegatingRelease();
}

CUnknown::CUnknown(const char *pName, IUnknown *pUnkOuter)
    : m_pName(pName), m_ownUnknown(this), m_pUnknown(pUnkOuter ? pUnkOuter : &m_ownUnknown)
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
    if (riid == IID_IUnknown) {
        *ppv = &m_ownUnknown;
        // The reference goes on this object's own count, the one that Release through m_ownUnknown
        // takes down again.
        NonDelegatingAddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CUnknown::NonDelegatingAddRef()
{
    // The count starts at 0, so a new object holds no reference until the first call.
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

} // namespace com
