// The platform's descriptions of a hybrid and of its memory spaces. Every request for an object makes a new one, so
// that a reference that is not given back shows as a live object.
#pragma once

#include "Communication/win32/AnsiText.h"
#include "simulator/host-platforms/third-generation/DualObject.h"

#include <algorithm>

namespace sim
{

struct SpaceLayout
{
    std::string name;
    LONG bitsPerWord;
    LONG wordCount;
    LONG wordsPerPage = 0;
};

struct HybridLayout
{
    LONG version;
    LONG storageBytes = 0x4000;
    LONG pageSize = 64;
    LONG addressBytes = 0;

    [[nodiscard]] std::string Name() const
    {
        return 'C' + std::to_string(version >> 16) + '.' + std::to_string(version & 0xFFFF);
    }

    [[nodiscard]] std::vector<SpaceLayout> Spaces() const
    {
        return {{"PRAM", 32, 0x2000},   {"XRAM", 16, 0x2000},      {"YRAM", 16, 0x2000},
                {"AnalogChip", 8, 128}, {"Peripheral", 16, 0x400}, {"EEPROM", 8, storageBytes, pageSize}};
    }
};

inline std::string KeyText(const VARIANT& index)
{
    return V_VT(&index) == VT_BSTR ? win32::ToAnsi(V_BSTR(&index)) : "(not a BSTR)";
}

inline BSTR NewBstr(const std::string& text)
{
    ++Platform().textsHandedOut;
    return SysAllocString(win32::ToWide(text).c_str());
}

class MemorySpace final : public DualObject<IMemorySpace>
{
public:
    explicit MemorySpace(SpaceLayout layout) : m_layout(std::move(layout)) {}

    HRESULT STDMETHODCALLTYPE get_Name(BSTR* name) override
    {
        return Answer("get_Name", "", name, [&] { return NewBstr(m_layout.name); });
    }

    HRESULT STDMETHODCALLTYPE get_BitsPerWord(LONG* bits) override
    {
        return Answer("get_BitsPerWord", "", bits, [&] { return m_layout.bitsPerWord; });
    }

    HRESULT STDMETHODCALLTYPE get_WordCount(LONG* words) override
    {
        return Answer("get_WordCount", "", words, [&] { return m_layout.wordCount; });
    }

    HRESULT STDMETHODCALLTYPE get_WordsPerPage(LONG* words) override
    {
        return Answer("get_WordsPerPage", "", words, [&] { return m_layout.wordsPerPage; });
    }

    HRESULT STDMETHODCALLTYPE get_BytesPerAddress(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Hybrid(IHybrid**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Type(LONG*) override { return E_NOTIMPL; }

private:
    SpaceLayout m_layout;
};

class MemorySpaces final : public DualObject<IMemorySpaces>
{
public:
    explicit MemorySpaces(const HybridLayout& layout) : m_spaces(layout.Spaces()) {}

    HRESULT STDMETHODCALLTYPE get_Item(VARIANT index, IMemorySpace** item) override
    {
        const auto space = std::ranges::find(m_spaces, KeyText(index), &SpaceLayout::name);
        if (space == m_spaces.end())
            return DISP_E_BADINDEX;
        return Answer("MemorySpaces.get_Item", space->name, item, [&] { return new MemorySpace(*space); });
    }

    HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Count(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Name(BSTR*) override { return E_NOTIMPL; }

private:
    std::vector<SpaceLayout> m_spaces;
};

class Hybrid final : public DualObject<IHybrid>
{
public:
    explicit Hybrid(const HybridLayout& layout) : m_layout(layout) {}

    HRESULT STDMETHODCALLTYPE get_MemorySpaces(IMemorySpaces** spaces) override
    {
        return Answer("get_MemorySpaces", "", spaces, [&] { return new MemorySpaces(m_layout); });
    }

    HRESULT STDMETHODCALLTYPE get_DSPVersion(LONG* version) override
    {
        return Answer("get_DSPVersion", "", version, [&] { return m_layout.version; });
    }

    HRESULT STDMETHODCALLTYPE get_Name(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_BondEEPROMAddress(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_BondRAMAddress(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_BondRAMSpace(IMemorySpace**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ChunkFormatter(IUnknown**) override { return E_NOTIMPL; }

private:
    HybridLayout m_layout;
};

// The hybrids in the platform's collection.
inline constexpr HybridLayout kHybrids[] = {
    {0x10005}, {0x20000}, {0x30002, 0x20000, 64, 3}, {0x30003, 0x4800, 64, 2}, {0x30005, 0x20000, 128, 3},
};

} // namespace sim
