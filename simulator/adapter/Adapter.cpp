#include "simulator/adapter/Adapter.h"

#include <algorithm>

namespace sim
{
namespace
{

constexpr std::uint8_t Status(bool done)
{
    return done ? 1 : 0;
}

std::string DescribeTransfer(unsigned channel, const char* verb, unsigned device, const std::string& what, bool done)
{
    return std::to_string(channel) + verb + Hex(device) + ": " + what + (done ? "" : " (no answer)");
}

} // namespace

Chip& Adapter::Connect(unsigned channel, const ChipOptions& options)
{
    auto& chip = m_channels.at(channel).chip;
    chip = std::make_unique<Chip>(options, m_clock, 100 * (channel + 1));
    return *chip;
}

void Adapter::Unplug()
{
    m_pluggedIn = false;
    m_heldInReset = false;
    m_identity.reset();
    m_controllerRam = {};
    ++m_attachment;
}

// No 8051 code is run here. A program counts as working when it begins with a long jump and holds an identity text.
void Adapter::SetCpuReset(bool hold)
{
    constexpr std::size_t kIdentityAddress = 0x131E;
    constexpr std::uint32_t kRestartMs = 2500;

    Expect(hold || m_heldInReset, "controller: released without having been held");
    m_heldInReset = hold;
    m_identity.reset();
    if (hold || m_controllerRam[0] != 0x02 || m_controllerRam[kIdentityAddress] == 0)
        return;

    const ByteView text = ControllerRam().subspan(kIdentityAddress);
    m_identity.emplace(text.begin(), std::ranges::find(text, 0));
    m_backAt = m_clock.now + kRestartMs;
    ++m_attachment;
}

void Adapter::WriteControllerRam(std::size_t address, ByteView data)
{
    Expect(m_heldInReset, "controller: RAM written while the CPU runs");
    Expect(address + data.size() <= m_controllerRam.size(), "controller: write beyond its RAM");
    std::ranges::copy(data, m_controllerRam.begin() + address);
}

std::size_t Adapter::VendorRequest(ByteView setup, ByteBuffer reply)
{
    const unsigned request = setup[0];
    const unsigned value = WordAt(setup, 2);
    const unsigned index = WordAt(setup, 4);

    switch (request)
    {
    case 0xB0:
        Expect(value == 0 && index == 0 && reply.size() == 256, "malformed identity request");
        reply[0] = Status(true);
        std::ranges::copy(*m_identity, &reply[1]);
        return 1 + m_identity->size();

    case 0xB3:
    case 0xB4:
        return LongRead(request - 0xB3, setup, reply);

    case 0xBE:
    case 0xBF: {
        Expect(value <= 0x0F && index == 0 && reply.size() == 2, "malformed line level request");
        const auto& chip = m_channels[request - 0xBE].chip;
        reply[0] = Status(true);
        reply[1] = chip ? chip->LineLevel(value) : 1; // an open line is taken to read high
        m_bus.Add([&] { return std::to_string(request - 0xBE) + " level " + std::to_string(value); });
        return 2;
    }

    case 0xC0:
        Expect(index == 0 && reply.size() == 64, "malformed echo request");
        reply[0] = Status(true);
        std::ranges::copy(setup.subspan(2, 2), &reply[1]);
        return 3;

    default:
        Expect(reply.size() == 1, "the reply to this request is one byte");
        reply[0] = Status(StatusRequest(setup));
        return 1;
    }
}

bool Adapter::StatusRequest(ByteView setup)
{
    const unsigned request = setup[0];
    const unsigned low = setup[2];
    const unsigned high = setup[3];
    const unsigned index = WordAt(setup, 4);

    switch (request)
    {
    case 0xB1:
    case 0xB2:
        return IicWrite(request - 0xB1, low, setup.subspan(3));

    case 0xB5:
    case 0xB6:
        Expect(high == 0 && index == 0, "malformed mode request");
        m_channels[request - 0xB5].mode = low;
        m_bus.Add([&] { return std::to_string(request - 0xB5) + " mode " + std::to_string(low); });
        return true;

    case 0xB7:
    case 0xB8:
        return LongWrite(request - 0xB7, setup);

    case 0xB9:
    case 0xBA:
        Expect(low <= 0x0F && high <= 0x0F && index == 0, "malformed control line request");
        if (const auto& chip = m_channels[request - 0xB9].chip)
            chip->SetLine(low, high);
        m_bus.Add([&] {
            return std::to_string(request - 0xB9) + " lines " + std::to_string(low) + ' ' + std::to_string(high);
        });
        return true;

    case 0xBB:
        Expect(low <= 1 && high == 0 && index == 0, "malformed switch request");
        m_bus.Add([&] { return "switch " + std::to_string(low); });
        return true;

    default:
        throw Violation("unknown vendor request");
    }
}

// Sends what the pipes hold, whether or not it is new.
bool Adapter::LongWrite(unsigned channel, ByteView setup)
{
    const bool carriesByte = setup[4] == 65;
    const std::size_t first = carriesByte ? 64 : setup[4];
    const std::size_t second = setup[5];
    Expect(first <= 64 && second <= 64 && (second == 0 || first == 64) && (carriesByte ? second == 64 : setup[3] == 0),
           "malformed write request");

    std::array<std::uint8_t, 129> message{};
    std::copy_n(m_pipes[0].bytes.begin(), first, message.begin());
    std::copy_n(m_pipes[1].bytes.begin(), second, &message[first]);
    message.back() = setup[3];
    return IicWrite(channel, setup[2], ByteView(message).first(setup[4] + second));
}

std::size_t Adapter::LongRead(unsigned channel, ByteView setup, ByteBuffer reply)
{
    const std::size_t direct = setup[3];
    const std::size_t first = setup[4];
    const std::size_t second = setup[5];
    Expect(direct >= 1 && direct <= 63 && first <= 64 && second <= 64 && (first == 0 || direct == 63) &&
               (second == 0 || first == 64) && reply.size() == direct + 1,
           "malformed read request");

    std::array<std::uint8_t, 191> data{};
    const std::size_t count = direct + first + second;
    const auto& chip = m_channels[channel].chip;
    const bool done = chip && chip->Read(setup[2], ByteBuffer(data).first(count));
    m_bus.Add([&] { return DescribeTransfer(channel, " read ", setup[2], std::to_string(count) + " bytes", done); });

    reply[0] = Status(done);
    std::copy_n(data.begin(), direct, &reply[1]);
    std::copy_n(&data[direct], first, m_pipes[2].bytes.begin());
    std::copy_n(&data[direct + first], second, m_pipes[3].bytes.begin());
    m_pipes[2].waiting = done ? first : 0;
    m_pipes[3].waiting = done ? second : 0;
    return reply.size();
}

bool Adapter::IicWrite(unsigned channel, unsigned device, ByteView message)
{
    const auto& chip = m_channels[channel].chip;
    const bool done = chip && chip->Write(device, message);
    m_bus.Add([&] { return DescribeTransfer(channel, " write ", device, Hex(message), done); });
    return done;
}

void Adapter::BulkWrite(unsigned pipe, ByteView data)
{
    Expect(pipe <= 1 && data.size() <= 64, "malformed bulk write");
    std::ranges::copy(data, m_pipes[pipe].bytes.begin());
}

void Adapter::BulkRead(unsigned pipe, ByteBuffer buffer)
{
    Expect(pipe == 2 || pipe == 3, "bulk read from a pipe that carries nothing in");
    Expect(!buffer.empty() && buffer.size() == m_pipes[pipe].waiting, "bulk read of other than the bytes waiting");
    std::copy_n(m_pipes[pipe].bytes.begin(), std::exchange(m_pipes[pipe].waiting, 0), buffer.begin());
}

} // namespace sim
