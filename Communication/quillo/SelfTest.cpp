// The exported self-test: the whole plug-in against the instrument on the left channel, through the host's interfaces.
#include "Communication/quillo/Quillo.h"

#include "Communication/device/ChipProtocol.h"
#include "Communication/device/DebugPrint.h"
#include "Communication/quillo/CCommquillo.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>
#include <optional>
#include <span>

namespace
{

constexpr int kIterations = 100;
constexpr unsigned kBufferSize = 16384;
using Buffer = std::array<unsigned char, kBufferSize>;

struct CommandTest
{
    const char* name;
    unsigned long command;
    int repetitions;
    DWORD pauseMs;
};
constexpr CommandTest kCommandTests[] = {
    {"BootDevice", SpecialCommand::BootDevice, 5, 2000},
    {"KillTravineDevice", SpecialCommand::KillTravineDevice, 20, 20},
    {"WaitForBootCompleted", SpecialCommand::WaitForIICQuiet, 100, 5},
};

// Blocks have 1 to lengthRange + 1 words, and lie within addressRange words from firstAddress on.
struct MemoryTest
{
    const char* name;
    const char* space;
    int wordSize;
    int lengthRange;
    int firstAddress;
    int addressRange;
    std::uint32_t failureBit;
};
constexpr MemoryTest kRamTests[] = {
    {"P-ram", "PRAMSpace", 4, 960, 40, 984, SelfTestResult::PramFailed},
    {"X-ram", "XRAMSpace", 2, 1023, 0, 1023, SelfTestResult::XramFailed},
    {"Y-ram", "YRAMSpace", 2, 1023, 0, 1023, SelfTestResult::YramFailed},
    {"L-ram", "LRAMSpace", 4, 1023, 0, 1023, SelfTestResult::LramFailed},
};
constexpr MemoryTest kEepromTest{"EEPROM", "EEPROMSpace", 1, 10000, 0, 10000, SelfTestResult::EepromFailed};

// From `first` to first + range. The generator is shared with the host, and not ours to seed.
int Random(int range, int first = 0)
{
    return static_cast<int>(static_cast<double>(std::rand()) * range / RAND_MAX + first);
}

class Stopwatch
{
public:
    [[nodiscard]] DWORD Milliseconds() const { return GetTickCount() - m_start; }
    [[nodiscard]] int Seconds() const { return static_cast<int>(Milliseconds() / 1000); }

private:
    DWORD m_start = GetTickCount();
};

class SelfTest
{
public:
    std::uint32_t Run()
    {
        // Declared out here, so that an exception is reported before its device goes.
        std::unique_ptr<CommDevice> device;
        try
        {
            device.reset(new (std::nothrow) CCommquillo);
            if (!device)
                return SelfTestResult::NoDevice;
            device->Reserved4();
            device->Reserved3();

            m_channel = device->GetChannelInstance("LEFT", "IICProtocolQuillo");
            if (!m_channel)
                return SelfTestResult::NoChannel;
            TestChannel();
        }
        catch (const ExceptionBase& error)
        {
            m_result |= SelfTestResult::ExceptionCaught;
            OutputDebugStringA(error.GetText().c_str());
            if (!m_restoreFailure.empty())
                OutputDebugStringA(m_restoreFailure.c_str());
        }
        return m_result;
    }

private:
    struct Block
    {
        int address;
        int count;
    };

    void TestChannel()
    {
        CommSettings settings("LEFT", 1200, 100);
        m_channel->SetSettings(&settings);

        TestLink();
        for (const CommandTest& test : kCommandTests)
            TestCommand(test);
        for (const MemoryTest& test : kRamTests)
            TestRam(test);
        TestPeripheral();
        TestAdc();

        if (m_result == SelfTestResult::Passed)
            TestEeprom();
        else
            DebugPrint("EEPROM test skipped due to previous errors\r\n");
    }

    void TestLink()
    {
        DebugPrint("CheckCommLink test started\r\n");
        bool usable = true;
        for (int i = 0; i < kIterations && usable; ++i)
        {
            usable = m_channel->CheckCommLink() == LinkStatus::Usable;
            if (!usable)
                Fail("CheckCommLink", SelfTestResult::LinkFailed);
            Sleep(2);
        }
        if (usable)
            DebugPrint("CheckCommLink test succeeded\r\n");
    }

    void TestCommand(const CommandTest& test)
    {
        DebugPrint("%s test started\r\n", test.name);
        for (int i = 0; i < test.repetitions; ++i)
        {
            m_channel->SendSpecialCommand(test.command);
            Sleep(test.pauseMs);
        }
        DebugPrint("%s test succeeded\r\n", test.name);
    }

    void TestRam(const MemoryTest& test)
    {
        const auto iteration = [&](int /*i*/) { return ReadsBack(test.space, RandomBlock(test), test.wordSize); };
        if (const auto time = Iterate(test.name, test.failureBit, iteration))
            ReportSuccess(test.name, *time);
    }

