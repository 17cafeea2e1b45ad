#pragma once
// Ownership of a COM interface pointer: released when the owner goes, on every path.

// The Windows API first: the COM header after it needs its types.
// clang-format off
#include "os/win32/windows_api.h"
#include <unknwn.h>
// clang-format on

#include <utility>

namespace nimbradock::os::win32 {

template<typename Interface> class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { reset(); }
    ComPtr(ComPtr&& other) noexcept
        : m_pointer(std::exchange(other.m_pointer, nullptr))
    {
    }
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_pointer = std::exchange(other.m_pointer, nullptr);
        }
        return *this;
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;

    Interface* get() const { return m_pointer; }
    Interface* operator->() const { return m_pointer; }
    explicit operator bool() const { return m_pointer != nullptr; }

    // The slot an out-parameter fills; whatever was held is released first.
    Interface** put()
    {
        reset();
        return &m_pointer;
    }
    void** put_void() { return reinterpret_cast<void**>(put()); }

    void reset()
    {
        if (m_pointer)
            std::exchange(m_pointer, nullptr)->Release();
    }

    // QueryInterface; empty when the object does not offer `Other`.
    template<typename Other> ComPtr<Other> query(const IID& iid) const
    {
        ComPtr<Other> other;
        if (m_pointer && FAILED(m_pointer->QueryInterface(iid, other.put_void())))
            other.reset();
        return other;
    }

private:
    Interface* m_pointer = nullptr;
};

} // namespace nimbradock::os::win32
