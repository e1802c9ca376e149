// The adapter as a host sees it: a list of channels and of the protocols that they can speak.
#pragma once

class CCommChannelInterface;

// The order of the operations is the binary interface. A host makes one call at a time into the library.
class CCommDeviceInterface
{
public:
    // Both lists are names that are each followed by a blank, cut to fit the buffer.
    virtual void GetChannelsList(char* buffer, unsigned int size) = 0;
    // The first request for a channel creates it and opens the adapter; only then does the protocol name count. The
    // channel stays the device's. NULL when there is no memory for it.
    virtual CCommChannelInterface* GetChannelInstance(const char* channelName, const char* protocolName) = 0;
    virtual void GetProtocolsList(char* buffer, unsigned int size) = 0;

    virtual void Reserved3() = 0;
    virtual void Reserved4() = 0;
    virtual void Reserved5(unsigned long value) = 0;

    // Once for each time that the factory handed the device out. The last one destroys it with its channels.
    virtual void Release() = 0;
    // Obsolete and without effect.
    virtual void ReleaseChannel(const char* channelName) = 0;
    virtual void SetDllReference(void* reference) = 0;

protected:
    ~CCommDeviceInterface() = default;
};
