#include "Communication/win32/RegistryKey.h"
#include "simulator/process/HeapWatch.h"
#include "tests/comserver/ComRig.h"

namespace
{

const std::string kClassKey = R"(CLSID\{E08D6A4E-9A10-4f83-A417-A6DABDFE67E0})";

// A line for every key and every value.
std::string Dump(HKEY root, const std::string& path)
{
    win32::RegistryKey key;
    if (key.Open(root, path.c_str(), KEY_READ) != ERROR_SUCCESS)
        return {};

    std::string lines = path + '\n';
    for (DWORD index = 0;; ++index)
    {
        char name[MAX_PATH];
        char text[MAX_PATH]{};
        DWORD nameSize = sizeof name;
        DWORD textSize = sizeof text;
        DWORD type = REG_NONE;
        if (RegEnumValueA(key.Get(), index, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(text),
                          &textSize) != ERROR_SUCCESS)
            break;
        CHECK(type == REG_SZ);
        CHECK(textSize == std::strlen(text) + 1);
        lines += std::string(name) + "= " + text + '\n';
    }

    char name[MAX_PATH];
    for (DWORD index = 0; RegEnumKeyA(key.Get(), index, name, sizeof name) == ERROR_SUCCESS; ++index)
        lines += Dump(root, path + '\\' + name);
    return lines;
}

std::string Registry()
{
    return Dump(HKEY_CLASSES_ROOT, "Vantor3.QuilloCommDevice.1") + Dump(HKEY_CLASSES_ROOT, "Vantor3.QuilloCommDevice") +
           Dump(HKEY_CLASSES_ROOT, kClassKey) + Dump(HKEY_LOCAL_MACHINE, R"(Software\Kelvorn\Vantor\3)");
}

std::string Registered(const std::string& modulePath)
{
    return Traffic(R"(
        Vantor3.QuilloCommDevice.1
            = Kelvorn Vantor3 Quillo Comm Device Class
        Vantor3.QuilloCommDevice.1\CLSID
            = {E08D6A4E-9A10-4f83-A417-A6DABDFE67E0}
        Vantor3.QuilloCommDevice
            = Kelvorn Vantor3 Quillo Comm Device Class
        Vantor3.QuilloCommDevice\CLSID
            = {E08D6A4E-9A10-4f83-A417-A6DABDFE67E0}
        Vantor3.QuilloCommDevice\CurVer
            = Vantor3.QuilloCommDevice.1
        CLSID\{E08D6A4E-9A10-4f83-A417-A6DABDFE67E0}
            = Kelvorn Vantor3 Quillo Comm Device Class
        CLSID\{E08D6A4E-9A10-4f83-A417-A6DABDFE67E0}\InprocServer32
            = )" + modulePath +
                   R"(
            ThreadingModel= Apartment
        CLSID\{E08D6A4E-9A10-4f83-A417-A6DABDFE67E0}\ProgID
            = Vantor3.QuilloCommDevice.1
        CLSID\{E08D6A4E-9A10-4f83-A417-A6DABDFE67E0}\Programmable
        CLSID\{E08D6A4E-9A10-4f83-A417-A6DABDFE67E0}\TypeLib
            = {7B7B06AF-4D45-435a-A18A-2608FC0C20C4}
        CLSID\{E08D6A4E-9A10-4f83-A417-A6DABDFE67E0}\VersionIndependentProgID
            = Vantor3.QuilloCommDevice
        Software\Kelvorn\Vantor\3
        Software\Kelvorn\Vantor\3\CommDevices
        Software\Kelvorn\Vantor\3\CommDevices\quillo
            Channels= Right|Left
            RawCommDevice= {E08D6A4E-9A10-4f83-A417-A6DABDFE67E0}
        Software\Kelvorn\Vantor\3\VersionInfo
        Software\Kelvorn\Vantor\3\VersionInfo\Vn3Quillo
            Location= )" +
                   modulePath);
}

const std::string kUnregistered = Traffic(R"(
    Software\Kelvorn\Vantor\3
    Software\Kelvorn\Vantor\3\CommDevices
    Software\Kelvorn\Vantor\3\VersionInfo
    Software\Kelvorn\Vantor\3\VersionInfo\Vn3Quillo)");

LSTATUS WINAPI DenyWrite(HKEY /*key*/, LPCWSTR /*name*/, DWORD /*reserved*/, DWORD /*type*/, const BYTE* /*data*/,
                         DWORD /*size*/)
{
    return ERROR_ACCESS_DENIED;
}

LSTATUS WINAPI DenyDelete(HKEY /*key*/, LPCSTR /*path*/)
{
    return ERROR_ACCESS_DENIED;
}

} // namespace

