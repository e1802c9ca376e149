// Loading the settings server and asking it for values.
#include "Communication/support/GlobalSettings.h"

#include "Communication/support/SettingsError.h"
#include "Communication/win32/RegistryKey.h"

#include <new>

using namespace settings_error;

namespace
{

// What somebody wrote into a buffer: `size` bytes at most, with or without a terminator.
std::string TextIn(const std::string& buffer, std::size_t size)
{
    const std::string written = buffer.substr(0, size);
    return written.substr(0, written.find('\0'));
}

std::string ReadModulePath(const std::string& keyPath)
{
    const auto require = [](LSTATUS status, const char* failure) {
        if (status != ERROR_SUCCESS)
            ThrowSettingsError(failure, ImportanceLevel::Critical, kLoad, kRegistry);
    };

    win32::RegistryKey key;
    require(key.Open(HKEY_LOCAL_MACHINE, keyPath.c_str(), KEY_QUERY_VALUE),
            "Registry problems: Insufficient Access Rights or Corrupted Vantor Installation");

    DWORD size = 0;
    const auto query = [&](char* data) {
        require(
            RegQueryValueExA(key.Get(), "PathGlobalServersDLL", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size),
            "Registry problems: The key PathGlobalServersDLL was not found - Corrupted or Old Vantor Installation");
    };
    query(nullptr);
    std::string buffer(size, '\0');
    query(buffer.data());

    require(key.Close(), kCloseFailed);
    return TextIn(buffer, size);
}

template <class Read>
bool IfKnown(std::string& result, Read read)
{
    try
    {
        result = read();
        return true;
    }
    catch (const GlobalSettingsException& error)
    {
        if (ReasonOf(error.GetErrorNumber()) != ID_NOT_FOUND)
            throw;
        return false;
    }
}

} // namespace

void GlobalSettings::Load()
{
    if (m_keyPath.empty())
        DetectVersion();

    if (!m_dllHandler)
    {
        std::string path = ReadModulePath(m_keyPath);
        m_dllHandler.reset(new (std::nothrow) DllHandler(std::move(path)));
        if (!m_dllHandler)
            ThrowSettingsError("GlobalServers DLL could not be obtained: Unknown Error", ImportanceLevel::Critical,
                               kLoad, kNoModule);
    }

    if (!m_server)
    {
        m_server.reset(
            static_cast<GlobalSettingsServer*>(m_dllHandler->GetFactoryObject("GetGlobalSettingsFactoryObject")));
        m_dllHandler->Call(&GlobalSettingsServer::Initialize, m_server, m_keyPath.c_str());
    }
}

template <class... Extra>
std::optional<std::string> GlobalSettings::Fetch(bool (GlobalSettingsServer::*get)(const char*, char*, std::uint32_t*,
                                                                                   Extra...),
                                                 const std::string& name, Extra... extra)
{
    Load();
    std::uint32_t size = 0;
    if (!m_dllHandler->Call(get, m_server, name.c_str(), nullptr, &size, extra...))
        return std::nullopt;

    std::string buffer(size, '\0');
    if (!m_dllHandler->Call(get, m_server, name.c_str(), buffer.data(), &size, extra...))
        return std::nullopt;
    return TextIn(buffer, size);
}

std::string GlobalSettings::ValueOrThrow(std::optional<std::string> value)
{
    if (!value)
        ThrowServerError();
    return std::move(*value);
}

void GlobalSettings::ThrowServerError()
{
    std::int32_t code = 0;
    std::uint32_t sourceSize = 0;
    std::uint32_t descriptionSize = 0;
    m_dllHandler->Call(&GlobalSettingsServer::GetErrorInfo, m_server, &code, nullptr, &sourceSize, nullptr,
                       &descriptionSize);
    if (code == 0)
        ThrowSettingsError("Error information could not be obtained from the GlobalSettingsServer: Unknown Error",
                           ImportanceLevel::Low, kThrowServerError, kFailed);

    std::string source(sourceSize, '\0');
    std::string description(descriptionSize, '\0');
    m_dllHandler->Call(&GlobalSettingsServer::GetErrorInfo, m_server, &code, source.data(), &sourceSize,
                       description.data(), &descriptionSize);
    throw GlobalSettingsException("Error from " + TextIn(source, sourceSize) + ": " +
                                      TextIn(description, descriptionSize),
                                  ImportanceLevel::Low, code);
}

std::string GlobalSettings::get_value(const std::string& name)
{
    return ValueOrThrow(Fetch(&GlobalSettingsServer::GetValue, name));
}

std::string GlobalSettings::get_default_value(const std::string& name)
{
    return ValueOrThrow(Fetch(&GlobalSettingsServer::GetDefaultValue, name));
}

bool GlobalSettings::get_value(const std::string& name, std::string& result)
{
    return IfKnown(result, [&] { return get_value(name); });
}

bool GlobalSettings::get_default_value(const std::string& name, std::string& result)
{
    return IfKnown(result, [&] { return get_default_value(name); });
}

bool GlobalSettings::try_get_value(const std::string& name, std::string& result, std::uint32_t argument)
{
    std::optional<std::string> value = Fetch(&GlobalSettingsServer::GetValueWithArgument, name, argument);
    if (!value)
        return false;
    result = std::move(*value);
    return true;
}

void GlobalSettings::set_value(const std::string& name, const std::string& value)
{
    Load();
    m_dllHandler->Call(&GlobalSettingsServer::SetValue, m_server, name.c_str(), value.c_str());
}
