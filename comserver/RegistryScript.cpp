#include "comserver/RegistryScript.h"

#include "Communication/win32/AnsiText.h"
#include "Communication/win32/RegistryKey.h"

#include <algorithm>
#include <stdexcept>

namespace
{

void Require(bool wellFormed)
{
    if (!wellFormed)
        throw std::invalid_argument("malformed registry script");
}

constexpr LSTATUS UnlessAlreadyGone(LSTATUS status)
{
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

} // namespace

class RegistryScript::Parser
{
public:
    Parser(std::string_view script, std::wstring_view modulePath) : m_rest(script), m_modulePath(modulePath) {}

    std::vector<Key> Parse()
    {
        do
        {
            const std::string_view root = Next();
            Require((root == "HKCR" || root == "HKLM") && Accept("{"));
            ParseBlock(root == "HKCR" ? HKEY_CLASSES_ROOT : HKEY_LOCAL_MACHINE, "");
        } while (!Peek().empty());
        return std::move(m_keys);
    }

private:
    // The values that the block lists for the key that it belongs to.
    std::vector<Value> ParseBlock(HKEY root, const std::string& prefix)
    {
        std::vector<Value> values;
        while (!Accept("}"))
        {
            if (Accept("val"))
            {
                std::wstring name = win32::ToWide(Next());
                Require(Accept("="));
                values.push_back({std::move(name), ParseText()});
            }
            else
            {
                ParseKey(root, prefix);
            }
        }
        return values;
    }

    void ParseKey(HKEY root, const std::string& prefix)
    {
        Removal removal = Removal::WhenEmpty;
        if (Accept("NoRemove"))
            removal = Removal::Never;
        else if (Accept("ForceRemove"))
            removal = Removal::Always;

        const std::string path = prefix + std::string(Next());
        const std::size_t index = m_keys.size();
        m_keys.push_back({root, path, removal, {}});
        if (Accept("="))
            m_keys[index].values.push_back({L"", ParseText()});
        if (Accept("{"))
        {
            for (Value& value : ParseBlock(root, path + '\\'))
                m_keys[index].values.push_back(std::move(value));
        }
    }

    std::wstring ParseText()
    {
        Require(Accept("s"));
        const std::string_view quoted = Next();
        Require(quoted.size() >= 2 && quoted.starts_with('\''));

        constexpr std::wstring_view kPlaceholder = L"%MODULE%";
        std::wstring text = win32::ToWide(quoted.substr(1, quoted.size() - 2));
        if (const std::size_t at = text.find(kPlaceholder); at != std::wstring::npos)
        {
            Require(!m_modulePath.empty());
            text.replace(at, kPlaceholder.size(), m_modulePath);
        }
        return text;
    }

    // A token is a text in apostrophes, or else reaches to the next white space. It is empty at the end.
    std::string_view Peek()
    {
        constexpr char kWhiteSpace[] = " \t\r\n";
        m_rest.remove_prefix(std::min(m_rest.find_first_not_of(kWhiteSpace), m_rest.size()));
        return m_rest.substr(0,
                             m_rest.starts_with('\'') ? m_rest.find('\'', 1) + 1 : m_rest.find_first_of(kWhiteSpace));
    }

    std::string_view Next()
    {
        const std::string_view token = Peek();
        Require(!token.empty());
        m_rest.remove_prefix(token.size());
        return token;
    }

    bool Accept(std::string_view token)
    {
        if (Peek() != token)
            return false;
        Next();
        return true;
    }

    std::string_view m_rest;
    std::wstring_view m_modulePath;
    std::vector<Key> m_keys;
};

RegistryScript::RegistryScript(std::string_view script, std::wstring_view modulePath)
    : m_keys(Parser(script, modulePath).Parse())
{
}

HRESULT RegistryScript::Register() const
{
    for (const Key& key : m_keys)
    {
        if (const LSTATUS status = key.Write(); status != ERROR_SUCCESS)
            return HRESULT_FROM_WIN32(status);
    }
    return S_OK;
}

HRESULT RegistryScript::Unregister() const
{
    HRESULT result = S_OK;
    std::for_each(m_keys.rbegin(), m_keys.rend(), [&](const Key& key) {
        const LSTATUS status = key.Remove();
        if (SUCCEEDED(result))
            result = HRESULT_FROM_WIN32(status);
    });
    return result;
}

LSTATUS RegistryScript::Key::Write() const
{
    win32::RegistryKey key;
    LSTATUS status = removal == Removal::Always ? Remove() : ERROR_SUCCESS;
    if (status == ERROR_SUCCESS)
        status = key.Create(root, path.c_str(), KEY_SET_VALUE);

    for (auto value = values.begin(); value != values.end() && status == ERROR_SUCCESS; ++value)
        status = RegSetValueExW(key.Get(), value->name.c_str(), 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(value->text.c_str()),
                                static_cast<DWORD>((value->text.size() + 1) * sizeof(wchar_t)));
    return status;
}

LSTATUS RegistryScript::Key::Remove() const
{
    if (removal == Removal::Always)
        return UnlessAlreadyGone(RegDeleteTreeA(root, path.c_str()));
    if (removal == Removal::Never && values.empty())
        return ERROR_SUCCESS; // such as HKLM\Software, to which the caller need have no right

    win32::RegistryKey key;
    LSTATUS status = key.Open(root, path.c_str(), KEY_QUERY_VALUE | KEY_SET_VALUE);
    for (auto value = values.begin(); value != values.end() && status == ERROR_SUCCESS; ++value)
        status = UnlessAlreadyGone(RegDeleteValueW(key.Get(), value->name.c_str()));
    if (status != ERROR_SUCCESS || removal == Removal::Never)
        return UnlessAlreadyGone(status);

    // Whatever is still there is somebody else's.
    DWORD subkeysLeft = 0;
    DWORD valuesLeft = 0;
    status = RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, &subkeysLeft, nullptr, nullptr, &valuesLeft,
                              nullptr, nullptr, nullptr, nullptr);
    if (status != ERROR_SUCCESS || subkeysLeft > 0 || valuesLeft > 0)
        return status;
    return RegDeleteKeyA(root, path.c_str());
}
