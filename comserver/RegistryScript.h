// Writes and removes the registry keys that a script lists. It knows the part of the .rgs syntax that ours uses:
//
//     script = { ("HKCR" | "HKLM") block }
//     block  = "{" { "val" name "= s" 'text' | ["NoRemove" | "ForceRemove"] name ["= s" 'text'] [block] } "}"
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

class RegistryScript
{
public:
    // Throws when the script is malformed. The path takes the place of %MODULE% only after the script is parsed, so
    // that no character in it can change what the script means.
    RegistryScript(std::string_view script, std::wstring_view modulePath);

    // Stops at the first failure.
    [[nodiscard]] HRESULT Register() const;
    // Removes all that it can, and reports the first failure. What is already gone is none.
    [[nodiscard]] HRESULT Unregister() const;

private:
    class Parser;

    enum class Removal
    {
        WhenEmpty,
        Never,  // NoRemove
        Always, // ForceRemove: with all that it holds, also before it is written
    };

    struct Value
    {
        std::wstring name; // empty for the default value
        std::wstring text;
    };

    struct Key
    {
        [[nodiscard]] LSTATUS Write() const;
        [[nodiscard]] LSTATUS Remove() const;

        HKEY root;
        std::string path;
        Removal removal;
        std::vector<Value> values;
    };

    std::vector<Key> m_keys; // every key before its subkeys
};
