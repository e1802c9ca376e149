// The few COM idioms that the server needs.
#pragma once

#include <ole2.h>
#include <wrl/client.h>

#include <new>
#include <string_view>

using Microsoft::WRL::ComPtr;

// Keeps every exception on this side of the COM boundary.
template <class Work>
[[nodiscard]] HRESULT Guarded(Work work) noexcept
{
    try
    {
        return work();
    }
    catch (const std::bad_alloc&)
    {
        return E_OUTOFMEMORY;
    }
    catch (...)
    {
        return E_UNEXPECTED;
    }
}

// When a call of our own is refused for its arguments, the same code would wrongly blame those of our caller.
[[nodiscard]] constexpr HRESULT AsOwnFailure(HRESULT result)
{
    return result == E_POINTER || result == E_INVALIDARG ? E_UNEXPECTED : result;
}

// The answer of a QueryInterface that has found an interface, or NULL.
template <class Interface>
[[nodiscard]] HRESULT HandOut(Interface* found, void** object)
{
    if (!object)
        return E_POINTER;
    *object = found;
    if (!found)
        return E_NOINTERFACE;
    found->AddRef();
    return S_OK;
}

template <class Interface>
[[nodiscard]] HRESULT CreateHostObject(REFCLSID classId, REFIID interfaceId, ComPtr<Interface>& object)
{
    return CoCreateInstance(classId, nullptr, CLSCTX_ALL, interfaceId,
                            reinterpret_cast<void**>(object.ReleaseAndGetAddressOf()));
}

class Bstr
{
public:
    Bstr() = default;
    explicit Bstr(std::wstring_view text) : m_text(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())))
    {
        if (!m_text)
            throw std::bad_alloc();
    }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { SysFreeString(m_text); }

    [[nodiscard]] BSTR Get() const { return m_text; }
    // NULL counts as the empty text.
    [[nodiscard]] const wchar_t* Text() const { return m_text ? m_text : L""; }

    // For an [out] parameter.
    [[nodiscard]] BSTR* Receive()
    {
        SysFreeString(m_text);
        m_text = nullptr;
        return &m_text;
    }

    // For an [in] parameter: the text stays this object's.
    [[nodiscard]] VARIANT AsVariant() const
    {
        VARIANT variant{};
        V_VT(&variant) = VT_BSTR;
        V_BSTR(&variant) = m_text;
        return variant;
    }

private:
    BSTR m_text = nullptr;
};
