// How the settings reader throws.
#pragma once

#include "Communication/support/Exceptions.h"
#include "Communication/support/SystemErrorText.h"

#include <optional>

namespace settings_error
{

constexpr ErrorClassCode kClassCode = 16;

constexpr ErrorOperation kLoad = 60;
constexpr ErrorOperation kThrowServerError = 61;
constexpr ErrorOperation kDetectVersion = 62;

constexpr ErrorReason kRegistry = 6;
constexpr ErrorReason kFailed = 8;
constexpr ErrorReason kNoModule = 13;

inline constexpr char kCloseFailed[] =
    "Registry problems: Unknown Error or Insufficient Access Rights or Corrupted Vantor Installation";

} // namespace settings_error

// The registry functions return their error and leave the thread's last error alone, so the error whose text is to be
// appended has to be named.
[[noreturn]] inline void ThrowSettingsError(const std::string& text, std::int32_t importance, ErrorOperation operation,
                                            ErrorReason reason, std::optional<std::uint32_t> systemError = std::nullopt)
{
    throw GlobalSettingsException(systemError ? WithSystemErrorText(text, *systemError) : text, importance,
                                  settings_error::kClassCode, operation, reason);
}
