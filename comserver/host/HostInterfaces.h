// The classes and interfaces of the third-generation host platform. The order of the methods is the binary interface.
// Of the methods that the server never calls, only the place in that order matters.
#pragma once

#include <ole2.h>

// clang-format off
inline constexpr CLSID CLSID_Hybrids       = {0xA6FF942E, 0x4D37, 0x4FAE, {0x80, 0x8C, 0x02, 0x0D, 0xA2, 0x08, 0x62, 0xEB}};
inline constexpr CLSID CLSID_Configuration = {0x4627B5C3, 0x2E2D, 0x410F, {0x9E, 0x4F, 0x60, 0x76, 0x38, 0x40, 0xBC, 0xA2}};
inline constexpr CLSID CLSID_CommOptimizer = {0x4047FAE2, 0xE3C4, 0x417E, {0x85, 0xE1, 0x88, 0x25, 0xEE, 0xA5, 0x15, 0xF4}};

inline constexpr IID IID_IHybrids       = {0xB600B0CC, 0x4198, 0x4606, {0xB3, 0x63, 0xB8, 0x79, 0xAD, 0xB4, 0x89, 0xF3}};
inline constexpr IID IID_IConfiguration = {0x09040232, 0x2D88, 0x4705, {0x8F, 0x09, 0x00, 0x1F, 0x09, 0x71, 0x10, 0xBB}};
inline constexpr IID IID_ICommOptimizer = {0x33D273F0, 0xB246, 0x4E48, {0xBD, 0x1A, 0x63, 0x4B, 0xB8, 0x2B, 0x3A, 0xB1}};
inline constexpr IID IID_IRawCommDevice = {0x43D7C82C, 0x074F, 0x4FAD, {0xA2, 0x66, 0x61, 0x1B, 0xA3, 0x83, 0x6A, 0xF6}};
inline constexpr IID IID_IRawCommDeviceExtension =
                                          {0xC899F5BB, 0xF383, 0x48CF, {0xAC, 0xF2, 0x44, 0x18, 0x81, 0x32, 0xC7, 0x8B}};
// clang-format on

struct IHybrid;
struct IRawCommDevice;

// One memory of a hybrid.
struct IMemorySpace : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_BitsPerWord(LONG* bits) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_BytesPerAddress(LONG* bytes) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Hybrid(IHybrid** hybrid) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Type(LONG* type) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_WordCount(LONG* words) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_WordsPerPage(LONG* words) = 0;
};

struct IMemorySpaces : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE get_Item(VARIANT index, IMemorySpace** item) = 0;
    virtual HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown** enumerator) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Count(LONG* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) = 0;
};

// A chip together with the layout of its memories.
struct IHybrid : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE get_BondEEPROMAddress(LONG* address) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_BondRAMAddress(LONG* address) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_BondRAMSpace(IMemorySpace** space) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ChunkFormatter(IUnknown** formatter) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_MemorySpaces(IMemorySpaces** spaces) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DSPVersion(LONG* version) = 0;
};

// All the hybrids that the platform knows.
struct IHybrids : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE get_Item(VARIANT index, IHybrid** item) = 0;
    virtual HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown** enumerator) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Count(LONG* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindHybrid(LONG dspVersion, LONG eepromWordCount, LONG eepromWordsPerPage,
                                                 LONG eepromBytesPerAddress, IHybrid** hybrid) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) = 0;
};

struct IConfiguration : IDispatch
{
    // The path of a key below HKEY_LOCAL_MACHINE.
    virtual HRESULT STDMETHODCALLTYPE BuildPath(BSTR relativePath, BSTR* path) = 0;
    virtual HRESULT STDMETHODCALLTYPE LoadPath(BSTR relativePath, BSTR* path) = 0;
};

struct ICommOptimizer : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE get_Device(IRawCommDevice** device) = 0;
    virtual HRESULT STDMETHODCALLTYPE putref_Device(IRawCommDevice* device) = 0;
    virtual HRESULT STDMETHODCALLTYPE Read(LONG channelIndex, IHybrid* hybrid, IMemorySpace* memorySpace, LONG address,
                                           LONG byteCount, BYTE* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE Write(LONG channelIndex, IHybrid* hybrid, IMemorySpace* memorySpace, LONG address,
                                            LONG byteCount, BYTE* buffer) = 0;
};

// What the platform asks of a programming interface. Channel 0 is the right ear, channel 1 the left. Addresses are in
// words of the memory space, counts in bytes.
struct IRawCommDevice : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE BootFromEEPROM(LONG channelIndex, IHybrid* hybrid) = 0;
    virtual HRESULT STDMETHODCALLTYPE BootToROM(LONG channelIndex, IHybrid* hybrid) = 0;
    virtual HRESULT STDMETHODCALLTYPE DetectHybrid(LONG channelIndex, IHybrid** hybrid) = 0;
    virtual HRESULT STDMETHODCALLTYPE ExecuteFromAddress(LONG channelIndex, IHybrid* hybrid, LONG address) = 0;
    virtual HRESULT STDMETHODCALLTYPE Initialize(LONG unused) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsAvailable(VARIANT_BOOL* available) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateCommOptimizer(ICommOptimizer** optimizer) = 0;
    virtual HRESULT STDMETHODCALLTYPE Ping(LONG channelIndex, VARIANT_BOOL* alive) = 0;
    virtual HRESULT STDMETHODCALLTYPE Read(LONG channelIndex, IHybrid* hybrid, IMemorySpace* memorySpace, LONG address,
                                           LONG byteCount, BYTE* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE UnusedSetting(LONG unused) = 0;
    virtual HRESULT STDMETHODCALLTYPE WaitForBootCompleted(LONG channelIndex, IHybrid* hybrid) = 0;
    virtual HRESULT STDMETHODCALLTYPE Write(LONG channelIndex, IHybrid* hybrid, IMemorySpace* memorySpace, LONG address,
                                            LONG byteCount, BYTE* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ComPortLocked(VARIANT_BOOL* locked) = 0;
    virtual HRESULT STDMETHODCALLTYPE LockComPort() = 0;
    virtual HRESULT STDMETHODCALLTYPE UnlockComPort() = 0;
};

struct IRawCommDeviceExtension : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE UnsupportedCall(LONG unused) = 0;
};
