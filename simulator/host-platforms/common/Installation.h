// What it takes to install a stand-in platform: registry keys, and the libraries beside the program.
#pragma once

#include "Communication/win32/Module.h"

#include <string>

namespace sim
{

// The full path of a file beside the running program.
[[nodiscard]] std::string BesideProgram(const std::string& name);
// Loads a library from there, or throws.
[[nodiscard]] win32::UniqueModule LoadBesideProgram(const std::string& name);

// A key of the real registry that starts out empty, and is deleted with everything in it at the end. Throws unless
// the program runs under Wine: on a fitting PC, these keys belong to the real platform.
class ScratchKey
{
public:
    ScratchKey(HKEY root, std::string path);
    ScratchKey(const ScratchKey&) = delete;
    ScratchKey& operator=(const ScratchKey&) = delete;
    ~ScratchKey();

    // An empty subkey is the key itself, an empty name its default value.
    void Set(const std::string& subkey, const std::string& name, const std::string& text) const;
    void Set(const std::string& subkey, const std::string& name, DWORD number, DWORD size = sizeof(DWORD)) const;
    void Remove(const std::string& subkey, const std::string& name) const;

private:
    [[nodiscard]] std::string PathOf(const std::string& subkey) const;
    void Write(const std::string& subkey, const std::string& name, DWORD type, const void* data, DWORD size) const;

    HKEY m_root;
    std::string m_path;
};

} // namespace sim
