// GlobalServers.dll: serves the texts under the subkeys "Settings" and "Defaults" of the key that it is initialised
// with. A REG_DWORD in place of a text stands for a failure with that error code.
#include "Communication/support/GlobalSettingsServer.h"
#include "simulator/host-platforms/earlier/ServerModule.h"

#include <cstring>

namespace
{

constexpr std::int32_t kNotFound = 0x10E;

void Hand(const std::string& text, char* buffer, std::uint32_t* size)
{
    if (buffer)
        std::memcpy(buffer, text.c_str(), std::min<std::size_t>(*size, text.size() + 1));
    else
        *size = static_cast<std::uint32_t>(text.size() + 1);
}

class Server final : public GlobalSettingsServer
{
public:
    static constexpr char kName[] = "settings";

    void GetErrorInfo(std::int32_t* code, char* source, std::uint32_t* sourceSize, char* description,
                      std::uint32_t* descriptionSize) override
    {
        sim::Platform().ThrowIfTold("settings.GetErrorInfo");
        *code = m_error;
        Hand("GlobalServers", source, sourceSize);
        Hand("cannot read " + m_failedName, description, descriptionSize);
    }

    void Initialize(const char* keyPath) override
    {
        sim::Platform().Call("settings.Initialize", keyPath);
        m_keyPath = keyPath;
    }

    void Release() override
    {
        delete this;
        sim::Platform().Call("settings.Release");
    }

    void SetValue(const char* name, const char* value) override
    {
        if (sim::Platform().Call("settings.SetValue", name) == 0)
            RegSetKeyValueA(HKEY_LOCAL_MACHINE, (m_keyPath + "\\Settings").c_str(), name, REG_SZ, value,
                            static_cast<DWORD>(std::strlen(value) + 1));
    }

    bool GetValue(const char* name, char* buffer, std::uint32_t* size) override
    {
        sim::Platform().Call("settings.GetValue", name);
        return Read("Settings", name, buffer, size) || (m_error == kNotFound && Read("Defaults", name, buffer, size));
    }

    bool GetValueWithArgument(const char* name, char* buffer, std::uint32_t* size, std::uint32_t argument) override
    {
        sim::Platform().Call("settings.GetValueWithArgument", std::string(name) + ' ' + std::to_string(argument));
        return Read("Settings", name, buffer, size);
    }

    bool GetDefaultValue(const char* name, char* buffer, std::uint32_t* size) override
    {
        sim::Platform().Call("settings.GetDefaultValue", name);
        return Read("Defaults", name, buffer, size);
    }

private:
    bool Read(const char* subkey, const char* name, char* buffer, std::uint32_t* size)
    {
        char data[1024]{};
        DWORD dataSize = sizeof data;
        DWORD type = REG_NONE;
        const bool found = RegGetValueA(HKEY_LOCAL_MACHINE, (m_keyPath + '\\' + subkey).c_str(), name, RRF_RT_ANY,
                                        &type, data, &dataSize) == ERROR_SUCCESS;
        if (found && type == REG_SZ)
        {
            Hand(data, buffer, size);
            return true;
        }

        m_failedName = name;
        m_error = kNotFound;
        if (found)
            std::memcpy(&m_error, data, sizeof m_error);
        return false;
    }

    sim::LiveObject m_live;
    std::string m_keyPath;
    std::string m_failedName;
    std::int32_t m_error = 0;
};

const sim::ServerModule<GlobalSettingsServer, Server> g_module;

} // namespace

extern "C" __declspec(dllexport) ServerFactory* GetGlobalSettingsFactoryObject()
{
    return g_module.NewFactory();
}
