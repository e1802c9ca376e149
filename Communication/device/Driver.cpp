#include "Communication/device/Driver.h"

namespace driver
{

std::optional<DWORD> Control(HANDLE device, DWORD code, const void* input, DWORD inputSize, void* output,
                             DWORD outputSize) noexcept
{
    if (device == nullptr || device == INVALID_HANDLE_VALUE)
        return std::nullopt;

    DWORD returned = 0;
    if (!DeviceIoControl(device, code, const_cast<void*>(input), inputSize, output, outputSize, &returned, nullptr))
        return std::nullopt;
    return returned;
}

int Request(HANDLE device, const SetupRecord& setup, std::span<Byte> reply) noexcept
{
    reply.front() = 0; // so that an empty reply is a failure
    const auto returned = Control(device, IOCTL_ADAPTER_VENDOR_REQUEST, &setup, sizeof setup, reply.data(),
                                  static_cast<DWORD>(reply.size()));
    return returned && reply.front() == kStatusDone ? static_cast<int>(*returned) : 0;
}

bool Request(HANDLE device, const SetupRecord& setup) noexcept
{
    Byte status[1];
    return Request(device, setup, status) > 0;
}

} // namespace driver
