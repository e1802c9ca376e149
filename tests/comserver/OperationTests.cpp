#include "simulator/process/HeapWatch.h"
#include "tests/comserver/ComRig.h"

#include <climits>

namespace
{

struct Method
{
    std::string name;
    std::function<HRESULT(LONG channel, IHybrid* hybrid)> call;
};

// An old chip on the right ear and a new one on the left.
struct OperationRig : ComRig
{
    // Every method that takes a channel; the first two take no hybrid.
    [[nodiscard]] std::vector<Method> ChannelMethods()
    {
        return {
            {"Ping", [this](LONG channel, IHybrid*) { return device->Ping(channel, &answer); }},
            {"DetectHybrid", [this](LONG channel, IHybrid*) { return std::min(Detect(channel), S_OK); }},
            {"BootToROM", [this](LONG channel, IHybrid* hybrid) { return device->BootToROM(channel, hybrid); }},
            {"Read XRAM", [this](LONG channel,
                                 IHybrid* hybrid) { return device->Read(channel, hybrid, xram.Get(), 0x12, 2, word); }},
            {"Write XRAM",
             [this](LONG channel, IHybrid* hybrid) {
                 return device->Write(channel, hybrid, xram.Get(), 0x12, 2, word);
             }},
            {"ExecuteFromAddress",
             [this](LONG channel, IHybrid* hybrid) { return device->ExecuteFromAddress(channel, hybrid, 0); }},
            {"BootFromEEPROM",
             [this](LONG channel, IHybrid* hybrid) { return device->BootFromEEPROM(channel, hybrid); }},
            {"WaitForBootCompleted",
             [this](LONG channel, IHybrid* hybrid) { return device->WaitForBootCompleted(channel, hybrid); }},
        };
    }

    // Each of them, from the given one on, gives this result and leaves the mutex free.
    void CheckAll(HRESULT expected, LONG channel, IHybrid* hybrid, std::size_t first = 0)
    {
        const std::vector<Method> methods = ChannelMethods();
        for (const Method& method : std::span(methods).subspan(first))
        {
            CAPTURE(method.name);
            CHECK(method.call(channel, hybrid) == expected);
            CHECK_FALSE(ThisThreadHoldsMutex());
        }
    }

    static constexpr VARIANT_BOOL kUnwritten = 7;

    sim::Chip& oldChip = adapter.Connect(kRight, {.version = 0x20000});
    sim::Chip& newChip = adapter.Connect(kLeft, {.version = 0x30005});
    HostHybrid oldHybrid{0x20000};
    HostHybrid newHybrid{0x30005};
    ComPtr<sim::MemorySpace> xram = oldHybrid.Space("XRAM");
    BYTE word[2]{};
    VARIANT_BOOL answer = kUnwritten;
};

HANDLE WINAPI NoMutex(SECURITY_ATTRIBUTES* /*security*/, BOOL /*owned*/, LPCSTR /*name*/)
{
    return nullptr;
}

BSTR WINAPI NoString(const OLECHAR* /*text*/, UINT /*length*/)
{
    return nullptr;
}

HRESULT WINAPI ThrowingCreation(REFCLSID /*classId*/, IUnknown* /*outer*/, DWORD /*context*/, REFIID /*interfaceId*/,
                                void** /*object*/)
{
    throw std::runtime_error("from the host");
}

int g_textsAllocated = 0;
int g_textsFreed = 0;

BSTR WINAPI CountedAllocation(const OLECHAR* text, UINT length)
{
    ++g_textsAllocated;
    return SysAllocStringLen(text, length);
}

void WINAPI CountedFree(BSTR text)
{
    g_textsFreed += text ? 1 : 0;
    SysFreeString(text);
}

} // namespace