TEST_CASE_FIXTURE(ComLibrary, "regsvr32 writes and removes exactly the server's keys, whatever its folder is called")
{
    const std::string folder = R"(C:\Bob's {fitting} %MODULE% tools)";
    const std::string path = folder + "\\Vn3Quillo.dll";
    CreateDirectoryA(folder.c_str(), nullptr);
    REQUIRE(CopyFileA(BesideProgram("Vn3Quillo.dll").c_str(), path.c_str(), FALSE));

    CHECK(ChildProcess("regsvr32 /s \"" + path + '"').Wait() == 0);
    CHECK(Registry() == Registered(path));
    CHECK(ChildProcess("regsvr32 /s /u \"" + path + '"').Wait() == 0);
    CHECK(Registry() == kUnregistered);

    CHECK(DeleteFileA(path.c_str()));
    CHECK(RemoveDirectoryA(folder.c_str()));
}

TEST_CASE_FIXTURE(ComLibrary,
                  "registering again writes the server's own keys anew, and unregistering twice is no failure")
{
    const sim::ScratchKey classKey(HKEY_CLASSES_ROOT, kClassKey);
    REQUIRE(Call("DllRegisterServer") == S_OK);
    classKey.Set("Stale", "", "left by another version");
    key.Set(R"(CommDevices\quillo)", "Stale", "left by another version");

    CHECK(Call("DllRegisterServer") == S_OK);
    CHECK(Registry() == Registered(BesideProgram("Vn3Quillo.dll")));
    CHECK(Call("DllUnregisterServer") == S_OK);
    CHECK(Call("DllUnregisterServer") == S_OK);
    CHECK(Registry() == kUnregistered);
}

TEST_CASE_FIXTURE(ComLibrary, "unregistering spares what belongs to somebody else")
{
    const sim::ScratchKey progId(HKEY_CLASSES_ROOT, "Vantor3.QuilloCommDevice");
    progId.Set("CurVer", "Theirs", "kept");
    key.Set(R"(CommDevices\other)", "", "kept");
    key.Set(R"(VersionInfo\Vn3Quillo)", "Version", "kept");
    REQUIRE(Call("DllRegisterServer") == S_OK);
    key.Set(R"(CommDevices\quillo\Theirs)", "", "lost with a key that is the server's alone");

    CHECK(Call("DllUnregisterServer") == S_OK);
    CHECK(Registry() == Traffic(R"(
        Vantor3.QuilloCommDevice
        Vantor3.QuilloCommDevice\CurVer
            Theirs= kept
        Software\Kelvorn\Vantor\3
        Software\Kelvorn\Vantor\3\CommDevices
        Software\Kelvorn\Vantor\3\CommDevices\other
            = kept
        Software\Kelvorn\Vantor\3\VersionInfo
        Software\Kelvorn\Vantor\3\VersionInfo\Vn3Quillo
            Version= kept)"));
}

TEST_CASE_FIXTURE(ComLibrary, "a refusing trace library prevents the registration, but not the unregistration")
{
    state.refusals = {{"RegisterSource", E_FAIL}};
    CHECK(Call("DllRegisterServer") == E_FAIL);
    CHECK(Registry().empty());

    state.refusals = {{"RegisterSource", S_FALSE}, {"UnregisterSource", E_ABORT}};
    CHECK(Call("DllRegisterServer") == S_OK);
    CHECK(Call("DllUnregisterServer") == E_ABORT);
    CHECK(Registry() == kUnregistered);

    const std::string registration = "RegisterSource Vn3Quillo.dll Vantor3 Quillo (Vn3Quillo.dll)";
    CHECK(state.calls == Texts{registration, registration, "UnregisterSource Vn3Quillo.dll"});
}

TEST_CASE_FIXTURE(ComLibrary, "a registry that refuses, or a lack of memory, is reported")
{
    for (const char* name : {"DllRegisterServer", "DllUnregisterServer"})
    {
        const sim::HeapWatch heap(module.get(), 1);
        CHECK(Call(name) == E_OUTOFMEMORY);
    }

    REQUIRE(Call("DllRegisterServer") == S_OK);
    const sim::ImportRedirect noWriting(module.get(), "RegSetValueExW", DenyWrite);
    const sim::ImportRedirect noDeleting(module.get(), "RegDeleteKeyA", DenyDelete);
    CHECK(Call("DllRegisterServer") == E_ACCESSDENIED);
    CHECK(Call("DllUnregisterServer") == E_ACCESSDENIED);
    CHECK(Dump(HKEY_CLASSES_ROOT, kClassKey).empty());
}
