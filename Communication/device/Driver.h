// The two forms in which a request reaches the adapter's driver.
#pragma once

#include "Communication/device/AdapterProtocol.h"

#include <optional>
#include <span>

namespace driver
{

// One synchronous control call: the byte count that the driver reports, or nothing when the call fails. Nothing is
// sent through a handle that is not open.
[[nodiscard]] std::optional<DWORD> Control(HANDLE device, DWORD code, const void* input = nullptr, DWORD inputSize = 0,
                                           void* output = nullptr, DWORD outputSize = 0) noexcept;

// A control call that moves a block; true only when the driver reports all of it as moved.
template <class Record>
[[nodiscard]] bool Move(HANDLE device, DWORD code, const Record& record, const Byte* block, int count) noexcept
{
    // An outgoing block travels in the output parameter too, where the driver only reads it.
    const auto size = static_cast<DWORD>(count);
    return Control(device, code, &record, sizeof record, const_cast<Byte*>(block), size) == size;
}

// A vendor request: the length of the reply with its status byte, or 0 unless the adapter reports the request done.
[[nodiscard]] int Request(HANDLE device, const SetupRecord& setup, std::span<Byte> reply) noexcept;

// A vendor request whose reply is the status byte alone.
[[nodiscard]] bool Request(HANDLE device, const SetupRecord& setup) noexcept;

} // namespace driver
