// The platform's exception classes. Mind the constructors: the order of operation and class code is not the same in
// all.
#pragma once

#include "Communication/support/ExceptionBase.h"

class CCommunicationException : public ExceptionBase
{
public:
    CCommunicationException(const std::string& name, const std::string& message, std::int32_t importance,
                            ErrorOperation operation, ErrorClassCode classCode, ErrorReason reason)
        : ExceptionBase(name, message, importance, operation, classCode, reason)
    {
    }
};

// Thrown by the device, for a channel that it does not have.
class CCommDeviceException : public CCommunicationException
{
public:
    CCommDeviceException(const std::string& message, std::int32_t importance, ErrorOperation operation,
                         ErrorReason reason)
        : CCommunicationException("CCommDeviceException", message, importance, operation, 112, reason)
    {
    }
};

// Thrown by a channel that has no protocol.
class CCommChannelException : public CCommunicationException
{
public:
    CCommChannelException(const std::string& message, std::int32_t importance, ErrorOperation operation,
                          ErrorReason reason)
        : CCommunicationException("CCommChannelException", message, importance, operation, 111, reason)
    {
    }
};

// Thrown by the IIC protocol, for everything that goes wrong with the adapter or the instrument.
class CCommquilloException : public CCommunicationException
{
public:
    CCommquilloException(const std::string& message, std::int32_t importance, ErrorOperation operation,
                         ErrorClassCode classCode, ErrorReason reason)
        : CCommunicationException("CCommquilloException", message, importance, operation, classCode, reason)
    {
    }
};

// Thrown when the settings server or the log server cannot be loaded.
class DllHandlerException : public ExceptionBase
{
public:
    DllHandlerException(const std::string& message, std::int32_t importance, std::int32_t errorNumber)
        : ExceptionBase("DllHandlerException", message, importance, errorNumber)
    {
    }
};

// Thrown when the platform's settings cannot be read.
class GlobalSettingsException : public ExceptionBase
{
public:
    GlobalSettingsException(const std::string& message, std::int32_t importance, std::int32_t errorNumber)
        : ExceptionBase("GlobalSettingsException", message, importance, errorNumber)
    {
    }

    GlobalSettingsException(const std::string& message, std::int32_t importance, std::int32_t classCode,
                            std::int32_t operation, ErrorReason reason)
        : GlobalSettingsException(message, importance, Combine(operation, classCode, reason))
    {
    }
};

// The classes from here on belong to other components of the platform; quillo.dll throws none of them.

class CCommServicesException : public CCommunicationException
{
public:
    CCommServicesException(const std::string& message, std::int32_t importance, ErrorOperation operation,
                           ErrorReason reason)
        : CCommunicationException("CCommServicesException", message, importance, operation, 115, reason)
    {
    }
};

class CCommPALVOException : public CCommunicationException
{
public:
    CCommPALVOException(const std::string& message, std::int32_t importance, ErrorOperation operation,
                        ErrorReason reason)
        : CCommunicationException("CCommPALVOException", message, importance, operation, 114, reason)
    {
    }
};

class CCommBriscaException : public CCommunicationException
{
public:
    CCommBriscaException(const std::string& message, std::int32_t importance, ErrorOperation operation,
                         ErrorClassCode classCode, ErrorReason reason)
        : CCommunicationException("CCommBriscaException", message, importance, operation, classCode, reason)
    {
    }
};

class CCommOstrelException : public CCommunicationException
{
public:
    CCommOstrelException(const std::string& message, std::int32_t importance, ErrorClassCode classCode,
                         ErrorOperation operation, ErrorReason reason)
        : CCommunicationException("CCommOstrelException", message, importance, operation, classCode, reason)
    {
    }
};

class DllContainerException : public ExceptionBase
{
public:
    DllContainerException(const std::string& message, std::int32_t importance, std::int32_t errorNumber)
        : ExceptionBase("DllContainerException", message, importance, errorNumber)
    {
    }
};

class InfoSpaceException : public ExceptionBase
{
public:
    InfoSpaceException(const std::string& message, std::int32_t importance, std::int32_t errorNumber)
        : ExceptionBase("InfoSpaceException", message, importance, errorNumber)
    {
    }

    // With a byte for the operation, a literal importance of 0 would fit the form that takes a name just as well.
    InfoSpaceException(const std::string& message, std::int32_t importance, std::int32_t operation, ErrorReason reason)
        : InfoSpaceException(message, importance, PackedErrorNumber(static_cast<ErrorOperation>(operation), 17, reason))
    {
    }

    InfoSpaceException(const std::string& name, const std::string& message, std::int32_t importance,
                       std::int32_t errorNumber)
        : ExceptionBase(name, message, importance, errorNumber)
    {
    }
};

class SmartAreaException : public InfoSpaceException
{
public:
    SmartAreaException(const std::string& message, std::int32_t importance, std::int32_t errorNumber)
        : InfoSpaceException("SmartAreaException", message, importance, errorNumber)
    {
    }

    // This form goes by the name of its base class.
    SmartAreaException(const std::string& message, std::int32_t importance, std::int32_t operation, ErrorReason reason)
        : InfoSpaceException(message, importance, operation, reason)
    {
    }
};

class TravineBridgeException : public ExceptionBase
{
public:
    TravineBridgeException(const std::string& name, const std::string& message, std::int32_t importance,
                           std::int32_t errorNumber, std::string detail)
        : ExceptionBase(name, message, importance, errorNumber), m_detail(std::move(detail))
    {
    }

    [[nodiscard]] std::string GetDetail() const { return m_detail; }
    void SetDetail(const std::string& detail) { m_detail = detail; }

private:
    std::string m_detail;
};

class Travine320BridgeException : public TravineBridgeException
{
public:
    Travine320BridgeException(const std::string& message, std::int32_t importance, std::int32_t errorNumber,
                              const std::string& detail)
        : TravineBridgeException("Travine320BridgeException", message, importance, errorNumber, detail)
    {
    }
};

class CDeviceUpdaterException : public ExceptionBase
{
public:
    CDeviceUpdaterException(const std::string& message, std::int32_t importance, std::int32_t errorNumber)
        : ExceptionBase("CDeviceUpdaterException", message, importance, errorNumber)
    {
    }

    CDeviceUpdaterException(const std::string& message, std::int32_t importance, std::int32_t classCode,
                            std::int32_t operation, ErrorReason reason)
        : CDeviceUpdaterException(message, importance, Combine(operation, classCode, reason))
    {
    }

    CDeviceUpdaterException(const std::string& message, std::int32_t importance, ErrorOperation operation,
                            ErrorReason reason)
        : CDeviceUpdaterException(message, importance, PackedErrorNumber(operation, 19, reason))
    {
    }
};
