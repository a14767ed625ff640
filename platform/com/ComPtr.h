#pragma once
// A holder of one interface reference.
#include "com/Unknown.h"

#include <utility>

namespace com {

template <class T> class ComPtr {
public:
    ComPtr() = default;
    // Takes over a reference the caller already holds.
    static ComPtr Attach(T *p)
    {
        ComPtr r;
        r.m_p = p;
        return r;
    }
    ComPtr(const ComPtr &o) : m_p(o.m_p)
    {
        if (m_p)
            m_p->AddRef();
    }
    ComPtr(ComPtr &&o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    ComPtr &operator=(ComPtr o) noexcept
    {
        std::swap(m_p, o.m_p);
        return *this;
    }
    ~ComPtr() { Reset(); }

    void Reset()
    {
        if (m_p)
            std::exchange(m_p, nullptr)->Release();
    }
    T *Get() const { return m_p; }
    T *operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // For out-parameters: releases what is held first.
    T **Put()
    {
        Reset();
        return &m_p;
    }
    void **PutVoid() { return reinterpret_cast<void **>(Put()); }

    template <class U> HRESULT As(REFIID riid, ComPtr<U> &out) const
    {
        return m_p ? m_p->QueryInterface(riid, out.PutVoid()) : E_POINTER;
    }

private:
    T *m_p = nullptr;
};

} // namespace com
