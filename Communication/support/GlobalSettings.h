// Reads the platform's named settings through its settings server, which it loads on first use.
#pragma once

#include "Communication/support/DllHandler.h"
#include "Communication/support/GlobalSettingsServer.h"
#include "Communication/support/ServerFactory.h"

#include <optional>
#include <string>

class FileWithStreaming;

// The key of the platform version that this library belongs to.
inline constexpr char kPlatformVersionKey[] = R"(Software\Kelvorn\Vantor\1.9.19)";

// Failures are a GlobalSettingsException, or the DllHandlerException of a module that cannot be used.
class GlobalSettings
{
public:
    // keyPath lies below HKEY_LOCAL_MACHINE. An empty one stands for the newest version of the platform.
    explicit GlobalSettings(std::string keyPath) : m_keyPath(std::move(keyPath)) {}
    GlobalSettings(const GlobalSettings&) = delete;
    GlobalSettings& operator=(const GlobalSettings&) = delete;

    [[nodiscard]] std::string get_value(const std::string& name);
    [[nodiscard]] std::string get_default_value(const std::string& name);

    // False, with the result untouched, when the server does not know the name.
    [[nodiscard]] bool get_value(const std::string& name, std::string& result);
    [[nodiscard]] bool get_default_value(const std::string& name, std::string& result);

    // False, with the result untouched, whatever the server's reason.
    [[nodiscard]] bool try_get_value(const std::string& name, std::string& result, std::uint32_t argument);

    void set_value(const std::string& name, const std::string& value);

    // Tries the class against the installed platform, and reports on every step.
    [[nodiscard]] static bool test_class(FileWithStreaming& out);

private:
    // Does whatever is still missing of the loading, so it may be called before every use.
    void Load();
    void DetectVersion();
    template <class... Extra>
    [[nodiscard]] std::optional<std::string> Fetch(bool (GlobalSettingsServer::*get)(const char*, char*, std::uint32_t*,
                                                                                     Extra...),
                                                   const std::string& name, Extra... extra);
    [[nodiscard]] std::string ValueOrThrow(std::optional<std::string> value);
    [[noreturn]] void ThrowServerError();

    std::unique_ptr<DllHandler> m_dllHandler;
    ServerPtr<GlobalSettingsServer> m_server; // after its module, so that it goes first
    std::string m_keyPath;
};

// Major, minor and build number of a version name such as "1.9.19", in the three upper bytes.
using VersionValue = std::uint32_t;
void ParseVersion(const std::string& name, VersionValue& value);
