// Reads the import and export tables of a loaded module.
#pragma once

#include <windows.h>

#include <cstddef>
#include <map>
#include <string>

namespace sim
{

class PeImage
{
public:
    explicit PeImage(HMODULE module) : m_base(reinterpret_cast<std::byte*>(module)) {}

    // Calls visit(library, function, slot) for every function that is imported by name.
    template <class Visit>
    void ForEachImport(Visit visit) const
    {
        for (auto* library = Directory<IMAGE_IMPORT_DESCRIPTOR>(IMAGE_DIRECTORY_ENTRY_IMPORT); library->Name; ++library)
        {
            auto* slot = At<void*>(library->FirstThunk);
            for (auto* entry = At<ULONG_PTR>(library->OriginalFirstThunk); *entry; ++entry, ++slot)
            {
                if (!IMAGE_SNAP_BY_ORDINAL(*entry))
                    visit(At<char>(library->Name), At<char>(*entry + offsetof(IMAGE_IMPORT_BY_NAME, Name)), slot);
            }
        }
    }

    // Names by ordinal; an export without a name has an empty one.
    [[nodiscard]] std::map<DWORD, std::string> Exports() const
    {
        const auto& table = *Directory<IMAGE_EXPORT_DIRECTORY>(IMAGE_DIRECTORY_ENTRY_EXPORT);
        std::map<DWORD, std::string> exports;
        for (DWORD i = 0; i < table.NumberOfFunctions; ++i)
            exports[table.Base + i];
        for (DWORD i = 0; i < table.NumberOfNames; ++i)
            exports[table.Base + At<WORD>(table.AddressOfNameOrdinals)[i]] =
                At<char>(At<DWORD>(table.AddressOfNames)[i]);
        return exports;
    }

private:
    template <class T>
    [[nodiscard]] T* At(ULONG_PTR offset) const
    {
        return reinterpret_cast<T*>(m_base + offset);
    }

    template <class T>
    [[nodiscard]] T* Directory(int index) const
    {
        const auto* headers = At<IMAGE_NT_HEADERS>(At<IMAGE_DOS_HEADER>(0)->e_lfanew);
        return At<T>(headers->OptionalHeader.DataDirectory[index].VirtualAddress);
    }

    std::byte* m_base;
};

} // namespace sim
