#include "simulator/process/HeapWatch.h"
#include "simulator/process/PeImage.h"
#include "tests/comserver/ComRig.h"

#include <set>

namespace
{

struct ClassRig : ComLibrary
{
    [[nodiscard]] HRESULT GetClassObject(REFCLSID classId, REFIID interfaceId, void** object) const
    {
        return win32::FindExport<decltype(DllGetClassObject)>(module.get(), "DllGetClassObject")(classId, interfaceId,
                                                                                                 object);
    }

    [[nodiscard]] ComPtr<IClassFactory> Factory() const
    {
        ComPtr<IClassFactory> factory;
        REQUIRE(GetClassObject(CLSID_QuilloCommDevice, IID_IClassFactory, Out(factory)) == S_OK);
        return factory;
    }

    [[nodiscard]] bool IsLocked() const { return Call("DllCanUnloadNow") == S_FALSE; }
};

// An outer object that answers for IUnknown only.
struct Outer final : IUnknown
{
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID interfaceId, void** object) override
    {
        *object = interfaceId == IID_IUnknown ? this : nullptr;
        references += *object ? 1 : 0;
        return *object ? S_OK : E_NOINTERFACE;
    }

    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }

    ULONG references = 0;
};

GUID Guid(const wchar_t* text)
{
    GUID id{};
    REQUIRE(IIDFromString(text, &id) == S_OK);
    return id;
}

} // namespace

TEST_CASE_FIXTURE(ComLibrary, "the library has its four exports, and imports only the system and the host")
{
    const sim::PeImage image(module.get());
    const std::map<DWORD, std::string> exports{
        {1, "DllCanUnloadNow"}, {2, "DllGetClassObject"}, {3, "DllRegisterServer"}, {4, "DllUnregisterServer"}};
    CHECK(image.Exports() == exports);

    std::set<std::string> libraries;
    image.ForEachImport([&](const char* library, const char*, void**) { libraries.insert(library); });
    CHECK(Texts(libraries.begin(), libraries.end()) == Texts{"ADVAPI32.dll", "KERNEL32.dll", "Lumbrix.dll",
                                                             "OLEAUT32.dll", "SETUPAPI.dll", "Vn3VantorErrors.dll",
                                                             "msvcrt.dll", "ole32.dll"});
}

TEST_CASE_FIXTURE(ComLibrary, "the library carries its script, the firmware, its name and its version")
{
    const std::string_view script = win32::ResourceBytes(module.get(), MAKEINTRESOURCEA(201), "REGISTRY");
    CHECK(script.starts_with("HKCR\r\n{\r\n\tVantor3"));
    CHECK(FindResourceExA(module.get(), "BIN", "QUILLO.HEX", 1033));

    char name[16]{};
    LoadStringA(module.get(), 100, name, sizeof name);
    CHECK(std::string(name) == "Quillo");

    std::vector<char> block(4096);
    REQUIRE(
        GetFileVersionInfoA(BesideProgram("Vn3Quillo.dll").c_str(), 0, static_cast<DWORD>(block.size()), block.data()));
    const auto query = [&](const std::string& path) {
        void* value = nullptr;
        UINT size = 0;
        REQUIRE_MESSAGE(VerQueryValueA(block.data(), path.c_str(), &value, &size), path);
        return value;
    };
    const auto& fixed = *static_cast<const VS_FIXEDFILEINFO*>(query("\\"));
    CHECK(std::vector{fixed.dwFileVersionMS, fixed.dwFileVersionLS, fixed.dwProductVersionMS, fixed.dwProductVersionLS,
                      fixed.dwFileOS,
                      fixed.dwFileType} == std::vector<DWORD>{0x10005, 428, 0x10005, 423, VOS__WINDOWS32, VFT_DLL});

    const std::pair<std::string, std::string> texts[] = {
        {"CompanyName", "Kelvorn as"},   {"FileDescription", "Quillo COM Server (patched for x64)"},
        {"FileVersion", "1.5.0.428"},    {"ProductName", "Vantor3"},
        {"ProductVersion", "1.5.0.423"}, {"OLESelfRegister", ""}};
    for (const auto& [entry, text] : texts)
        CHECK(static_cast<const char*>(query(R"(\StringFileInfo\040904B0\)" + entry)) == text);
}

TEST_CASE_FIXTURE(ComLibrary, "loading and unloading the library leaves nothing on the heap, also after an exception")
{
    const auto reload = [&] {
        {
            const sim::HeapWatch heap(module.get(), 1);
            CHECK(Call("DllRegisterServer") == E_OUTOFMEMORY);
        }
        state.calls.clear();
        module.reset();
        REQUIRE_FALSE(GetModuleHandleA("Vn3Quillo.dll"));
        module = sim::LoadBesideProgram("Vn3Quillo.dll");
    };

    reload();
    const std::size_t before = CountHeapBytes();
    for (int cycle = 0; cycle < 20; ++cycle)
        reload();
    CHECK(CountHeapBytes() == before);
}

