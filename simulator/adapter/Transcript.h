// A readable record of traffic, one line for each event.
#pragma once

#include "simulator/adapter/Model.h"

#include <string>
#include <utility>

namespace sim
{

class Transcript
{
public:
    void Enable(bool enabled) { m_enabled = enabled; }

    // `describe` runs only while recording, so that an unobserved simulator allocates nothing.
    template <class Describe>
    void Add(Describe describe)
    {
        if (m_enabled)
            m_text += describe() + '\n';
    }

    // Everything since the last call.
    [[nodiscard]] std::string Take() { return std::exchange(m_text, {}); }

private:
    bool m_enabled = false;
    std::string m_text;
};

// "0A 1B"; more than ten bytes are shortened to "0A 1B .. (127 bytes)".
[[nodiscard]] std::string Hex(ByteView bytes);
[[nodiscard]] std::string Hex(unsigned number);

} // namespace sim
