#include "Communication/support/DllHandler.h"

#include "Communication/support/Exceptions.h"
#include "Communication/support/FormatArgument.h"
#include "Communication/support/ServerFactory.h"
#include "Communication/support/SystemErrorText.h"
#include "Communication/win32/Module.h"

namespace
{

constexpr std::int32_t kLoadFailed = PackedErrorNumber(8, 16, 11);
constexpr std::int32_t kNoExport = PackedErrorNumber(6, 16, 10);
constexpr std::int32_t kNoFactory = PackedErrorNumber(6, 16, 4);
constexpr std::int32_t kNoObject = PackedErrorNumber(6, 16, 9);

[[noreturn]] void Fail(const std::string& text, DWORD systemError, std::int32_t errorNumber)
{
    throw DllHandlerException(WithSystemErrorText(text, systemError), ImportanceLevel::High, errorNumber);
}

} // namespace

// The altered search path lets the module find its own dependencies in its own folder.
DllHandler::DllHandler(std::string path)
    : m_path(std::move(path)), m_module(LoadLibraryExA(m_path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH))
{
    if (!m_module)
    {
        const DWORD error = GetLastError();
        Fail("LoadLibraryEx failed on " + m_path + ". ", error, kLoadFailed);
    }
}

DllHandler::~DllHandler()
{
    if (!m_hasThrown)
        FreeLibrary(static_cast<HMODULE>(m_module));
}

void* DllHandler::GetFactoryObject(const std::string& exportName)
{
    auto* const getFactory = win32::FindExport<FactoryExport>(static_cast<HMODULE>(m_module), exportName.c_str());
    if (!getFactory)
    {
        const DWORD error = GetLastError();
        Fail("GetProcAddress failed on " + exportName + " in " + FormatAddress(m_module) + " (" + m_path + "). ", error,
             kNoExport);
    }

    const ServerPtr<ServerFactory> factory(Call(getFactory));
    if (!factory)
        throw DllHandlerException("The factory could not be instanciated!", ImportanceLevel::Critical, kNoFactory);

    void* const object = Call(&ServerFactory::CreateInstance, factory);
    if (!object)
    {
        const DWORD error = GetLastError();
        Fail("Factory " + exportName + " in " + m_path + " could not instanciate object.", error, kNoObject);
    }
    return object;
}
