#include "simulator/host-platforms/common/Installation.h"

#include "Communication/win32/RegistryKey.h"

#include <stdexcept>
#include <utility>

namespace sim
{

std::string BesideProgram(const std::string& name)
{
    std::string path(MAX_PATH, '\0');
    GetModuleFileNameA(nullptr, path.data(), MAX_PATH);
    return path.substr(0, path.rfind('\\') + 1) + name;
}

win32::UniqueModule LoadBesideProgram(const std::string& name)
{
    win32::UniqueModule module(LoadLibraryA(BesideProgram(name).c_str()));
    if (!module)
        throw std::runtime_error("cannot load " + name);
    return module;
}

ScratchKey::ScratchKey(HKEY root, std::string path) : m_root(root), m_path(std::move(path))
{
    if (!GetProcAddress(GetModuleHandleA("ntdll"), "wine_get_version"))
        throw std::runtime_error("the stand-in platforms replace the real one's registry keys; run them under Wine");
    RegDeleteTreeA(m_root, m_path.c_str());
}

ScratchKey::~ScratchKey()
{
    RegDeleteTreeA(m_root, m_path.c_str());
}

void ScratchKey::Set(const std::string& subkey, const std::string& name, const std::string& text) const
{
    Write(subkey, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

void ScratchKey::Set(const std::string& subkey, const std::string& name, DWORD number, DWORD size) const
{
    Write(subkey, name, REG_DWORD, &number, size);
}

void ScratchKey::Remove(const std::string& subkey, const std::string& name) const
{
    RegDeleteKeyValueA(m_root, PathOf(subkey).c_str(), name.c_str());
}

std::string ScratchKey::PathOf(const std::string& subkey) const
{
    return subkey.empty() ? m_path : m_path + '\\' + subkey;
}

void ScratchKey::Write(const std::string& subkey, const std::string& name, DWORD type, const void* data,
                       DWORD size) const
{
    win32::RegistryKey key;
    if (key.Create(m_root, PathOf(subkey).c_str(), KEY_SET_VALUE) != ERROR_SUCCESS ||
        RegSetValueExA(key.Get(), name.c_str(), 0, type, static_cast<const BYTE*>(data), size) != ERROR_SUCCESS)
        throw std::runtime_error("cannot write to " + PathOf(subkey));
}

} // namespace sim
