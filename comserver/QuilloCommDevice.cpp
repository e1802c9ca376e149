// Opening and probing the adapter, and starting the chip.
#include "comserver/QuilloCommDevice.h"

#include "Communication/win32/RegistryKey.h"
#include "comserver/HostCalls.h"
#include "comserver/PlatformSettings.h"

#include <tuple>

namespace
{

constexpr DWORD kResetPauseMs = 3000;
constexpr int kBootLowTimeMs = 200;
constexpr int kBootTotalTimeMs = 1200;

bool FastDetectionIsDisabled()
{
    std::string path;
    win32::RegistryKey key;
    DWORD value = 0;
    return SUCCEEDED(GetPlatformRegistryPath("", path)) &&
           key.Open(HKEY_LOCAL_MACHINE, path.c_str(), KEY_QUERY_VALUE) == ERROR_SUCCESS &&
           SUCCEEDED(ReadRegistryDword(key.Get(), "DisableFastHybridDetect", value)) && value != 0;
}

void Tell(VARIANT_BOOL* answer, bool value)
{
    if (answer)
        *answer = value ? VARIANT_TRUE : VARIANT_FALSE;
}

HRESULT ProbeResult(bool answered, VARIANT_BOOL* answer = nullptr)
{
    Tell(answer, answered);
    return answered ? S_OK : VN_E_NOTINITIALIZED;
}

HRESULT CheckStartAddress(IHybrid& hybrid, LONG address)
{
    ComPtr<IMemorySpaces> spaces;
    ComPtr<IMemorySpace> pram;
    if (FAILED(hybrid.get_MemorySpaces(spaces.GetAddressOf())) || !spaces ||
        FAILED(spaces->get_Item(Bstr(L"PRAM").AsVariant(), pram.GetAddressOf())) || !pram)
        return E_INVALIDARG;

    // Not an error by one: hosts may pass the word count itself.
    LONG wordCount = 0;
    const HRESULT result = pram->get_WordCount(&wordCount);
    return (address >= 0 && address <= wordCount) || address == chip::kBootAddress ? result : E_INVALIDARG;
}

} // namespace

HRESULT QuilloCommDevice::FinalConstruct() noexcept
{
    // Also without memory for reading the switch, the object works with its default.
    std::ignore = Guarded([this] {
        m_fastHybridDetect = !FastDetectionIsDisabled();
        return S_OK;
    });
    return S_OK;
}

HRESULT QuilloCommDevice::QueryOwnInterface(REFIID interfaceId, void** object)
{
    if (interfaceId == IID_IRawCommDeviceExtension)
        return HandOut<IRawCommDeviceExtension>(this, object);
    const bool known = interfaceId == IID_IUnknown || interfaceId == IID_IRawCommDevice;
    return HandOut<IRawCommDevice>(known ? this : nullptr, object);
}

template <class Work>
HRESULT QuilloCommDevice::HybridMethod(const char* name, LONG channelIndex, IHybrid* hybrid, Work work) noexcept
{
    return ChannelMethod(name, channelIndex, [&](Channel channel) {
        ChipVersion version = 0;
        const HRESULT result = GetChipVersion(hybrid, version);
        return FAILED(result) ? result : work(channel, version);
    });
}

HRESULT QuilloCommDevice::Open()
{
    try
    {
        if (!m_chip.OpenAdapter())
            return DriverFailed();
        if (!m_hybrids)
            std::ignore = CreateHostObject(CLSID_Hybrids, IID_IHybrids, m_hybrids); // only the detection needs it
    }
    catch (...)
    {
        m_chip.CloseAdapter(); // left open, it would refuse every later attempt
        return DriverFailed();
    }
    m_opened = true;
    return S_OK;
}

HRESULT QuilloCommDevice::Initialize(LONG /*unused*/)
{
    return LockDevice([this] { return m_opened ? ProbeResult(m_chip.ProbeAdapter()) : Open(); });
}

HRESULT QuilloCommDevice::Reset()
{
    LogMethodEntry("Reset");
    return LockDevice([this] {
        if (m_opened)
        {
            m_chip.CloseAdapter();
            Sleep(kResetPauseMs);
            m_opened = false;
        }
        return Open();
    });
}

HRESULT QuilloCommDevice::IsAvailable(VARIANT_BOOL* available)
{
    return LockDevice([&] {
        if (m_opened)
            return ProbeResult(m_chip.ProbeAdapter(), available);

        // Asking changes nothing: the object stays unopened, and Initialize can still open the adapter.
        const bool opens = m_chip.OpenAdapter();
        m_chip.CloseAdapter();
        return ProbeResult(opens, available);
    });
}

HRESULT QuilloCommDevice::Ping(LONG channelIndex, VARIANT_BOOL* alive)
{
    return ChannelMethod("Ping", channelIndex,
                         [&](Channel channel) { return ProbeResult(m_chip.Ping(channel), alive); });
}

HRESULT QuilloCommDevice::BootFromEEPROM(LONG channelIndex, IHybrid* hybrid)
{
    return HybridMethod("BootFromEEPROM", channelIndex, hybrid, [this](Channel channel, ChipVersion version) {
        return CommandResult(m_chip.BootFromEEPROM(channel, version));
    });
}

HRESULT QuilloCommDevice::WaitForBootCompleted(LONG channelIndex, IHybrid* hybrid)
{
    return HybridMethod("WaitForBootCompleted", channelIndex, hybrid, [this](Channel channel, ChipVersion version) {
        return CommandResult(m_chip.WaitForBootCompleted(channel, version, kBootLowTimeMs, kBootTotalTimeMs));
    });
}

HRESULT QuilloCommDevice::BootToROM(LONG channelIndex, IHybrid* hybrid)
{
    return HybridMethod("BootToROM", channelIndex, hybrid, [this](Channel channel, ChipVersion version) {
        std::ignore = m_chip.KillTravine(channel, version); // a chip that does not answer fails the next step
        return CommandResult(PrepareChip(channel, version));
    });
}

// Makes all memories of a stopped chip accessible.
bool QuilloCommDevice::PrepareChip(Channel channel, ChipVersion version) noexcept
{
    return m_chip.WriteRegister(channel, version, chip::kClearPingRegister) && m_chip.SetupForDebug(channel, version) &&
           m_chip.SetupSPIController(channel, version) &&
           m_chip.WriteRegister(channel, version, chip::kClearPingRegister);
}

HRESULT QuilloCommDevice::ExecuteFromAddress(LONG channelIndex, IHybrid* hybrid, LONG address)
{
    return HybridMethod("ExecuteFromAddress", channelIndex, hybrid, [&](Channel channel, ChipVersion version) {
        const HRESULT result = CheckStartAddress(*hybrid, address);
        return FAILED(result) || m_chip.ExecuteFromAddress(channel, version, address) ? result : DriverFailed();
    });
}

HRESULT QuilloCommDevice::CreateCommOptimizer(ICommOptimizer** optimizer)
{
    if (!optimizer)
        return E_POINTER;
    *optimizer = nullptr;

    return Guarded([&] {
        ComPtr<ICommOptimizer> created;
        if (const HRESULT result = CreateHostObject(CLSID_CommOptimizer, IID_ICommOptimizer, created); FAILED(result))
            return result;
        if (const HRESULT result = created->putref_Device(this); FAILED(result))
            return AsOwnFailure(result);

        *optimizer = created.Detach();
        return S_OK;
    });
}

HRESULT QuilloCommDevice::get_ComPortLocked(VARIANT_BOOL* locked)
{
    Tell(locked, false);
    return S_OK;
}
