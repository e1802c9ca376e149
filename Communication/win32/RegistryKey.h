// The owner of an open registry key.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

namespace win32
{

class RegistryKey
{
public:
    [[nodiscard]] LSTATUS Open(HKEY parent, const char* path, REGSAM access) noexcept
    {
        HKEY key = nullptr;
        const LSTATUS status = RegOpenKeyExA(parent, path, 0, access, &key);
        m_key.reset(status == ERROR_SUCCESS ? key : nullptr);
        return status;
    }

    // Opens the key, creating it and its missing parents first.
    [[nodiscard]] LSTATUS Create(HKEY parent, const char* path, REGSAM access) noexcept
    {
        HKEY key = nullptr;
        const LSTATUS status =
            RegCreateKeyExA(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key, nullptr);
        m_key.reset(status == ERROR_SUCCESS ? key : nullptr);
        return status;
    }

    // For callers that report a failure to close; all others leave it to the destructor.
    [[nodiscard]] LSTATUS Close() noexcept { return m_key ? RegCloseKey(m_key.release()) : ERROR_SUCCESS; }

    [[nodiscard]] HKEY Get() const noexcept { return m_key.get(); }

private:
    struct Closer
    {
        void operator()(HKEY key) const noexcept { RegCloseKey(key); }
    };

    std::unique_ptr<std::remove_pointer_t<HKEY>, Closer> m_key;
};

} // namespace win32
