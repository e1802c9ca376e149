// Finding the newest installed version of the platform.
#include "Communication/support/GlobalSettings.h"

#include "Communication/support/SettingsError.h"
#include "Communication/win32/RegistryKey.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace settings_error;

namespace
{

constexpr char kPlatformKey[] = R"(Software\Kelvorn\Vantor)";

void Require(LSTATUS status, const char* failure)
{
    if (status != ERROR_SUCCESS)
        ThrowSettingsError(std::string(failure) + kPlatformKey, ImportanceLevel::Low, kDetectVersion, kRegistry,
                           status);
}

std::vector<std::string> PlatformSubkeys()
{
    win32::RegistryKey key;
    Require(key.Open(HKEY_LOCAL_MACHINE, kPlatformKey, KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS),
            "Error in RegOpenKeyEx - could not open key: ");

    DWORD count = 0;
    DWORD longest = 0;
    Require(RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr),
            "Error in RegQueryInfoKey - could not obtain key info: ");

    std::vector<std::string> names;
    std::vector<char> name(longest + 1);
    LSTATUS status = ERROR_SUCCESS;
    for (DWORD index = 0; index < count && status == ERROR_SUCCESS; ++index)
    {
        DWORD length = longest + 1;
        status = RegEnumKeyExA(key.Get(), index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_SUCCESS)
            names.emplace_back(name.data());
    }

    if (const LSTATUS closed = key.Close(); closed != ERROR_SUCCESS)
        ThrowSettingsError(kCloseFailed, ImportanceLevel::Critical, kDetectVersion, kRegistry, closed);
    if (status != ERROR_NO_MORE_ITEMS)
        Require(status, "Error in RegEnumKey - could not obtain sub-key on key: ");
    return names;
}

VersionValue ValueOf(const std::string& name)
{
    VersionValue value = 0;
    ParseVersion(name, value);
    return value;
}

} // namespace

void ParseVersion(const std::string& name, VersionValue& value)
{
    value = 0;
    if (name.size() < 5 || name.size() > 9)
        return;

    // Where a dot is missing, the next number is read from the same text again.
    const auto afterDot = [](const std::string& text) { return text.substr(text.find('.') + 1); };
    const auto store = [&](const std::string& text, int shift) {
        const long number = std::strtol(text.c_str(), nullptr, 10);
        if (number > 255)
            return false;
        value |= static_cast<VersionValue>(number & 0xFF) << shift;
        return true;
    };

    const std::string rest = afterDot(name);
    if (store(name, 24) && !rest.starts_with('0') && store(rest, 16))
        store(afterDot(rest), 8);
}

void GlobalSettings::DetectVersion()
{
    std::vector<std::string> names = PlatformSubkeys();
    std::erase_if(names, [](const std::string& name) {
        return !name.starts_with('1') || name.find_first_not_of("0123456789.") != std::string::npos;
    });
    if (names.empty())
        ThrowSettingsError(std::string("No vantor 1 versions detected: ") + kPlatformKey, ImportanceLevel::Low,
                           kDetectVersion, kFailed);

    // Of names with the same value, the one that was enumerated last wins.
    const auto newest = std::ranges::max_element(names.rbegin(), names.rend(), {}, ValueOf);
    m_keyPath = std::string(kPlatformKey) + '\\' + *newest;
}
