// The platform's settings server, as its module hands it out.
#pragma once

#include <cstdint>

// The order of the operations is the binary interface. A text is fetched in two calls: the first, without a buffer,
// stores the size that it needs, terminator included.
class GlobalSettingsServer
{
public:
    // Describes the last failure. A code of 0 means that there is no description.
    virtual void GetErrorInfo(std::int32_t* code, char* source, std::uint32_t* sourceSize, char* description,
                              std::uint32_t* descriptionSize) = 0;
    virtual void Initialize(const char* keyPath) = 0;
    virtual void Release() = 0;
    virtual void SetValue(const char* name, const char* value) = 0;
    virtual bool GetValue(const char* name, char* buffer, std::uint32_t* size) = 0;
    virtual bool GetValueWithArgument(const char* name, char* buffer, std::uint32_t* size, std::uint32_t argument) = 0;
    virtual bool GetDefaultValue(const char* name, char* buffer, std::uint32_t* size) = 0;

protected:
    ~GlobalSettingsServer() = default;
};
