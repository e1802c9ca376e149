// One ear as a host sees it.
#pragma once

class CCommSettingsInterface;
class HICommProtocol;

struct SpecialCommand
{
    enum : unsigned long
    {
        KillTravineDevice = 0,    // stops the chip
        BootDevice = 1,           // boots it from its EEPROM, and waits for the boot
        WaitForIICQuiet = 2,      // only waits
        Setup11testOnChannel = 3, // always fails
        ResetEEPROMOnChannel = 4,
    };
};

struct LinkStatus
{
    enum : unsigned short
    {
        Usable = 1,
        ProbeFailed = 3,
        NotAvailable = 5,
    };
};

// The order of the operations is the binary interface. Every failure is an exception derived from ExceptionBase.
class CCommChannelInterface
{
public:
    virtual void SendSpecialCommand(unsigned long command) = 0;
    // Address and count are in words of the space. Only "EEPROMSpace" checks bufferSize, which is in bytes.
    virtual void Write(const char* space, unsigned long address, unsigned int count, unsigned char* data) = 0;
    virtual void Read(const char* space, unsigned long address, unsigned int count, unsigned char* buffer,
                      unsigned int bufferSize) = 0;
    // It stays the channel's. NULL when the channel was requested with an unknown protocol name.
    virtual HICommProtocol* GetProtocol() = 0;
    // Takes a CommSettings, of which it keeps a copy of the values.
    virtual void SetSettings(CCommSettingsInterface* settings) = 0;

    // Both obsolete and without effect: a channel lives as long as its device.
    virtual void Release() = 0;
    virtual void AddReference() = 0;

    // A LinkStatus. It asks the adapter, not the instrument.
    virtual unsigned short CheckCommLink() = 0;

protected:
    ~CCommChannelInterface() = default;
};
