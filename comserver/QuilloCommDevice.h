// The server's one class: the Quillo adapter behind the host's IRawCommDevice.
#pragma once

#include "Communication/device/AdapterMutex.h"
#include "Communication/device/ChipAccess.h"
#include "comserver/ComSupport.h"
#include "comserver/host/HostErrors.h"
#include "comserver/host/HostInterfaces.h"

// IUnknown is left to the two forms in which ClassFactory.cpp creates it.
class QuilloCommDevice : public IRawCommDevice, public IRawCommDeviceExtension
{
public:
    // Reads the platform's settings. It always succeeds: what cannot be read keeps its default.
    HRESULT FinalConstruct() noexcept;
    HRESULT QueryOwnInterface(REFIID interfaceId, void** object);

    // QuilloCommDevice.cpp
    HRESULT STDMETHODCALLTYPE Initialize(LONG unused) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE IsAvailable(VARIANT_BOOL* available) override;
    HRESULT STDMETHODCALLTYPE Ping(LONG channelIndex, VARIANT_BOOL* alive) override;
    HRESULT STDMETHODCALLTYPE BootFromEEPROM(LONG channelIndex, IHybrid* hybrid) override;
    HRESULT STDMETHODCALLTYPE BootToROM(LONG channelIndex, IHybrid* hybrid) override;
    HRESULT STDMETHODCALLTYPE WaitForBootCompleted(LONG channelIndex, IHybrid* hybrid) override;
    HRESULT STDMETHODCALLTYPE ExecuteFromAddress(LONG channelIndex, IHybrid* hybrid, LONG address) override;
    HRESULT STDMETHODCALLTYPE CreateCommOptimizer(ICommOptimizer** optimizer) override;

    // QuilloCommDeviceDetection.cpp
    HRESULT STDMETHODCALLTYPE DetectHybrid(LONG channelIndex, IHybrid** hybrid) override;

    // QuilloCommDeviceMemory.cpp
    HRESULT STDMETHODCALLTYPE Read(LONG channelIndex, IHybrid* hybrid, IMemorySpace* memorySpace, LONG address,
                                   LONG byteCount, BYTE* buffer) override;
    HRESULT STDMETHODCALLTYPE Write(LONG channelIndex, IHybrid* hybrid, IMemorySpace* memorySpace, LONG address,
                                    LONG byteCount, BYTE* buffer) override;

    // The adapter has no COM port, and no use for the rest.
    HRESULT STDMETHODCALLTYPE get_ComPortLocked(VARIANT_BOOL* locked) override;
    HRESULT STDMETHODCALLTYPE LockComPort() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UnlockComPort() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UnusedSetting(LONG /*unused*/) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UnsupportedCall(LONG /*unused*/) override { return E_NOTIMPL; }

protected:
    ~QuilloCommDevice() = default;

private:
    // Every method that reaches the adapter does its work in here.
    template <class Work>
    [[nodiscard]] HRESULT LockDevice(Work work) noexcept
    {
        const MutexGuard guard(m_mutex.get());
        return guard.IsLocked() ? Guarded(work) : VN_E_TIMEOUT;
    }

    // The channel becomes part of a request code, so any other index would send some other request.
    template <class Work>
    [[nodiscard]] HRESULT OnOpenedChannel(LONG channelIndex, Work work)
    {
        if (!m_opened)
            return VN_E_NOTINITIALIZED;
        const auto channel = static_cast<Channel>(channelIndex);
        return channel < kChannelCount ? work(channel) : E_INVALIDARG;
    }

    template <class Work>
    [[nodiscard]] HRESULT ChannelMethod(const char* name, LONG channelIndex, Work work) noexcept
    {
        LogMethodEntry(name);
        return LockDevice([&] { return OnOpenedChannel(channelIndex, work); });
    }

    void LogMethodEntry(const char* text) noexcept { m_chip.TraceWithTime(text); }

    // QuilloCommDevice.cpp
    template <class Work>
    [[nodiscard]] HRESULT HybridMethod(const char* name, LONG channelIndex, IHybrid* hybrid, Work work) noexcept;
    [[nodiscard]] HRESULT Open();
    [[nodiscard]] bool PrepareChip(Channel channel, ChipVersion version) noexcept;

    // QuilloCommDeviceDetection.cpp
    [[nodiscard]] HRESULT DetectHybridCore(Channel channel, ComPtr<IHybrid>& hybrid, ChipVersion& version);
    [[nodiscard]] HRESULT LookUpByKey(ChipVersion version, ComPtr<IHybrid>& hybrid);
    [[nodiscard]] HRESULT LookUpByFlashSize(Channel channel, ChipVersion version, ComPtr<IHybrid>& hybrid);
    [[nodiscard]] HRESULT DetectLegacyHybrid(Channel channel, ComPtr<IHybrid>& hybrid);

    // QuilloCommDeviceMemory.cpp
    template <class Bytes>
    [[nodiscard]] HRESULT Transfer(LONG channelIndex, IHybrid* hybrid, IMemorySpace* memorySpace, LONG address,
                                   LONG byteCount, Bytes* buffer) noexcept;

    ChipAccess m_chip;
    ComPtr<IHybrids> m_hybrids;
    bool m_opened = false;
    win32::UniqueHandle m_mutex = OpenAdapterMutex();
    bool m_fastHybridDetect = true;
    const wchar_t* m_versionText = L"200.80.2";
};
