// The device log: a line for every chip command and every I2C transfer.
#include "Communication/device/UsbAdapter.h"

#include <exception>
#include <string>

namespace
{

constexpr char kLogPath[] = "C:\\quilloDeviceLog.txt";

// The NUL is part of the file's format.
constexpr std::string_view kRecordEnd("\r\n\0", 3);

// `compose` runs only while the log is open, so that a transfer otherwise formats and allocates nothing.
template <class Compose>
void WriteRecord(const win32::FileHandle& log, Compose compose) noexcept
{
    if (!log.IsOpen())
        return;

    try
    {
        std::string record = compose();
        record += kRecordEnd;
        DWORD written = 0;
        WriteFile(log.Get(), record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
    }
    catch (const std::exception&)
    {
        // No memory for the line: a diagnostic must not fail the transfer that it describes.
    }
}

} // namespace

// The file is never created here: its existence is what switches the log on.
win32::FileHandle UsbAdapter::OpenLog() noexcept
{
    return win32::FileHandle(
        CreateFileA(kLogPath, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

void UsbAdapter::LogWrite(std::string_view text) noexcept
{
    WriteRecord(m_logHandle, [&] { return std::string(text); });
}

void UsbAdapter::LogTransfer(bool isWrite, bool succeeded, const Byte* bytes, int count) noexcept
{
    WriteRecord(m_logHandle, [&] {
        constexpr char kDigits[] = "0123456789ABCDEF";
        std::string line = isWrite ? "\t\t-> " : "\t\t<- ";
        if (!succeeded)
            line += "(Failed) ";
        for (int i = 0; bytes && i < count; ++i)
            line += {kDigits[bytes[i] >> 4], kDigits[bytes[i] & 0x0F], ' '};
        return line;
    });
}
