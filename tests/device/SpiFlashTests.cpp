#include "tests/device/Rigs.h"

#include <climits>

namespace
{

struct FlashRig : ChipRig
{
    FlashRig() : ChipRig({.version = kNew}) {}
};

const std::string kReady = RegisterRead("10 01");
const std::string kEnable = RegisterWrite("40 00", "20 20") + Traffic("0 write 28: 03 DA 8F | 13 00 00");
const std::string kDisable = Traffic("0 write 28: 03 DA 8F | 13 8C 00") + RegisterWrite("40 00", "00 20");
constexpr int kEnableRequests = 14;
constexpr int kReadyRequests = 14;
constexpr int kReadyChecks = kPlugIn ? 11 : 100;

// What the COM server puts between the selection of a page and the word offset.
const std::string kPageStatus = kPlugIn ? "" : Traffic(R"(
    0 write 28: 03 C8 8F | 13
    0 read 28: 4 bytes
    0 write 28: 03 AC 8F)");

} // namespace

TEST_CASE("a block written to the flash lies there, between untouched neighbours, and reads back")
{
    const std::pair<int, int> blocks[] = {{0, 1},       {7, 1},        {63, 2},       {256, 128},
                                          {0x1FF, 130}, {0xFFC1, 999}, {0x1FF7F, 129}};
    for (const int pageSize : {64, 128})
    {
        ChipRig rig({.version = kNew, .flashPageSize = static_cast<std::size_t>(pageSize)}, kLeft);
        rig.chip.flash.busyPollsAfterProgramming = 2;
        Place(rig.chip.memory.peripherals, 2 * 0x40, {0x00, 0x20}); // as every write leaves it
        for (const auto& [address, count] : blocks)
        {
            const GuardedBuffer data(Noise(count, address));
            sim::ChipMemory expected = rig.chip.memory;
            Place(expected.storage, address, data.Content());
            CHECK(rig.access.WriteSPISpace(kLeft, kNew, pageSize, address, count, data.Data()));
            CHECK(rig.chip.memory == expected);
            CHECK_FALSE(rig.chip.flash.enabledByCommand);

            const GuardedBuffer buffer(count);
            CHECK(rig.access.ReadSPISpace(kLeft, kNew, pageSize, address, count, buffer.Data()));
            CHECK(buffer.Content() == data.Content());
        }
    }
}

TEST_CASE_FIXTURE(FlashRig, "the flash is read in whole words, page by page")
{
    Bytes buffer(10);
    CHECK(access.ReadSPISpace(kRight, kNew, 128, 0x1237B, 10, buffer.data()));
    CHECK(bus.Take() == kReady + Traffic("0 write 28: 03 A0 8F | 13 00 01 | 13 00 23") + kPageStatus +
                            Traffic("0 write 28: 13 3D 00 | 13\n0 read 28: 8 bytes") + (kPlugIn ? "" : kReady) +
                            Traffic("0 write 28: 03 A0 8F | 13 00 01 | 13 80 23") + kPageStatus +
                            Traffic("0 write 28: 13 00 00 | 13\n0 read 28: 8 bytes"));
}

TEST_CASE_FIXTURE(FlashRig, "a partial page is read before it is written, and a whole one is not")
{
    chip.memory.storage[0x10080] = 0x55;
    const Bytes data(132, 0x77);
    CHECK(access.WriteSPISpace(kRight, kNew, 128, 0x100FC, 132, data.data()));

    const std::string again = kPlugIn ? "" : kReady;
    CHECK(bus.Take() ==
          kEnable + kReady + Traffic("0 write 28: 03 A0 8F | 13 00 01 | 13 80 00") + kPageStatus +
              Traffic("0 write 28: 13 00 00 | 13\n0 read 28: 130 bytes") + again +
              Traffic("0 write 28: 03 B3 8F | 13 00 01 | 13 80 00 | 13 55 .. (129 bytes) | 03 C2 8F | 13 00 40") +
              kReady + again +
              Traffic("0 write 28: 03 B3 8F | 13 00 01 | 13 00 01 | 13 77 .. (129 bytes) | 03 C2 8F | 13 00 40") +
              again + kDisable);
}

