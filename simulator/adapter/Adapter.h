// The USB adapter: its controller, the firmware's vendor requests, the bulk pipes and the two I2C channels.
#pragma once

#include "simulator/adapter/Chip.h"
#include "simulator/adapter/Transcript.h"

#include <memory>
#include <string>

namespace sim
{

class Adapter
{
public:
    static constexpr unsigned kRight = 0;
    static constexpr unsigned kLeft = 1;

    // It starts plugged in, without firmware and with nothing on its channels.
    Adapter(const Clock& clock, Transcript& bus) : m_clock(clock), m_bus(bus) {}

    // What a person does to it.
    Chip& Connect(unsigned channel, const ChipOptions& options = {});
    void Disconnect(unsigned channel) { m_channels.at(channel).chip.reset(); }
    void Unplug();
    void PlugIn() { m_pluggedIn = true; }
    // As if an earlier program had loaded a firmware with this identity text.
    void Preload(const std::string& identity = "quillo 1.2") { m_identity = identity; }

    [[nodiscard]] bool IsPresent() const { return m_pluggedIn && !(m_backAt && m_clock.IsBefore(*m_backAt)); }
    [[nodiscard]] bool RunsFirmware() const { return m_identity.has_value(); }
    [[nodiscard]] bool IsHeldInReset() const { return m_heldInReset; }
    [[nodiscard]] ByteView ControllerRam() const { return m_controllerRam; }
    [[nodiscard]] unsigned Mode(unsigned channel) const { return m_channels.at(channel).mode; }
    // Changes whenever the adapter leaves the bus, which kills the handles that were open on it.
    [[nodiscard]] int Attachment() const { return m_attachment; }

    // What the driver does to it.
    void SetCpuReset(bool hold);
    void WriteControllerRam(std::size_t address, ByteView data);
    // The length of the reply.
    [[nodiscard]] std::size_t VendorRequest(ByteView setup, ByteBuffer reply);
    void BulkWrite(unsigned pipe, ByteView data);
    void BulkRead(unsigned pipe, ByteBuffer buffer);

private:
    struct Channel
    {
        std::unique_ptr<Chip> chip;
        unsigned mode = 0xFF;
    };

    // A pipe keeps its old bytes until new ones overwrite them.
    struct Pipe
    {
        std::array<std::uint8_t, 64> bytes{};
        std::size_t waiting = 0;
    };

    [[nodiscard]] bool StatusRequest(ByteView setup);
    [[nodiscard]] bool LongWrite(unsigned channel, ByteView setup);
    [[nodiscard]] std::size_t LongRead(unsigned channel, ByteView setup, ByteBuffer reply);
    [[nodiscard]] bool IicWrite(unsigned channel, unsigned device, ByteView message);

    const Clock& m_clock;
    Transcript& m_bus;
    std::array<Channel, 2> m_channels;
    std::array<Pipe, 4> m_pipes;
    std::array<std::uint8_t, 0x2000> m_controllerRam{};
    std::optional<std::string> m_identity;
    bool m_pluggedIn = true;
    bool m_heldInReset = false;
    std::optional<std::uint32_t> m_backAt;
    int m_attachment = 0;
};

} // namespace sim
