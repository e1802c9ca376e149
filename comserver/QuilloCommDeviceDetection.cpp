// Finding out which hybrid sits on a channel.
#include "comserver/QuilloCommDevice.h"

#include "comserver/HostCalls.h"

#include <string>
#include <tuple>

namespace
{

constexpr ChipVersion kNoVersion = 0;

// The EEPROM layout under which the host lists the old chips.
constexpr LONG kLegacyWordCount = 0x4000;
constexpr LONG kLegacyWordsPerPage = 0x40;
constexpr LONG kLegacyBytesPerAddress = 0;

// {0x35, 0x10} is version 3.5.
constexpr ChipVersion VersionFromSignature(const chip::RegisterBytes& signature)
{
    const int major = signature[0] >> 4;
    const int minor = signature[0] & 0x0F;
    return major == 3 && minor > 1 && signature[1] == 0x10 ? major << 16 | minor : kNoVersion;
}

} // namespace

HRESULT QuilloCommDevice::DetectHybrid(LONG channelIndex, IHybrid** hybrid)
{
    if (hybrid)
        *hybrid = nullptr;

    return ChannelMethod("DetectHybrid", channelIndex, [&](Channel channel) {
        if (!hybrid)
            return E_POINTER;

        ComPtr<IHybrid> found;
        ChipVersion version = kNoVersion;
        HRESULT result = DetectHybridCore(channel, found, version);
        if (FAILED(result) && version == kNoVersion)
            result = DetectLegacyHybrid(channel, found);
        if (SUCCEEDED(result))
            *hybrid = found.Detach();
        return result;
    });
}

// Treats the chip as a new one, and sets the version if it has a new chip's signature.
HRESULT QuilloCommDevice::DetectHybridCore(Channel channel, ComPtr<IHybrid>& hybrid, ChipVersion& version)
{
    std::ignore = m_chip.KillTravine(channel, kFirstNewChipVersion); // an old chip does not answer this

    chip::RegisterBytes signature{};
    const bool answered = m_chip.ReadPerifSpace(channel, kFirstNewChipVersion, chip::kSignatureRegister,
                                                sizeof signature, signature.data());
    if (answered)
        version = VersionFromSignature(signature);

    // The fast lookup goes ahead without a version too, and then asks for C0.0.
    if (m_fastHybridDetect)
        return LookUpByKey(version, hybrid);
    return answered ? LookUpByFlashSize(channel, version, hybrid) : DriverFailed();
}

HRESULT QuilloCommDevice::LookUpByKey(ChipVersion version, ComPtr<IHybrid>& hybrid)
{
    if (!m_hybrids)
        return DriverFailed();

    const Bstr key(L'C' + std::to_wstring(version >> 16) + L'.' + std::to_wstring(version & 0xFFFF) + L'/' +
                   m_versionText);
    const HRESULT result = m_hybrids->get_Item(key.AsVariant(), hybrid.ReleaseAndGetAddressOf());
    return hybrid ? result : UnknownHybrid();
}

HRESULT QuilloCommDevice::LookUpByFlashSize(Channel channel, ChipVersion version, ComPtr<IHybrid>& hybrid)
{
    int wordsPerPage = 0;
    int bytesPerAddress = 0;
    if (!PrepareChip(channel, version) || !m_chip.GetSpiSettings(channel, version, &wordsPerPage, &bytesPerAddress))
        return DriverFailed();

    // Asking for the settings has changed the SPI controller's registers, so the chip is prepared afresh.
    std::ignore = m_chip.KillTravine(channel, kFirstNewChipVersion); // a chip that does not answer fails the next step
    Byte pages[2]{};
    if (!PrepareChip(channel, version) ||
        !m_chip.ReadSPISpace(channel, version, wordsPerPage, chip::kPageCountAddress, sizeof pages, pages) ||
        !m_hybrids)
        return DriverFailed();

    const HRESULT result = m_hybrids->FindHybrid(version, MakeWord(pages[0], pages[1]) * wordsPerPage, wordsPerPage,
                                                 bytesPerAddress, hybrid.ReleaseAndGetAddressOf());
    return hybrid ? result : UnknownHybrid();
}

// Old chips have no signature; their ADC tells the two versions apart.
HRESULT QuilloCommDevice::DetectLegacyHybrid(Channel channel, ComPtr<IHybrid>& hybrid)
{
    std::array<Byte, chip::kVersion1AdcReading.size()> adc{};
    if (!m_chip.KillTravine(channel, kChipVersion2) || !m_chip.SetupForDebug(channel, kChipVersion2) ||
        !m_chip.ReadAdcSpace(channel, kChipVersion2, 0, sizeof adc, adc.data()) || !m_hybrids)
        return UnknownHybrid();

    const ChipVersion version = adc == chip::kVersion1AdcReading ? kChipVersion1 : kChipVersion2;
    const HRESULT result = m_hybrids->FindHybrid(version, kLegacyWordCount, kLegacyWordsPerPage, kLegacyBytesPerAddress,
                                                 hybrid.ReleaseAndGetAddressOf());
    return SUCCEEDED(result) && hybrid ? result : UnknownHybrid();
}