TEST_CASE("the interfaces have the platform's identifiers, error codes and slots")
{
    CHECK(IID_IRawCommDevice == Guid(L"{43D7C82C-074F-4FAD-A266-611BA3836AF6}"));
    CHECK(IID_IRawCommDeviceExtension == Guid(L"{C899F5BB-F383-48CF-ACF2-44188132C78B}"));

    CHECK(std::vector{VN_E_TIMEOUT, VN_E_NOTINITIALIZED, VN_E_HINOTCONNECTED} ==
          std::vector{HRESULT(0x8004020E), HRESULT(0x80040211), HRESULT(0x80040216)});

    using Raw = IRawCommDevice;
    CheckSlots(3, &Raw::BootFromEEPROM, &Raw::BootToROM, &Raw::DetectHybrid, &Raw::ExecuteFromAddress, &Raw::Initialize,
               &Raw::IsAvailable, &Raw::CreateCommOptimizer, &Raw::Ping, &Raw::Read, &Raw::Reset, &Raw::UnusedSetting,
               &Raw::WaitForBootCompleted, &Raw::Write, &Raw::get_ComPortLocked, &Raw::LockComPort,
               &Raw::UnlockComPort);
    CheckSlots(3, &IRawCommDeviceExtension::UnsupportedCall);
    CheckSlots(7, &IHybrids::get_Item, &IHybrids::get__NewEnum, &IHybrids::get_Count, &IHybrids::FindHybrid);
    CheckSlots(11, &IHybrid::get_MemorySpaces, &IHybrid::get_Name, &IHybrid::get_DSPVersion);
    CheckSlots(7, &IMemorySpaces::get_Item);
    CheckSlots(7, &IMemorySpace::get_Name, &IMemorySpace::get_BitsPerWord);
    CheckSlots(12, &IMemorySpace::get_WordCount, &IMemorySpace::get_WordsPerPage);
    CheckSlots(7, &IConfiguration::BuildPath);
    CheckSlots(8, &ICommOptimizer::putref_Device);
}

TEST_CASE_FIXTURE(ClassRig, "the module is locked by its class object, by an object and by LockServer")
{
    CHECK_FALSE(IsLocked());
    ComPtr<IClassFactory> factory = Factory();
    CHECK(IsLocked());
    CHECK(factory.Get() == Factory().Get());

    ComPtr<IUnknown> object;
    CHECK(factory->CreateInstance(nullptr, IID_IUnknown, Out(object)) == S_OK);
    factory.Reset();
    CHECK(IsLocked());
    object.Reset();
    CHECK_FALSE(IsLocked());

    CHECK(Factory()->LockServer(TRUE) == S_OK);
    CHECK(IsLocked());
    CHECK(Factory()->LockServer(FALSE) == S_OK);
}

TEST_CASE_FIXTURE(ClassRig, "a request that cannot be served leaves no object behind")
{
    Outer outer;
    void* object = &outer;
    CHECK(GetClassObject(CLSID_Hybrids, IID_IClassFactory, &object) == CLASS_E_CLASSNOTAVAILABLE);
    CHECK(object == nullptr);
    CHECK(GetClassObject(CLSID_QuilloCommDevice, IID_IDispatch, &object) == E_NOINTERFACE);
    CHECK(GetClassObject(CLSID_QuilloCommDevice, IID_IClassFactory, nullptr) == E_POINTER);

    const ComPtr<IClassFactory> factory = Factory();
    CHECK(factory->CreateInstance(nullptr, IID_IUnknown, nullptr) == E_POINTER);
    CHECK(factory->CreateInstance(nullptr, IID_IDispatch, &object) == E_NOINTERFACE);
    object = &outer;
    CHECK(factory->CreateInstance(&outer, IID_IRawCommDevice, &object) == CLASS_E_NOAGGREGATION);
    CHECK(object == nullptr);

    const sim::HeapWatch heap(module.get(), 1);
    CHECK(factory->CreateInstance(nullptr, IID_IUnknown, &object) == E_OUTOFMEMORY);
}

TEST_CASE_FIXTURE(ClassRig, "an object has one identity behind its two interfaces")
{
    ComPtr<IRawCommDeviceExtension> extension;
    ComPtr<IRawCommDevice> device;
    ComPtr<IUnknown> identity;
    REQUIRE(Factory()->CreateInstance(nullptr, IID_IRawCommDeviceExtension, Out(extension)) == S_OK);
    CHECK(extension->UnsupportedCall(0) == E_NOTIMPL);
    CHECK(extension->QueryInterface(IID_IRawCommDevice, Out(device)) == S_OK);
    CHECK(extension->QueryInterface(IID_IUnknown, Out(identity)) == S_OK);
    CHECK(identity.Get() == device.Get());
    CHECK(device->QueryInterface(IID_IUnknown, nullptr) == E_POINTER);
}

TEST_CASE_FIXTURE(ClassRig, "in an aggregate, identity and references are the outer object's")
{
    Outer outer;
    ComPtr<IUnknown> inner;
    REQUIRE(Factory()->CreateInstance(&outer, IID_IUnknown, Out(inner)) == S_OK);
    CHECK(outer.references == 0);
    CHECK(state.calls == Texts{"new Configuration", "BuildPath"});
    {
        ComPtr<IUnknown> identity;
        ComPtr<IRawCommDevice> device;
        ComPtr<IRawCommDeviceExtension> extension;
        CHECK(inner->QueryInterface(IID_IUnknown, Out(identity)) == S_OK);
        CHECK(identity.Get() == inner.Get());

        REQUIRE(inner->QueryInterface(IID_IRawCommDevice, Out(device)) == S_OK);
        CHECK(device->QueryInterface(IID_IUnknown, Out(identity)) == S_OK);
        CHECK(identity.Get() == &outer);
        CHECK_MESSAGE(device->QueryInterface(IID_IRawCommDeviceExtension, Out(extension)) == S_OK,
                      "what the outer object does not know, the contained one answers itself");
        CHECK(outer.references == 3);
        CHECK(device->Ping(0, nullptr) == VN_E_NOTINITIALIZED);
    }
    CHECK(outer.references == 0);
    CHECK(IsLocked());
}
