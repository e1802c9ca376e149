#include "comserver/ClassFactory.h"

#include "comserver/ModuleLock.h"
#include "comserver/QuilloCommDevice.h"

namespace
{

// The count is plain, because an object stays in one apartment.
template <class Object, class Base>
class Counted : private ModuleLock, public Base
{
public:
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }

    ULONG STDMETHODCALLTYPE Release() override
    {
        if (--m_references > 0)
            return m_references;
        delete static_cast<Object*>(this);
        return 0;
    }

private:
    ULONG m_references = 0;
};

class PlainObject final : public Counted<PlainObject, QuilloCommDevice>
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID interfaceId, void** object) override
    {
        return QueryOwnInterface(interfaceId, object);
    }
};

// The device as a part of an outer object, to which its identity and its lifetime belong.
class ContainedObject final : public QuilloCommDevice
{
public:
    explicit ContainedObject(IUnknown& outer) : m_outer(outer) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID interfaceId, void** object) override
    {
        const HRESULT result = m_outer.QueryInterface(interfaceId, object);
        return FAILED(result) ? QueryOwnInterface(interfaceId, object) : result;
    }

    ULONG STDMETHODCALLTYPE AddRef() override { return m_outer.AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return m_outer.Release(); }

private:
    IUnknown& m_outer;
};

// The inner IUnknown through which the outer object owns its contained device.
class AggregatedObject final : public Counted<AggregatedObject, IUnknown>
{
public:
    explicit AggregatedObject(IUnknown& outer) : m_contained(outer) {}

    HRESULT FinalConstruct() { return m_contained.FinalConstruct(); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID interfaceId, void** object) override
    {
        return interfaceId == IID_IUnknown ? HandOut(static_cast<IUnknown*>(this), object)
                                           : m_contained.QueryOwnInterface(interfaceId, object);
    }

private:
    ContainedObject m_contained;
};

template <class Object, class... Arguments>
HRESULT Create(REFIID interfaceId, void** object, Arguments&... arguments)
{
    const ComPtr<Object> created(new Object(arguments...)); // destroys the object unless the caller gets a reference
    const HRESULT result = created->FinalConstruct();
    return result == S_OK ? created->QueryInterface(interfaceId, object) : result;
}

// Every outside reference is a lock on the module; any apartment may take one.
class ClassFactory final : public IClassFactory
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID interfaceId, void** object) override
    {
        const bool known = interfaceId == IID_IUnknown || interfaceId == IID_IClassFactory;
        return HandOut<IClassFactory>(known ? this : nullptr, object);
    }

    ULONG STDMETHODCALLTYPE AddRef() override
    {
        ModuleLock::Add();
        return ++m_references;
    }

    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --m_references;
        ModuleLock::Remove();
        return left;
    }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID interfaceId, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer && interfaceId != IID_IUnknown)
            return CLASS_E_NOAGGREGATION;

        return Guarded([&] {
            return outer ? Create<AggregatedObject>(interfaceId, object, *outer)
                         : Create<PlainObject>(interfaceId, object);
        });
    }

    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override
    {
        if (lock)
            ModuleLock::Add();
        else
            ModuleLock::Remove();
        return S_OK;
    }

private:
    std::atomic<ULONG> m_references = 1; // the module's own
};

constinit ClassFactory g_classFactory;

} // namespace

IClassFactory& QuilloClassFactory() noexcept
{
    return g_classFactory;
}
