#include "tests/comserver/ComRig.h"

#include <climits>

namespace
{

struct MemoryRig : ComRig
{
    MemoryRig()
    {
        Initialize();
        REQUIRE(device->BootToROM(kRight, hybrid.Get()) == S_OK);
        Record();
    }

    // Reads and then writes, which have to agree.
    HRESULT Transfer(IMemorySpace* space, LONG address, LONG byteCount, BYTE* bytes)
    {
        const HRESULT result = device->Read(kRight, hybrid.Get(), space, address, byteCount, bytes);
        CHECK(device->Write(kRight, hybrid.Get(), space, address, byteCount, bytes) == result);
        CHECK_FALSE(ThisThreadHoldsMutex());
        return result;
    }

    HRESULT Transfer(const sim::SpaceLayout& space, LONG address = 0, LONG byteCount = 4)
    {
        return Transfer(sim::Make<sim::MemorySpace>(space).Get(), address, byteCount, buffer.Data());
    }

    sim::Chip& chip = adapter.Connect(kRight);
    HostHybrid hybrid{0x20000};
    GuardedBuffer buffer{8};
};

} // namespace

TEST_CASE_FIXTURE(ComRig, "every space of every chip, on either ear, takes a block and gives it back")
{
    Initialize();
    const sim::ChipOptions chips[] = {
        {.version = 0x20000}, {.version = 0x30002, .flashPageSize = 64}, {.version = 0x30005}};
    for (const sim::ChipOptions& options : chips)
    {
        for (const unsigned channel : {kRight, kLeft})
        {
            sim::Chip& chip = adapter.Connect(channel, options);
            const HostHybrid hybrid(options.version);
            REQUIRE(device->BootToROM(channel, hybrid.Get()) == S_OK);
            Place(chip.memory.peripherals, 2 * 0x40, {0x00, 0x20}); // as every flash write leaves it

            for (const ComSpace& space : kComSpaces)
            {
                INFO(space.name, " of ", hybrid.layout.Name());
                const bool isAdc = space.name == "AnalogChip";
                const LONG address = isAdc ? 0 : 0x27F;
                const LONG size = (isAdc ? 128 : 195) * space.wordSize;
                const GuardedBuffer data(Noise(size, driver.Requests()));
                sim::ChipMemory expected = chip.memory;
                Place(expected.*space.cells, address * space.wordSize, data.Content());

                const ComPtr<sim::MemorySpace> described = hybrid.Space(space.name);
                CHECK(device->Write(channel, hybrid.Get(), described.Get(), address, size, data.Data()) == S_OK);
                CHECK(chip.memory == expected);

                const GuardedBuffer buffer(size);
                CHECK(device->Read(channel, hybrid.Get(), described.Get(), address, size, buffer.Data()) == S_OK);
                CHECK(buffer.Content() == data.Content());
            }
            adapter.Disconnect(channel);
        }
    }
}

TEST_CASE_FIXTURE(MemoryRig, "a block has to be whole words within a space that the server knows")
{
    const sim::SpaceLayout pram{"PRAM", 32, 100};
    const struct
    {
        sim::SpaceLayout space;
        LONG address;
        LONG byteCount;
    } cases[] = {
        {pram, 99, 8},
        {pram, -1, 8},
        {pram, 0, 6},
        {pram, 0, 0},
        {pram, 8, -4},
        {{"PRAM", 32, LONG_MAX}, LONG_MAX, 4},
        {{"PRAM", 4, 100}, 0, 4},
        {{"pram", 32, 100}, 0, 4},
    };
    for (const auto& row : cases)
        CHECK(Transfer(row.space, row.address, row.byteCount) == E_INVALIDARG);
    CHECK(Transfer(nullptr, 0, 4, buffer.Data()) == E_INVALIDARG);
    CHECK(Transfer(hybrid.Space("PRAM").Get(), 0, 4, nullptr) == E_INVALIDARG);
    CHECK(usb.Take().empty());

    CHECK(Transfer(pram, 98, 8) == S_OK);
}

TEST_CASE_FIXTURE(MemoryRig, "of the host's own failures, a transfer passes on only those that the host expects")
{
    const std::tuple<const char*, HRESULT, HRESULT> cases[] = {
        {"get_DSPVersion", E_FAIL, kDriverFailed},
        {"get_WordCount", E_OUTOFMEMORY, kDriverFailed},
        {"get_WordCount", VN_E_HINOTCONNECTED, VN_E_HINOTCONNECTED},
        {"get_WordsPerPage", VN_E_NOTINITIALIZED, VN_E_NOTINITIALIZED},
        {"get_WordsPerPage", E_FAIL, kDriverFailed},
        {"get_BitsPerWord", E_FAIL, E_INVALIDARG}, // no word size was delivered
        {"get_Name", E_FAIL, E_INVALIDARG},
    };
    for (const auto& [call, refusal, result] : cases)
    {
        state.refusals = {{call, refusal}};
        CHECK(Transfer({"EEPROM", 8, 100, 64}) == result);
    }

    state.refusals.clear();
    CHECK(Transfer({"EEPROM", 8, 100, 0}) == kDriverFailed);
    CHECK(Transfer({"Peripheral", 32, 100}) == kDriverFailed);
    CHECK(usb.Take().empty());
}

TEST_CASE_FIXTURE(MemoryRig, "a peripheral transfer stops at the first register that fails")
{
    Bytes expected(8, 0xCC);
    Place(expected, 0, Slice(chip.memory.peripherals, 2 * 0x200, 2));
    driver.Inject(15, Fault::BadStatus);
    CHECK(device->Read(kRight, hybrid.Get(), hybrid.Space("Peripheral").Get(), 0x200, 6, buffer.Data()) ==
          kDriverFailed);
    CHECK(buffer.Content() == expected);
}

TEST_CASE("the entry line of a transfer copes with no space, no name and too long a name")
{
    const DeviceLog log;
    {
        MemoryRig rig;
        REQUIRE(rig.device->Reset() == S_OK);
        BYTE data = 0;
        const auto space = sim::Make<sim::MemorySpace>(sim::SpaceLayout{std::string(200, 'n'), 8, 1});
        CHECK(rig.device->Write(kRight, nullptr, nullptr, 0, 1, &data) == E_INVALIDARG);
        CHECK(rig.device->Read(kRight, nullptr, space.Get(), 0xABCDE, -1, &data) == E_INVALIDARG);
        rig.state.refusals = {{"get_Name", E_FAIL}};
        CHECK(rig.device->Read(kRight, nullptr, space.Get(), 0, 1, &data) == E_INVALIDARG);
    }
    CHECK(log.Lines() == Texts{"<time> Write", "<time> Read " + std::string(122, 'n'), "\tAddress = 0xABCDE",
                               "\tNoOfBytes = -1", "<time> Read ", "\tAddress = 0x0000", "\tNoOfBytes = 1"});
}