TEST_CASE_FIXTURE(OperationRig, "the first Initialize opens the adapter, and a later one only probes it")
{
    adapter.Unplug();
    state.calls.clear();
    CHECK(device->Initialize(0) == kDriverFailed);

    adapter.PlugIn();
    CHECK(device->Initialize(0) == S_OK);
    CHECK(adapter.RunsFirmware());

    Record();
    CHECK(device->Initialize(0) == S_OK);
    CHECK(usb.Take() == "22204C vendor BB 00 01 00 00 00 [1]\n");
    adapter.Unplug();
    CHECK(device->Initialize(0) == VN_E_NOTINITIALIZED);
    CHECK(state.calls == Texts{"VantorError 531", "new Hybrids"});
}

TEST_CASE_FIXTURE(OperationRig, "asking whether the adapter is available changes nothing")
{
    adapter.Unplug();
    CHECK(device->IsAvailable(&answer) == VN_E_NOTINITIALIZED);
    CHECK(answer == VARIANT_FALSE);

    adapter.PlugIn();
    for (int time = 0; time < 2; ++time)
    {
        CHECK(device->IsAvailable(&answer) == S_OK);
        CHECK(answer == VARIANT_TRUE);
        CHECK(OpenHandles() == 0);
    }
    CHECK(device->Ping(0, nullptr) == VN_E_NOTINITIALIZED);

    Initialize();
    CHECK(device->IsAvailable(nullptr) == S_OK);
    CHECK(bus.Take() == "switch 1\n");
    adapter.Unplug();
    CHECK(device->IsAvailable(&answer) == VN_E_NOTINITIALIZED);
    CHECK(answer == VARIANT_FALSE);
}

TEST_CASE_FIXTURE(OperationRig, "Reset opens the adapter, after closing it and a pause if it was open")
{
    state.calls.clear();
    CHECK(device->Reset() == S_OK);
    CHECK(sleptMs == 0);

    Record();
    CHECK(device->Reset() == S_OK);
    CHECK(usb.Take().starts_with("close\nsleep 3000\nopen\n"));
    CHECK(state.calls == Texts{"new Hybrids"});

    adapter.Unplug();
    CHECK(device->Reset() == kDriverFailed);
    CHECK(device->BootToROM(0, oldHybrid.Get()) == VN_E_NOTINITIALIZED);
}

TEST_CASE_FIXTURE(OperationRig, "a method that cannot do its work says why, and sends nothing")
{
    Record();
    CheckAll(VN_E_NOTINITIALIZED, 2, nullptr);
    CHECK(usb.Take().empty());

    Initialize();
    for (const LONG channel : {2L, 256L, -1L, LONG_MIN})
        CheckAll(E_INVALIDARG, channel, newHybrid.Get());
    CHECK(answer == kUnwritten);
    CHECK(device->DetectHybrid(2, nullptr) == E_INVALIDARG);
    CHECK(device->DetectHybrid(0, nullptr) == E_POINTER);

    CheckAll(E_INVALIDARG, 0, nullptr, 2);
    state.refusals = {{"get_DSPVersion", VN_E_HINOTCONNECTED}};
    CheckAll(VN_E_HINOTCONNECTED, 0, oldHybrid.Get(), 2);
    CHECK(usb.Take().empty());
}

TEST_CASE_FIXTURE(OperationRig, "a failed chip command is answered with what the host's error library gives")
{
    Initialize();
    adapter.Unplug();
    state.refusals = {{"VantorError", E_ABORT}};
    CheckAll(E_ABORT, 0, oldHybrid.Get(), 1);
    CHECK(device->Ping(0, &answer) == VN_E_NOTINITIALIZED);
    CHECK(answer == VARIANT_FALSE);
}

