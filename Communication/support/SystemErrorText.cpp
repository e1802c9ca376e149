#include "Communication/support/SystemErrorText.h"

#include <windows.h>

#include <memory>

namespace
{

struct LocalFreer
{
    void operator()(char* buffer) const noexcept { LocalFree(buffer); }
};

} // namespace

void AppendSystemErrorText(std::string& text, bool fatal, bool showBox)
{
    char* buffer = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM, nullptr,
        GetLastError(), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&buffer), 0, nullptr);
    const std::unique_ptr<char, LocalFreer> systemText(buffer);
    if (length > 0)
        text.append(systemText.get(), length);

    if (fatal)
        FatalAppExitA(0, text.c_str());
    else if (showBox)
        MessageBoxA(nullptr, text.c_str(), "Error", MB_OK | MB_ICONINFORMATION);
}

std::string WithSystemErrorText(std::string text, std::uint32_t error)
{
    SetLastError(error);
    AppendSystemErrorText(text, false, false);
    return text;
}
