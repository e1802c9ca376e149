// A host of quillo.dll: opens the left channel, writes and reads back, handles an exception, and runs the self-test.
#include "Communication/quillo/Quillo.h"

#include <windows.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace
{

template <class Function>
Function* Export(HMODULE library, const char* name)
{
    return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

ServerPtr<CCommDeviceInterface> GetDevice(HMODULE library)
{
    const auto getFactory = Export<decltype(DllGetCommQuilloFactoryObject)>(library, "DllGetCommQuilloFactoryObject");
    const ServerPtr<ServerFactory> factory(getFactory ? getFactory() : nullptr);
    return ServerPtr<CCommDeviceInterface>(factory ? static_cast<CCommDeviceInterface*>(factory->CreateInstance())
                                                   : nullptr);
}

bool UseLeftEar(CCommDeviceInterface& device)
{
    std::puts("Opening the left channel");
    CCommChannelInterface* channel = device.GetChannelInstance("LEFT", "IICProtocolquillo");
    if (!channel || channel->CheckCommLink() != LinkStatus::Usable)
    {
        std::puts("The adapter does not answer");
        return false;
    }

    CommSettings settings("LEFT", 1200, 100); // the settings choose the ear
    channel->SetSettings(&settings);
    channel->SendSpecialCommand(SpecialCommand::KillTravineDevice);

    // Address and count are in words, which have two bytes in X RAM.
    std::array<unsigned char, 4> written{0x12, 0x34, 0x56, 0x78};
    std::array<unsigned char, 4> read{};
    channel->Write("XRAMSpace", 0x100, 2, written.data());
    channel->Read("XRAMSpace", 0x100, 2, read.data(), read.size());
    std::printf("Wrote 12 34 56 78 to X RAM, read back %02X %02X %02X %02X\n", read[0], read[1], read[2], read[3]);

    try
    {
        channel->Read("NoSuchSpace", 0, 2, read.data(), read.size());
        return false;
    }
    catch (const ExceptionBase& error)
    {
        std::printf("Asked for a space that does not exist, and caught %s 0x%06X: %s\n", error.GetName().c_str(),
                    static_cast<unsigned>(error.GetErrorNumber()), error.GetMessage().c_str());
    }

    channel->SendSpecialCommand(SpecialCommand::BootDevice);
    std::puts("Booted the instrument");
    return read == written;
}

bool UseDevice(HMODULE library)
{
    // An exception has to be caught while the library that threw it is still loaded.
    try
    {
        const ServerPtr<CCommDeviceInterface> device = GetDevice(library);
        return device && UseLeftEar(*device);
    }
    catch (const ExceptionBase& error)
    {
        std::puts(error.GetText().c_str());
        return false;
    }
}

// It overwrites the instrument's memories for minutes, so it is nothing to run on one that is being worn.
bool RunSelfTest(HMODULE library)
{
    const auto selfTest = Export<decltype(TestCCommquillo)>(library, "TestCCommquillo");
    if (!selfTest)
        return false;

    std::puts("Running the self-test, which reports to the debugger output");
    const std::uint32_t result = selfTest();
    std::printf("The self-test returned 0x%X\n", static_cast<unsigned>(result));
    return result == SelfTestResult::Passed;
}

} // namespace

int main()
{
    HMODULE library = LoadLibraryA("quillo.dll");
    if (!library)
    {
        std::puts("Cannot load quillo.dll");
        return EXIT_FAILURE;
    }

    const bool succeeded = UseDevice(library) && RunSelfTest(library);
    FreeLibrary(library);
    return succeeded ? EXIT_SUCCESS : EXIT_FAILURE;
}
