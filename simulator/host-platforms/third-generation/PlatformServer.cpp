// VantorPlatform.dll: the COM server of the platform's classes Hybrids, Configuration and CommOptimizer.
#include "simulator/host-platforms/third-generation/Hybrid.h"

namespace
{

using namespace sim;

class Hybrids final : public DualObject<IHybrids>
{
public:
    HRESULT STDMETHODCALLTYPE get_Item(VARIANT index, IHybrid** item) override
    {
        const std::string key = KeyText(index);
        return Find("Hybrids.get_Item", key, item,
                    [&](const HybridLayout& layout) { return layout.Name() + "/200.80.2" == key; });
    }

    HRESULT STDMETHODCALLTYPE FindHybrid(LONG version, LONG wordCount, LONG wordsPerPage, LONG bytesPerAddress,
                                         IHybrid** hybrid) override
    {
        const std::string arguments = HybridLayout{version}.Name() + ' ' + std::to_string(wordCount) + ' ' +
                                      std::to_string(wordsPerPage) + ' ' + std::to_string(bytesPerAddress);
        return Find("FindHybrid", arguments, hybrid, [&](const HybridLayout& layout) {
            return layout.version == version && layout.storageBytes == wordCount && layout.pageSize == wordsPerPage &&
                   layout.addressBytes == bytesPerAddress;
        });
    }

    HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Count(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Name(BSTR*) override { return E_NOTIMPL; }

private:
    // As awkward as a host may be: without a match it reports success and leaves the out pointer alone, and a match
    // is handed out even by a call that is to fail.
    template <class Matches>
    static HRESULT Find(const char* call, const std::string& arguments, IHybrid** hybrid, Matches matches)
    {
        if (const auto* layout = std::ranges::find_if(kHybrids, matches); layout != std::end(kHybrids))
            *hybrid = new Hybrid(*layout);
        return Platform().Call(call, arguments);
    }
};

class Configuration final : public DualObject<IConfiguration>
{
public:
    HRESULT STDMETHODCALLTYPE BuildPath(BSTR relativePath, BSTR* path) override
    {
        const std::string relative = win32::ToAnsi({relativePath, SysStringLen(relativePath)});
        return Answer("BuildPath", relative, path, [&] { return NewBstr(R"(Software\Kelvorn\Vantor\3\)" + relative); });
    }

    HRESULT STDMETHODCALLTYPE LoadPath(BSTR, BSTR*) override { return E_NOTIMPL; }
};

class CommOptimizer final : public DualObject<ICommOptimizer>
{
public:
    HRESULT STDMETHODCALLTYPE get_Device(IRawCommDevice** device) override { return m_device.CopyTo(device); }

    HRESULT STDMETHODCALLTYPE putref_Device(IRawCommDevice* device) override
    {
        return Answer("putref_Device", "", std::addressof(m_device), [&] { return device; });
    }

    HRESULT STDMETHODCALLTYPE Read(LONG, IHybrid*, IMemorySpace*, LONG, LONG, BYTE*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Write(LONG, IHybrid*, IMemorySpace*, LONG, LONG, BYTE*) override { return E_NOTIMPL; }

private:
    ComPtr<IRawCommDevice> m_device;
};

// The interface identifiers are spelt out, like the class identifiers in the registry, so that a slip in the server's
// constants cannot go unnoticed.
bool Is(REFGUID id, const wchar_t* text)
{
    GUID expected{};
    return SUCCEEDED(IIDFromString(text, &expected)) && id == expected;
}

// Static, in a module that is never unloaded, so it counts no references.
template <class Object>
class Factory final : public IClassFactory
{
public:
    Factory(const char* call, const wchar_t* interfaceId) : m_call(call), m_interfaceId(interfaceId) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID interfaceId, void** object) override
    {
        *object = interfaceId == IID_IUnknown || interfaceId == IID_IClassFactory ? this : nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }

    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID interfaceId, void** object) override
    {
        *object = nullptr;
        if (outer || !Is(interfaceId, m_interfaceId))
            return E_NOINTERFACE;
        return Answer(m_call, "", object, [] { return new Object; });
    }

private:
    const char* m_call;
    const wchar_t* m_interfaceId;
};

Factory<Hybrids> g_hybrids("new Hybrids", L"{B600B0CC-4198-4606-B363-B879ADB489F3}");
Factory<Configuration> g_configuration("new Configuration", L"{09040232-2D88-4705-8F09-001F097110BB}");
Factory<CommOptimizer> g_optimizer("new CommOptimizer", L"{33D273F0-B246-4E48-BD1A-634BB82B3AB1}");

} // namespace

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv)
{
    if (rclsid == CLSID_Hybrids)
        return g_hybrids.QueryInterface(riid, ppv);
    if (rclsid == CLSID_Configuration)
        return g_configuration.QueryInterface(riid, ppv);
    if (rclsid == CLSID_CommOptimizer)
        return g_optimizer.QueryInterface(riid, ppv);
    return CLASS_E_CLASSNOTAVAILABLE;
}
