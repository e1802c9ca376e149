// The operating system's own words for an error.
#pragma once

#include <cstdint>
#include <string>

// Appends the text of the thread's last error, with its CR LF, if the system has one. Then `fatal` ends the process
// with the whole text, or else `showBox` shows it.
void AppendSystemErrorText(std::string& text, bool fatal, bool showBox);

// For an error that was saved right after the failed call: building `text` may have changed the last error since.
[[nodiscard]] std::string WithSystemErrorText(std::string text, std::uint32_t error);
