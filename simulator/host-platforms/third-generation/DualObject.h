// The IUnknown and IDispatch of the platform's objects, and how their methods answer.
#pragma once

#include "comserver/host/HostInterfaces.h"
#include "simulator/host-platforms/common/PlatformState.h"

#include <wrl/client.h>

namespace sim
{

using Microsoft::WRL::ComPtr;

template <class Interface>
class DualObject : public Interface
{
public:
    virtual ~DualObject() = default;

    // Most of the platform's interface identifiers are not known to us; an object is created with the right one.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID interfaceId, void** object) override
    {
        *object = interfaceId == IID_IUnknown || interfaceId == IID_IDispatch ? this : nullptr;
        if (!*object)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }

    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

private:
    LiveObject m_live;
    ULONG m_references = 1;
};

template <class Object, class... Arguments>
[[nodiscard]] ComPtr<Object> Make(const Arguments&... arguments)
{
    ComPtr<Object> object;
    *object.GetAddressOf() = new Object(arguments...); // MinGW's Attach would add a reference
    return object;
}

// Records the call. Unless it is to fail, the out parameter receives what `value` gives.
template <class Out, class Value>
HRESULT Answer(const char* call, const std::string& arguments, Out* out, Value value)
{
    const HRESULT result = Platform().Call(call, arguments);
    if (SUCCEEDED(result))
        *out = value();
    return result;
}

} // namespace sim
