#include "tests/device/Rigs.h"

#include <climits>

namespace
{

const std::string kUnprotect =
    Traffic("0 write 28: 03 11 00 | 02 40 00 | 04 00 00 | 02 03 A8 | 05 00 00 | 03 00 08 | 11 03 00");
const std::string kProtect =
    Traffic("0 write 28: 03 11 00 | 02 40 00 | 04 00 00 | 02 03 A8 | 05 00 00 | 03 00 00 | 11 00 00");

const Bytes kTen{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

} // namespace

TEST_CASE("a block written to the EEPROM lies there, between untouched neighbours, and reads back")
{
    ChipRig rig({}, kLeft);
    const std::pair<int, int> blocks[] = {{0, 1}, {63, 2}, {128, 64}, {0x1FF, 65}, {0x1235, 1000}, {0xFF7F, 129}};
    for (const auto& [address, count] : blocks)
    {
        const GuardedBuffer data(Noise(count, address));
        sim::ChipMemory expected = rig.chip.memory;
        Place(expected.storage, address, data.Content());
        CHECK(rig.access.WriteEEPSpace(kLeft, kOld, 64, address, count, data.Data()));
        CHECK(rig.chip.memory == expected);
        CHECK(rig.chip.eeprom.writeProtected);

        const GuardedBuffer buffer(count);
        CHECK(rig.access.ReadEEPSpace(kLeft, kOld, 64, address, count, buffer.Data(), count));
        CHECK(buffer.Content() == data.Content());
    }
}

TEST_CASE_FIXTURE(ChipRig, "EEPROM transfers are cut at the page, and writes are framed by the protection")
{
    Bytes buffer(10);
    CHECK(access.WriteEEPSpace(kRight, kOld, 64, 0x013C, 10, kTen.data()));
    CHECK(access.ReadEEPSpace(kRight, kOld, 64, 0x013C, 10, buffer.data()));
    CHECK(bus.Take() == kUnprotect + Traffic(R"(
        0 write 50: 01 3C 01 02 03 04
        sleep 21
        0 write 50: 01 40 05 06 07 08 09 0A
        sleep 21)") + kProtect +
                            Traffic(R"(
        0 write 50: 01 3C
        0 read 50: 4 bytes
        0 write 50: 01 40
        0 read 50: 6 bytes)"));

    CHECK(access.WriteEEPSpace(kRight, kOld, 64, 0, 0, kTen.data()));
    CHECK(access.ReadEEPSpace(kRight, kOld, 64, 0, 0, buffer.data()));
    CHECK(bus.Take() == kUnprotect + kProtect);
}

TEST_CASE("a page that the EEPROM refuses is tried once more, and the protection returns either way")
{
    for (const bool readyInTime : {true, false})
    {
        ChipRig rig;
        rig.chip.eeprom.programmingMs = readyInTime ? 30 : 100;
        CHECK(rig.access.WriteEEPSpace(kRight, kOld, 64, 55, 10, kTen.data()) == readyInTime);
        CHECK(rig.bus.Take() == kUnprotect + Traffic(R"(
            0 write 50: 00 37 .. (11 bytes)
            sleep 21
            0 write 50: 00 40 0A (no answer)
            sleep 21)") + (readyInTime ? "0 write 50: 00 40 0A\n" : "0 write 50: 00 40 0A (no answer)\n") +
                                    "sleep 21\n" + kProtect);
    }
}

TEST_CASE_FIXTURE(ChipRig, "nothing is written when the protection could not be lifted")
{
    driver.Inject(1, Fault::BadStatus);
    CHECK_FALSE(access.WriteEEPSpace(kRight, kOld, 64, 0, 10, kTen.data()));
    CHECK(bus.Take() == kProtect);
    CHECK(debuggerOutput == (kPlugIn ? Texts{"RemoveEEPWriteProtection failed\n"} : Texts{}));
}

TEST_CASE_FIXTURE(ChipRig, "an EEPROM block that would wrap round onto other data fails before any transfer")
{
    Bytes bytes(65);
    const struct
    {
        int pageSize, address, count;
    } cases[] = {{64, -1, 2}, {64, 0xFFFF, 2}, {64, 0x10000, 1}, {64, INT_MAX, 2}, {64, 2, INT_MAX}, {0, 0, 2}};
    for (const auto& row : cases)
    {
        CHECK_FALSE(access.ReadEEPSpace(kRight, kOld, row.pageSize, row.address, row.count, bytes.data()));
        CHECK_FALSE(access.WriteEEPSpace(kRight, kOld, row.pageSize, row.address, row.count, bytes.data()));
    }
    CHECK_FALSE(access.ReadAnEEPPage(kRight, kOld, 64, 0, 65, bytes.data()));
    CHECK_FALSE(access.WriteAnEEPPage(kRight, kOld, 64, 63, 2, bytes.data()));
    CHECK_FALSE(access.ReadEEPSpace(kRight, kOld, 64, 0, 1, nullptr));
    CHECK_FALSE(access.ReadEEPSpace(kRight, kOld, 64, 0, 10, bytes.data(), 9));
    CHECK(usb.Take().empty());
}

TEST_CASE_FIXTURE(ChipRig, "of a page that arrived in part, only the plug-in hands out the part")
{
    Bytes expected(65, 0xCC);
    Place(expected, 0, Slice(chip.memory.storage, 63, kPlugIn ? 64 : 1));

    const GuardedBuffer buffer(65);
    driver.Inject(12, Fault::CallFails); // the pipe with the second page's last byte
    CHECK_FALSE(access.ReadEEPSpace(kRight, kOld, 64, 63, 65, buffer.Data()));
    CHECK(buffer.Content() == expected);
}