    void TestPeripheral()
    {
        const auto iteration = [&](int i) {
            m_written[0] = static_cast<unsigned char>(i & 7);
            m_written[1] = 0;
            return ReadsBack("PERIPHERALSpace", {chip::kPingRegister, 1}, 2);
        };
        if (const auto time = Iterate("Peripheral", SelfTestResult::PeripheralFailed, iteration))
            ReportSuccess("Peripheral", *time);
    }

    void TestAdc()
    {
        static constexpr unsigned char kSetting[] = {0x10, 0x01, 0x00, 0x2D};
        const auto iteration = [&](int /*i*/) {
            std::ranges::copy(kSetting, m_written.begin());
            return ReadsBack("AnalogChipSpace", {0, sizeof kSetting}, 1) ||
                   std::ranges::equal(std::span(m_read).first<chip::kVersion1AdcReading.size()>(),
                                      chip::kVersion1AdcReading);
        };
        if (const auto time = Iterate("ADC", SelfTestResult::AdcFailed, iteration))
            DebugPrint("ADC test succeeded in %0.3f seconds\r\n", time->Milliseconds() * 0.001);
    }

    // The EEPROM holds the wearer's program: once it is backed up, the restore is attempted whatever happens.
    void TestEeprom()
    {
        StopChip();
        const Stopwatch time;
        m_channel->Read(kEepromTest.space, 0, kBufferSize, m_backup.data(), kBufferSize);
        DebugPrint("Complete EEPROM read in %d seconds\r\n", time.Seconds());

        try
        {
            OverwriteEeprom();
        }
        catch (...)
        {
            try
            {
                RestoreEeprom();
            }
            catch (const ExceptionBase& error)
            {
                m_restoreFailure = error.GetText();
            }
            throw;
        }
        RestoreEeprom();
    }

    void OverwriteEeprom()
    {
        const Stopwatch time;
        DebugPrint("EEPROM test started\r\n");
        for (int i = 0; i < kIterations; ++i)
        {
            const Block block = RandomBlock(kEepromTest);
            const bool passed = ReadsBack(kEepromTest.space, block, kEepromTest.wordSize);
            DebugPrint("EEPROM test %d of %d with address %d and %d bytes %s\r\n", i, kIterations, block.address,
                       block.count, passed ? "succeeded" : "failed");
            if (!passed)
            {
                m_result |= kEepromTest.failureBit;
                return;
            }
        }
        ReportSuccess(kEepromTest.name, time);
    }

    void RestoreEeprom()
    {
        const Stopwatch time;
        m_channel->Write(kEepromTest.space, 0, kBufferSize, m_backup.data());
        DebugPrint("Complete restore of EEPROM done in %d seconds\r\n", time.Seconds());
    }

    // Runs the iterations on a stopped chip. Gives their stopwatch, or nothing once one of them has failed.
    template <class Iteration>
    std::optional<Stopwatch> Iterate(const char* name, std::uint32_t failureBit, Iteration passes)
    {
        StopChip();
        const Stopwatch time;
        DebugPrint("%s test started\r\n", name);
        for (int i = 0; i < kIterations; ++i)
        {
            if (!passes(i))
            {
                Fail(name, failureBit);
                return std::nullopt;
            }
        }
        return time;
    }

    // Chooses a block, and fills the write buffer for it.
    Block RandomBlock(const MemoryTest& test)
    {
        const int count = Random(test.lengthRange, 1);
        // The longest block leaves a range of -1.
        const int address = std::max(Random(test.addressRange - count, test.firstAddress), 0);
        std::generate_n(m_written.begin(), count * test.wordSize,
                        [] { return static_cast<unsigned char>(Random(255)); });
        return {address, count};
    }

    bool ReadsBack(const char* space, Block block, int wordSize)
    {
        m_channel->Write(space, block.address, block.count, m_written.data());
        m_channel->Read(space, block.address, block.count, m_read.data(), kBufferSize);
        return std::equal(m_written.begin(), m_written.begin() + block.count * wordSize, m_read.begin());
    }

    void StopChip()
    {
        m_channel->SendSpecialCommand(SpecialCommand::KillTravineDevice);
        Sleep(200);
    }

    void Fail(const char* name, std::uint32_t failureBit)
    {
        DebugPrint("%s test failed\r\n", name);
        m_result |= failureBit;
    }

    static void ReportSuccess(const char* name, const Stopwatch& time)
    {
        DebugPrint("%s test succeeded in %d seconds\r\n", name, time.Seconds());
    }

    CCommChannelInterface* m_channel = nullptr;
    std::uint32_t m_result = SelfTestResult::Passed;
    std::string m_restoreFailure;
    Buffer m_written{};
    Buffer m_read{};
    Buffer m_backup{};
};

} // namespace

std::uint32_t TestCCommquillo()
{
    return SelfTest().Run();
}
