#include "tests/device/Rigs.h"

namespace
{

struct Ram
{
    std::string name;
    Bytes sim::ChipMemory::*cells;
    int wordSize;
    decltype(&ChipAccess::ReadXramSpace) read;
    decltype(&ChipAccess::WriteXramSpace) write;
};

const Ram kX{"X", &sim::ChipMemory::x, 2, &ChipAccess::ReadXramSpace, &ChipAccess::WriteXramSpace};
const Ram kY{"Y", &sim::ChipMemory::y, 2, &ChipAccess::ReadYramSpace, &ChipAccess::WriteYramSpace};
const Ram kP{"P", &sim::ChipMemory::p, 4, &ChipAccess::ReadPramSpace, &ChipAccess::WritePramSpace};

} // namespace

TEST_CASE("a block written to RAM lies in the chip, between untouched neighbours, and reads back")
{
    // One word, lengths around the chunk sizes of both word sizes, and a block that ends with the last word.
    const std::pair<int, int> blocks[] = {{0, 1},       {0x00FF, 31}, {0x1235, 32}, {0x7FFF, 47}, {0x8001, 48},
                                          {0x2FF0, 63}, {0x0301, 64}, {0x4444, 95}, {0xABCD, 96}, {0xFC00, 1024}};
    for (const auto& [version, channel] : {std::pair(kOld, kLeft), std::pair(kNew, kRight)})
    {
        ChipRig rig({.version = version}, channel);
        for (const Ram& ram : {kX, kY, kP})
        {
            for (const auto& [address, words] : blocks)
            {
                const int size = words * ram.wordSize;
                INFO(ram.name, " RAM, ", size, " bytes");
                const GuardedBuffer data(Noise(size, address));
                sim::ChipMemory expected = rig.chip.memory;
                Place(expected.*ram.cells, address * ram.wordSize, data.Content());
                CHECK((rig.access.*ram.write)(channel, version, address, size, data.Data(), ram.wordSize));
                CHECK(rig.chip.memory == expected);

                const GuardedBuffer buffer(size);
                CHECK((rig.access.*ram.read)(channel, version, address, size, buffer.Data(), ram.wordSize));
                CHECK(buffer.Content() == data.Content());
            }
        }
    }
}

TEST_CASE("every chunk of a RAM read follows its own preamble")
{
    const struct
    {
        const Ram& ram;
        ChipVersion version;
        int address;
        int size;
        const char* traffic;
    } cases[] = {
        {kY, kOld, 0x0100, 380, R"(
            0 write 28: 02 00 00 | 03 00 01 | 0F 00 00
            0 read 28: 190 bytes
            0 write 28: 02 00 00 | 03 5F 01 | 0F 00 00
            0 read 28: 190 bytes)"},
        {kX, kNew, 0x7FFFFFFF, 192, R"(
            0 write 28: 02 00 00 | 03 FF FF | 0D 00 00
            0 read 28: 190 bytes
            0 write 28: 02 00 00 | 03 5E 00 | 0D 00 00
            0 read 28: 2 bytes)"},
        {kP, kOld, 0x1234, 192, R"(
            0 write 28: 03 04 00 | 08 34 12 | 03 1A 80 | 13 03 04
            0 read 28: 188 bytes
            0 write 28: 03 04 00 | 08 63 12 | 03 1A 80 | 13 03 04
            0 read 28: 4 bytes)"},
        {kP, kNew, 0x1234, 188, R"(
            0 write 28: 03 04 00 | 08 34 12 | 03 E3 8F | 13 03 04
            0 read 28: 188 bytes)"},
    };
    for (const auto& row : cases)
    {
        ChipRig rig({.version = row.version});
        Bytes buffer(row.size);
        CHECK((rig.access.*row.ram.read)(kRight, row.version, row.address, row.size, buffer.data(), row.ram.wordSize));
        CHECK(rig.bus.Take() == Traffic(row.traffic));
    }
}

TEST_CASE("every chunk of a RAM write follows its own preamble")
{
    const struct
    {
        const Ram& ram;
        ChipVersion version;
        int size;
        const char* traffic;
    } cases[] = {
        {kX, kOld, 200, R"(
            0 write 28: 02 00 00 | 03 00 01 | 09 77 .. (127 bytes)
            0 write 28: 02 00 00 | 03 3F 01 | 09 77 .. (75 bytes))"},
        {kY, kNew, 2, "0 write 28: 02 00 00 | 03 00 01 | 0B 77 77"},
        {kP, kOld, 128, R"(
            0 write 28: 03 04 00 | 08 00 01 | 03 1E 80 | 13 77 .. (125 bytes)
            0 write 28: 03 04 00 | 08 1F 01 | 03 1E 80 | 13 77 77 77 77)"},
        {kP, kNew, 4, "0 write 28: 03 04 00 | 08 00 01 | 03 EF 8F | 13 77 77 77 77"},
    };
    for (const auto& row : cases)
    {
        ChipRig rig({.version = row.version});
        const Bytes data(row.size, 0x77);
        CHECK((rig.access.*row.ram.write)(kRight, row.version, 0x0100, row.size, data.data(), row.ram.wordSize));
        CHECK(rig.bus.Take() == Traffic(row.traffic));
    }
}