TEST_CASE_FIXTURE(OperationRig, "without the mutex, only the methods that do not need the adapter work")
{
    const auto checkAll = [&] {
        CheckAll(VN_E_TIMEOUT, 0, oldHybrid.Get());
        CHECK(device->Initialize(0) == VN_E_TIMEOUT);
        CHECK(device->Reset() == VN_E_TIMEOUT);
        CHECK(device->IsAvailable(&answer) == VN_E_TIMEOUT);
        CHECK(answer == kUnwritten);

        VARIANT_BOOL locked = VARIANT_TRUE;
        CHECK(device->LockComPort() == S_OK);
        CHECK(device->get_ComPortLocked(&locked) == S_OK);
        CHECK(locked == VARIANT_FALSE);
        CHECK(device->get_ComPortLocked(nullptr) == S_OK);
        CHECK(device->UnlockComPort() == S_OK);
        CHECK(device->UnusedSetting(1) == S_OK);
        CHECK(Occurrences(usb.Take(), "vendor") == 0);
    };

    const DeviceLog log;
    Initialize();
    const MutexHolder holder;
    const Impatience impatience(module.get());
    checkAll();
    CHECK(Impatience::LastTimeout() == 5000);
    holder.Release();

    const sim::ImportRedirect noMutex(module.get(), "CreateMutexA", NoMutex);
    CreateDevice();
    checkAll();

    // The transfers write their entry line only once they have the mutex.
    CHECK(log.Lines() == Texts{"<time> Ping", "<time> DetectHybrid", "<time> BootToROM", "<time> ExecuteFromAddress",
                               "<time> BootFromEEPROM", "<time> WaitForBootCompleted", "<time> Reset"});
}

TEST_CASE_FIXTURE(OperationRig, "a lack of memory is a result, not an exception")
{
    Initialize();
    {
        const sim::ImportRedirect noString(module.get(), "SysAllocStringLen", NoString);
        CHECK(Detect(kLeft) == E_OUTOFMEMORY);
        CHECK(device->ExecuteFromAddress(kLeft, newHybrid.Get(), 0) == E_OUTOFMEMORY);
        CreateDevice(); // the switch cannot be read, and keeps its default
    }
    const sim::HeapWatch heap(module.get(), 1);
    CHECK(device->Initialize(0) == kDriverFailed);
    CHECK(device->Initialize(0) == S_OK);
}

// On x86, an exception cannot pass from this program's unwinder to the server's.
TEST_CASE_FIXTURE(OperationRig, "an exception while opening is a driver failure, after which opening works" *
                                    doctest::skip(sizeof(void*) == 4))
{
    {
        const sim::ImportRedirect throwing(module.get(), "CoCreateInstance", ThrowingCreation);
        CHECK(device->Initialize(0) == kDriverFailed);
    }
    CHECK(device->Initialize(0) == S_OK);
}

TEST_CASE_FIXTURE(OperationRig, "every BSTR that the server makes or receives is freed")
{
    const sim::ImportRedirect allocation(module.get(), "SysAllocStringLen", CountedAllocation);
    const sim::ImportRedirect release(module.get(), "SysFreeString", CountedFree);
    state.textsHandedOut = 0;
    CreateDevice();
    Initialize();
    CheckAll(S_OK, kLeft, newHybrid.Get());
    CHECK(g_textsAllocated == 3);     // the relative path, the hybrid's key and "PRAM"
    CHECK(state.textsHandedOut == 4); // the built path, and the space's name twice for the read and once for the write
    CHECK(g_textsFreed == 7);
}

TEST_CASE_FIXTURE(OperationRig, "either chip answers a ping, and is stopped, started and booted")
{
    Initialize();
    for (const auto& [channel, chip, hybrid] :
         {std::tuple(kRight, &oldChip, oldHybrid.Get()), std::tuple(kLeft, &newChip, newHybrid.Get())})
    {
        CHECK(device->Ping(channel, &answer) == S_OK);
        CHECK(answer == VARIANT_TRUE);

        CHECK(device->BootToROM(channel, hybrid) == S_OK);
        CHECK_FALSE(chip->running);
        CHECK(device->ExecuteFromAddress(channel, hybrid, 0x123) == S_OK);
        CHECK(chip->running);
        CHECK(chip->startAddress == 0x123);

        CHECK(device->BootFromEEPROM(channel, hybrid) == S_OK);
        CHECK(chip->boots == 1);
        CHECK(bus.Take().ends_with("sleep 2000\n"));
        CHECK(device->WaitForBootCompleted(channel, hybrid) == S_OK);
        CHECK(Occurrences(bus.Take(), channel == kRight ? "0 level 0" : "sleep 500") == (channel == kRight ? 200 : 1));
    }

    oldChip.bootLineIsHigh = [] { return false; };
    CHECK(device->WaitForBootCompleted(kRight, oldHybrid.Get()) == kDriverFailed);
    CHECK(Occurrences(bus.Take(), "0 level 0") == 1200);
}