TEST_CASE_FIXTURE(FlashRig, "a busy flash is polled a limited number of times")
{
    Bytes buffer(2);
    chip.flash.busyPolls = kReadyChecks - 1;
    CHECK(access.ReadSPISpace(kRight, kNew, 128, 0, 2, buffer.data()));
    CHECK(Occurrences(bus.Take(), kReady + "sleep 1\n") == kReadyChecks - 1);

    chip.flash.busyPolls = kReadyChecks;
    CHECK_FALSE(access.ReadSPISpace(kRight, kNew, 128, 0, 2, buffer.data()));
    CHECK(Occurrences(bus.Take(), "03 A0 8F") == 0);
}

TEST_CASE_FIXTURE(FlashRig, "a flash that is not ready fails the write of a partial page too")
{
    const Bytes before = chip.memory.storage;
    const Bytes data(4);
    chip.flash.busyPolls = kReadyChecks; // ready again just when the merge read would begin
    CHECK_FALSE(access.WriteSPISpace(kRight, kNew, 128, 130, 4, data.data()));
    CHECK(chip.memory.storage == before);
    CHECK(bus.Take().ends_with(kDisable));
}

TEST_CASE_FIXTURE(FlashRig, "the COM server disables writing only after enabling it, and only on a ready flash")
{
    const Bytes data(128);
    driver.Inject(1, Fault::BadStatus);
    CHECK_FALSE(access.WriteSPISpace(kRight, kNew, 128, 0, 128, data.data()));
    CHECK(bus.Take() == (kPlugIn ? kDisable : ""));

    chip.flash.busyPollsAfterProgramming = 1000;
    CHECK(access.WriteSPISpace(kRight, kNew, 128, 0, 128, data.data()) == kPlugIn);
    CHECK(bus.Take().ends_with(kDisable) == kPlugIn);
}

TEST_CASE_FIXTURE(FlashRig, "a last page that the flash does not confirm fails the write in the COM server")
{
    const Bytes data(128);
    chip.flash.busyPollsAfterProgramming = 99;
    CHECK(access.WriteSPISpace(kRight, kNew, 128, 0, 128, data.data()));

    chip.flash.busyPollsAfterProgramming = 1000;
    for (const int count : {1, 128})
    {
        chip.flash.busyPolls = 0;
        Record();
        CHECK(access.WriteSPISpace(kRight, kNew, 128, 0, count, data.data()) == kPlugIn);
        CHECK(Occurrences(bus.Take(), kReady + "sleep 1\n") == (kPlugIn ? 0 : 100));
    }
    CHECK(access.WriteSPISpace(kRight, kNew, 128, 0, 0, data.data())); // no page to confirm
}

TEST_CASE_FIXTURE(FlashRig, "the COM server asks ten times whether a page has arrived" * doctest::skip(kPlugIn))
{
    Bytes buffer(2);
    chip.flash.busyPollsAfterSelection = 9;
    CHECK(access.ReadASPIPage(kRight, kNew, 128, 0, 2, buffer.data()));
    chip.flash.busyPollsAfterSelection = 10;
    CHECK_FALSE(access.ReadASPIPage(kRight, kNew, 128, 0, 2, buffer.data()));
    CHECK(sleptMs == 0);
}

TEST_CASE_FIXTURE(FlashRig, "a lost step of the page selection fails the write before another page is merged in")
{
    const Bytes before = chip.memory.storage;
    const Bytes data(4);
    for (int step = 1; step <= 7; ++step)
    {
        CAPTURE(step);
        driver.Inject(kEnableRequests + kReadyRequests + step, Fault::CallFails);
        CHECK_FALSE(access.WriteSPISpace(kRight, kNew, 128, 130, 4, data.data()));
    }
    CHECK(chip.memory.storage == before);
}

