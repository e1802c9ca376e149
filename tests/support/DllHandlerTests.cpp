#include "Communication/support/DllHandler.h"
#include "Communication/support/Exceptions.h"
#include "Communication/support/FormatArgument.h"
#include "Communication/support/LogServer.h"
#include "Communication/support/ServerFactory.h"
#include "Communication/support/SystemErrorText.h"
#include "tests/harness/Testing.h"
#include "tests/support/SystemText.h"

#include <fstream>

namespace
{

constexpr char kExport[] = "GetLogServerFactoryObject";

Texts g_shown;

int WINAPI ShowBox(HWND /*owner*/, LPCSTR text, LPCSTR caption, UINT style)
{
    g_shown.push_back(std::string("box ") + caption + ' ' + sim::Hex(style) + ' ' + text);
    return IDOK;
}

void WINAPI EndProcess(UINT /*action*/, LPCSTR text)
{
    g_shown.push_back(std::string("exit ") + text);
}

} // namespace

TEST_CASE_FIXTURE(StrictPlatform, "a module stays loaded as long as a handler has it, and no factory is kept")
{
    auto first = std::make_unique<DllHandler>(BesideProgram("LogServer.dll"));
    {
        DllHandler second(BesideProgram("LogServer.dll"));
        const ServerPtr<LogServer> server(static_cast<LogServer*>(second.GetFactoryObject(kExport)));
    }
    CHECK(state.TakeCalls() ==
          Texts{"log.load", "log.factory", "log.CreateInstance", "log.factory.Release", "log.Release"});
    first.reset();
    CHECK(state.TakeCalls() == Texts{"log.unload"});
}

TEST_CASE_FIXTURE(StrictPlatform, "every failure to get an object has its own text, and leaves the handler usable")
{
    CHECK(Thrown<DllHandlerException>([] { const DllHandler handler("C:\\nowhere.dll"); }) ==
          "DllHandlerException 0x8100B 2: LoadLibraryEx failed on C:\\nowhere.dll. " + SystemText(ERROR_MOD_NOT_FOUND));

    const std::string path = BesideProgram("LogServer.dll");
    DllHandler handler(path);
    const auto failure = [&](const char* name) {
        return Thrown<DllHandlerException>([&] { std::ignore = handler.GetFactoryObject(name); });
    };
    CHECK(failure("Missing") == "DllHandlerException 0x6100A 2: GetProcAddress failed on Missing in " +
                                    FormatAddress(GetModuleHandleA("LogServer.dll")) + " (" + path + "). " +
                                    SystemText(ERROR_PROC_NOT_FOUND));

    state.refusals = {{"log.factory", 1}};
    CHECK(failure(kExport) == "DllHandlerException 0x61004 3: The factory could not be instanciated!");

    state.refusals = {{"log.CreateInstance", ERROR_ACCESS_DENIED}};
    CHECK(failure(kExport) == "DllHandlerException 0x61009 2: Factory GetLogServerFactoryObject in " + path +
                                  " could not instanciate object." + SystemText(ERROR_ACCESS_DENIED));

    state.refusals.clear();
    static_cast<LogServer*>(handler.GetFactoryObject(kExport))->Release();
}

TEST_CASE("a module finds the libraries that it needs in its own folder")
{
    // Copies of the log server and of the library that it imports, the latter under a name that is nowhere else.
    const auto bytesOf = [](const char* name) {
        std::ifstream file(BesideProgram(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    std::string server = bytesOf("LogServer.dll");
    const std::string imported = "PlatformState.dll";
    server.replace(server.find(imported), imported.size(), "OnlyBesideIt0.dll");

    const TemporaryFile library("C:\\OnlyBesideIt0.dll", bytesOf(imported.c_str()));
    const TemporaryFile module("C:\\Server.dll", server);
    CHECK_NOTHROW(DllHandler{module.Path()});
}

TEST_CASE("an error text can end the process or be shown, and an unknown error adds nothing")
{
    const sim::ImportRedirect box(ThisProgram(), "MessageBoxA", ShowBox);
    const sim::ImportRedirect end(ThisProgram(), "FatalAppExitA", EndProcess);
    for (const auto& [fatal, showBox] : {std::pair(false, false), std::pair(false, true), std::pair(true, true)})
    {
        std::string text = "Failed.";
        SetLastError(0x2FFFFFFF);
        AppendSystemErrorText(text, fatal, showBox);
        CHECK(text == "Failed.");
    }
    CHECK(g_shown == Texts{"box Error 40 Failed.", "exit Failed."});
}
