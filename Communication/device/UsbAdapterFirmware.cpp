// Loading the Intel HEX image of the firmware into the adapter's USB controller.
#include "Communication/device/UsbAdapter.h"

#include "Communication/device/Driver.h"
#include "Communication/device/ModuleHandle.h"
#include "Communication/win32/Module.h"

#include <charconv>
#include <optional>
#include <tuple>

namespace
{

// A record is ":CCAAAATT" (count, address, type), the data bytes and a checksum byte, all in hexadecimal digits.
constexpr std::size_t kHeaderLength = 9;
constexpr std::size_t kChecksumLength = 2;
constexpr std::size_t kMaxLineLength = 255;
constexpr std::string_view kLineEnd = "\r\n";
constexpr int kDataRecord = 0;
constexpr int kEndRecord = 1;

struct HexRecord
{
    int address = 0;
    int count = 0;
    std::array<Byte, 255> data{};
};

// Takes the next line off the image. Fails at a line that is too long, and when no line end is left.
bool ReadHexLine(std::string_view& image, std::string_view& line) noexcept
{
    const std::size_t length = image.find(kLineEnd);
    if (length > kMaxLineLength)
        return false;

    line = image.substr(0, length);
    image.remove_prefix(length + kLineEnd.size());
    return true;
}

std::optional<int> HexField(std::string_view line, std::size_t offset, std::size_t digits) noexcept
{
    if (offset + digits > line.size())
        return std::nullopt;

    std::uint16_t value = 0;
    const char* end = line.data() + offset + digits;
    if (std::from_chars(line.data() + offset, end, value, 16).ptr != end)
        return std::nullopt;
    return value;
}

std::optional<HexRecord> ParseDataRecord(std::string_view line) noexcept
{
    const auto count = HexField(line, 1, 2);
    const auto address = HexField(line, 3, 4);
    // The checksum's value is not checked, but it has to be there: it must not stand in for a missing data byte.
    if (!count || !address || line.size() < kHeaderLength + 2 * *count + kChecksumLength)
        return std::nullopt;

    HexRecord record{.address = *address, .count = *count};
    for (int i = 0; i < record.count; ++i)
    {
        const auto value = HexField(line, kHeaderLength + 2 * i, 2);
        if (!value)
            return std::nullopt;
        record.data[i] = ByteOf(*value, 0);
    }
    return record;
}

bool WriteCpuControl(HANDLE device, Byte value) noexcept
{
    const VendorWriteRecord record{.setup{.request = REQ_FIRMWARE_LOAD, .value = kControllerCpuControl}, .data = value};
    return driver::Control(device, IOCTL_ADAPTER_VENDOR_WRITE, &record, sizeof record).has_value();
}

[[nodiscard]] bool HoldControllerReset(HANDLE device) noexcept
{
    return WriteCpuControl(device, kControllerHold);
}

[[nodiscard]] bool ReleaseControllerReset(HANDLE device) noexcept
{
    return WriteCpuControl(device, kControllerRun);
}

// The very last byte of the RAM is out of reach: a block has to end before it.
[[nodiscard]] bool WriteControllerRam(HANDLE device, const Byte* data, int address, int count) noexcept
{
    const SetupRecord setup{.request = REQ_FIRMWARE_LOAD, .value = static_cast<std::uint16_t>(address)};
    return address >= 0 && address + count < kControllerRamSize &&
           driver::Move(device, IOCTL_ADAPTER_CONTROLLER_RAM_WRITE, setup, data, count);
}

[[nodiscard]] bool LoadRecords(HANDLE device, std::string_view image) noexcept
{
    int loaded = 0;
    for (std::string_view line; ReadHexLine(image, line);)
    {
        const auto type = line.starts_with(':') ? HexField(line, 7, 2) : std::nullopt;
        if (type == kEndRecord)
            continue; // records after it are loaded too

        const auto record = type == kDataRecord ? ParseDataRecord(line) : std::nullopt;
        if (!record || !WriteControllerRam(device, record->data.data(), record->address, record->count))
            return false;
        loaded += record->count;
    }

    // What is left is either a last line without its line end, which is passed over, or begins with too long a line.
    return loaded > 0 && image.size() <= kMaxLineLength;
}

} // namespace

bool UsbAdapter::DownloadFirmware(HANDLE device, const char* resourceName) noexcept
{
    if (!HoldControllerReset(device))
        return false;

    const bool loaded = LoadRecords(device, win32::ResourceBytes(g_moduleHandle, resourceName, "BIN"));
    std::ignore = ReleaseControllerReset(device); // a controller that did not start fails the open that follows
    return loaded;
}
