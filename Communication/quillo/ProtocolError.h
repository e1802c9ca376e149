// How the IIC protocol throws.
#pragma once

#include "Communication/support/Exceptions.h"

// The operation byte is the only part of the error number that varies.
enum class ProtocolOperation : ErrorOperation
{
    Access = 2, // the mutex and the memory spaces
    SpecialCommand = 4,
    DebugSetup = 5,
};

[[noreturn]] inline void ThrowProtocolError(ProtocolOperation operation, const char* message)
{
    constexpr ErrorClassCode kClassCode = 124;
    constexpr ErrorReason kReason = 8;
    throw CCommquilloException(message, ImportanceLevel::Low, static_cast<ErrorOperation>(operation), kClassCode,
                               kReason);
}
