// Writes printf-style text to the debugger output.
#pragma once

// The text is cut at 16383 characters. The COM server writes it as wide text.
void DebugPrint(const char* format, ...) noexcept;
