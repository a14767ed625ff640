#pragma once
// IUnknown, the non-delegating pattern and the class factory interface.
// Interfaces keep their declared method order.
#include "com/Guid.h"

#include <atomic>

namespace com {

inline constexpr IID IID_IUnknown = MakeGuid("{00000000-0000-0000-C000-000000000046}");
inline constexpr IID IID_IClassFactory = MakeGuid("{00000001-0000-0000-C000-000000000046}");

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void **ppv) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown *pUnkOuter, REFIID riid, void **ppv) = 0;
    virtual HRESULT LockServer(BOOL fLock) = 0;

protected:
    ~IClassFactory() = default;
};

// The object's own IUnknown, separate from the one its interfaces delegate to.
struct INonDelegatingUnknown {
    virtual HRESULT NonDelegatingQueryInterface(REFIID riid, void **ppv) = 0;
    virtual ULONG NonDelegatingAddRef() = 0;
    virtual ULONG NonDelegatingRelease() = 0;

protected:
    ~INonDelegatingUnknown() = default;
};

// Objects alive and server locks of this library (each library has its own count).
std::atomic<long> &ActiveObjectCount();
std::atomic<long> &ServerLockCount();

// Base of every object: reference count, owner, and the non-delegating IUnknown.
// An object with no owner is its own owner: its IUnknown is a small member object that
// forwards to the non-delegating methods.
class CUnknown : public INonDelegatingUnknown {
public:
    CUnknown(const char *pName, IUnknown *pUnkOuter);
    CUnknown(const CUnknown &) = delete;
    CUnknown &operator=(const CUnknown &) = delete;
    virtual ~CUnknown();

    HRESULT NonDelegatingQueryInterface(REFIID riid, void **ppv) override;
    ULONG NonDelegatingAddRef() override;
    ULONG NonDelegatingRelease() override;

    IUnknown *GetOwner() const { return m_pUnknown; }
    // The object's own IUnknown: what NonDelegatingQueryInterface hands out for IID_IUnknown.
    IUnknown *NonDelegatingUnknown() { return &m_ownUnknown; }
    const char *Name() const { return m_pName; }

protected:
    std::atomic<long> m_cRef{0};

private:
    class OwnUnknown final : public IUnknown {
    public:
        explicit OwnUnknown(CUnknown *object) : m_object(object) {}
        HRESULT QueryInterface(REFIID riid, void **ppv) override;
        ULONG AddRef() override;
        ULONG Release() override;

    private:
        CUnknown *m_object;
    };

    const char *m_pName;
    OwnUnknown m_ownUnknown;
    IUnknown *m_pUnknown;
};

// Hands out an interface pointer with a reference.
HRESULT GetInterface(IUnknown *pUnk, void **ppv);

// Release and clear.
template <class T> void SafeRelease(T *&p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}

} // namespace com

// The delegating IUnknown methods of a class derived from CUnknown.
#define DECLARE_IUNKNOWN                                                                                             \
    ::com::HRESULT QueryInterface(::com::REFIID riid, void **ppv) override                                           \
    {                                                                                                                \
        return GetOwner()->QueryInterface(riid, ppv);                                                                \
    }                                                                                                                \
    ::com::ULONG AddRef() override { return GetOwner()->AddRef(); }                                                  \
    ::com::ULONG Release() override { return GetOwner()->Release(); }