TEST_CASE_FIXTURE(FlashRig, "a flash block that would wrap round, or does not suit the page, fails before any transfer")
{
    Bytes bytes(256);
    const struct
    {
        int pageSize, address, count;
    } cases[] = {{128, -1, 2}, {128, 0xFFFFFF, 2}, {128, 0x1000000, 1}, {128, INT_MAX, 2}, {0, 0, 2}, {3, 4, 2}};
    for (const auto& row : cases)
    {
        CHECK_FALSE(access.ReadSPISpace(kRight, kNew, row.pageSize, row.address, row.count, bytes.data()));
        CHECK_FALSE(access.WriteSPISpace(kRight, kNew, row.pageSize, row.address, row.count, bytes.data()));
    }
    CHECK_FALSE(access.WriteSPISpace(kRight, kOld, 128, 0, 2, bytes.data()));
    CHECK_FALSE(access.ReadASPIPage(kRight, kNew, 256, 0, 190, bytes.data()));
    CHECK_FALSE(access.ReadASPIPage(kRight, kNew, 128, 126, 4, bytes.data()));
    CHECK_FALSE(access.WriteASPIPage(kRight, kNew, 128, 0, 64, bytes.data()));
    CHECK_FALSE(access.WriteASPIPage(kRight, kNew, 128, 100, 128, bytes.data()));
    CHECK_FALSE(access.WriteASPIPage(kRight, kNew, 256, 0, 256, bytes.data()));
    CHECK(usb.Take().empty());

    // Pages larger than a transfer fail too, without overrunning the page buffer.
    CHECK_FALSE(access.WriteSPISpace(kRight, kNew, 256, 1, 255, bytes.data()));
    CHECK_FALSE(access.ReadSPISpace(kRight, kNew, 256, 0, 256, bytes.data()));
}

TEST_CASE("the last byte that three address bytes can carry is within reach")
{
    ChipRig rig({.version = kNew, .storageBytes = 0x1000000});
    const Byte byte = ByteOf(~rig.chip.memory.storage.back(), 0);
    CHECK(rig.access.WriteSPISpace(kRight, kNew, 128, 0xFFFFFF, 1, &byte));
    CHECK(rig.chip.memory.storage.back() == byte);
}

TEST_CASE_FIXTURE(FlashRig, "only a new chip has an SPI controller to set up")
{
    CHECK(access.SetupSPIController(kRight, 0x10005));
    CHECK(access.SetupSPIController(kRight, kNew));
    CHECK(bus.Take() == Traffic("0 write 28: 03 13 00 | 02 E2 8F | 04 00 00 | 02 08 81 | 05 00 00") +
                            RegisterWrite("46 01", kPlugIn ? "00 00" : "01 00"));
}

TEST_CASE_FIXTURE(FlashRig, "the flash's identification tells its page size and address width")
{
    const struct
    {
        std::array<Byte, 2> identification;
        int pageSize;
        int addressBytes;
    } cases[] = {{{0x41, 0x40}, 128, 3}, {{0x21, 0x20}, 64, 3},  {{0x40, 0x40}, 128, 2},
                 {{0x20, 0x00}, 64, 2},  {{0x41, 0x00}, -1, -1}, {{0x21, 0x40}, -1, -1}};
    for (const auto& row : cases)
    {
        chip.flashIdentification = row.identification;
        int pageSize = -1;
        int addressBytes = -1;
        CHECK(access.GetSpiSettings(kRight, kNew, &pageSize, &addressBytes) == (row.pageSize > 0));
        CHECK(pageSize == row.pageSize);
        CHECK(addressBytes == row.addressBytes);
        CHECK(bus.Take() == RegisterWrite("41 01", "01 00") + RegisterWrite("42 01", "40 00") +
                                RegisterWrite("45 01", "40 00") + RegisterWrite("46 01", "00 00") +
                                RegisterWrite("01 01", "00 00") + kReady + RegisterWrite("08 01", "00 00") +
                                RegisterWrite("04 01", "00 00") + RegisterWrite("02 01", "00 20") + kReady +
                                RegisterRead("40 01"));
    }

    int number = 0;
    chip.flash.busyPolls = 1;
    CHECK_FALSE(access.GetSpiSettings(kRight, kNew, &number, &number));
    CHECK_FALSE(access.GetSpiSettings(kRight, kNew, nullptr, &number));
    CHECK_FALSE(access.GetSpiSettings(kRight, kOld, &number, &number));
    CHECK(bus.Take().ends_with(RegisterWrite("01 01", "00 00") + kReady));
}