TEST_CASE_FIXTURE(OperationRig, "a start address lies within P RAM, just behind it, or is the boot address")
{
    Initialize();
    const std::pair<LONG, HRESULT> cases[] = {
        {0, S_OK}, {0x2000, S_OK}, {0x8000, S_OK}, {0x2001, E_INVALIDARG}, {-1, E_INVALIDARG}};
    for (const auto& [address, result] : cases)
        CHECK(device->ExecuteFromAddress(kLeft, newHybrid.Get(), address) == result);
    CHECK(Occurrences(bus.Take(), "10 00 00") == 3);

    const std::tuple<const char*, LONG, HRESULT> refusals[] = {{"get_MemorySpaces", 0, E_INVALIDARG},
                                                               {"MemorySpaces.get_Item", 0, E_INVALIDARG},
                                                               {"get_WordCount", 1, E_INVALIDARG},
                                                               {"get_WordCount", 0x8000, E_FAIL},
                                                               {"get_DSPVersion", 0, E_FAIL}};
    for (const auto& [call, address, result] : refusals)
    {
        state.refusals = {{call, E_FAIL}};
        CHECK(device->ExecuteFromAddress(kLeft, newHybrid.Get(), address) == result);
    }
    CHECK(bus.Take().empty());
}

TEST_CASE_FIXTURE(OperationRig, "an optimizer is handed out only when it has taken the device")
{
    CHECK(device->CreateCommOptimizer(nullptr) == E_POINTER);
    const std::tuple<const char*, HRESULT, HRESULT> cases[] = {{"putref_Device", S_FALSE, S_OK},
                                                               {"putref_Device", E_INVALIDARG, E_UNEXPECTED},
                                                               {"putref_Device", E_POINTER, E_UNEXPECTED},
                                                               {"putref_Device", E_FAIL, E_FAIL},
                                                               {"new CommOptimizer", E_INVALIDARG, E_INVALIDARG}};
    for (const auto& [call, refusal, result] : cases)
    {
        state.refusals = {{call, refusal}};
        ComPtr<ICommOptimizer> optimizer;
        CHECK(device->CreateCommOptimizer(&optimizer) == result);
        REQUIRE((optimizer.Get() != nullptr) == (result == S_OK));

        ComPtr<IRawCommDevice> taken;
        if (optimizer)
            CHECK((optimizer->get_Device(&taken) == S_OK && taken.Get() == device.Get()));
    }
}

TEST_CASE_FIXTURE(OperationRig, "the device log has a line for each method since the last Reset")
{
    const DeviceLog log;
    Initialize();
    CHECK(device->Ping(kRight, nullptr) == S_OK);
    CHECK(device->Reset() == S_OK);

    // With a refused channel each method logs its entry, and no command.
    CheckAll(E_INVALIDARG, 2, oldHybrid.Get());
    CHECK(device->BootToROM(kLeft, newHybrid.Get()) == S_OK);
    device.Reset();

    CHECK(log.Commands() == Texts{"<time> Ping",           "<time> DetectHybrid",
                                  "<time> BootToROM",      "<time> Read XRAM",
                                  "\tAddress = 0x0012",    "\tNoOfBytes = 2",
                                  "<time> Write XRAM",     "\tAddress = 0x0012",
                                  "\tNoOfBytes = 2",       "<time> ExecuteFromAddress",
                                  "<time> BootFromEEPROM", "<time> WaitForBootCompleted",
                                  "<time> BootToROM",      "\tKillTravine",
                                  "\tWritePerifSpace",     "\tSetupForDebug",
                                  "\tWritePerifSpace",     "\tSetupSPIController",
                                  "\tWritePerifSpace",     "\tWritePerifSpace"});
}