TEST_CASE_FIXTURE(ChipRig, "an empty block succeeds, and one that cannot be moved fails, without a transfer")
{
    Bytes bytes(400);
    CHECK(access.ReadXramSpace(kRight, kOld, 0, 0, nullptr, 2));
    CHECK(access.WriteXramSpace(kRight, kOld, 0, -3, bytes.data(), 2));

    CHECK_FALSE(access.ReadXramSpace(kRight, kOld, 0, 3, bytes.data(), 2));
    CHECK_FALSE(access.WritePramSpace(kRight, kOld, 0, 202, bytes.data(), 4));
    CHECK_FALSE(access.ReadXramSpace(kRight, kOld, 0, 2, bytes.data(), 0));
    CHECK_FALSE(access.ReadXramSpace(kRight, kOld, 0, 192, bytes.data(), 192));
    CHECK_FALSE(access.WriteXramSpace(kRight, kOld, 0, 65, bytes.data(), 65));
    CHECK_FALSE(access.WriteXramSpace(kRight, kOld, 0, 2, nullptr, 2));

    CHECK_FALSE(access.ReadAdcSpace(kRight, kOld, 0, 192, bytes.data()));
    CHECK_FALSE(access.ReadAdcSpace(kRight, kOld, 0, -1, bytes.data()));
    CHECK_FALSE(access.WriteAdcSpace(kRight, kOld, 0, 130, bytes.data()));
    CHECK_FALSE(access.WriteAdcSpace(kRight, kOld, 0, -1, bytes.data()));
    CHECK(usb.Take().empty());
}

TEST_CASE("an ADC transfer is framed by the channel mode and, on a new chip, the access switch")
{
    const std::pair<ChipVersion, const char*> cases[] = {
        {kOld, R"(
            0 mode 0
            0 write 2A: 10 01 .. (129 bytes)
            0 mode 0
            0 read 2A: 191 bytes)"},
        {kNew, R"(
            0 mode 0
            0 write 2F: 00 80
            0 write 2A: 10 01 .. (129 bytes)
            0 write 2F: 00 88
            0 mode 1
            0 mode 0
            0 write 2F: 00 80
            0 read 2A: 191 bytes
            0 write 2F: 00 88
            0 mode 1)"},
    };
    Bytes data = Noise(129, 1);
    Place(data, 0, {0x10, 0x01});
    for (const auto& [version, traffic] : cases)
    {
        ChipRig rig({.version = version});
        sim::ChipMemory expected = rig.chip.memory;
        Place(expected.adc, 0, data);

        const GuardedBuffer buffer(191);
        CHECK(rig.access.WriteAdcSpace(kRight, version, 7, 129, data.data()));
        CHECK(rig.access.ReadAdcSpace(kRight, version, 9, 191, buffer.Data()));
        CHECK(rig.bus.Take() == Traffic(traffic));
        CHECK(rig.chip.memory == expected);
        CHECK(buffer.Content() == Slice(expected.adc, 0, 191));
    }
}

TEST_CASE("a failed mode change stops an ADC read but not a write, and a failed transfer leaves the access on")
{
    ChipRig rig({.version = kNew});
    Byte bytes[4]{};
    rig.driver.Inject(1, Fault::BadStatus);
    CHECK_FALSE(rig.access.ReadAdcSpace(kRight, kNew, 0, 4, bytes));
    CHECK(rig.bus.Take().empty());

    rig.driver.Inject(1, Fault::BadStatus);
    CHECK(rig.access.WriteAdcSpace(kRight, kNew, 0, 4, bytes));

    rig.driver.Inject(6, Fault::ShortReply);
    CHECK_FALSE(rig.access.ReadAdcSpace(kRight, kNew, 0, 4, bytes));
    CHECK(rig.chip.adcAccess);
    CHECK(rig.adapter.Mode(kRight) == 0);
}

TEST_CASE("an ADC transfer fails if the access cannot be switched off, or the mode not be put back")
{
    ChipRig rig({.version = kNew});
    Byte bytes[4]{};
    const std::function<bool()> transfers[] = {[&] { return rig.access.ReadAdcSpace(kRight, kNew, 0, 4, bytes); },
                                               [&] { return rig.access.WriteAdcSpace(kRight, kNew, 0, 4, bytes); }};
    for (const auto& transfer : transfers)
    {
        const int before = rig.driver.Requests();
        REQUIRE(transfer());
        const int requests = rig.driver.Requests() - before;
        for (const auto& [request, accessStaysOn] : {std::pair(requests - 1, true), std::pair(requests, false)})
        {
            rig.driver.Inject(request, Fault::BadStatus);
            CHECK_FALSE(transfer());
            CHECK(rig.chip.adcAccess == accessStaysOn);
        }
    }
}
