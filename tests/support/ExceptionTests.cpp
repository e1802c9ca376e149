// This file has the exceptions before <windows.h>; DllHandlerTests.cpp has the other order.
#include "Communication/support/Exceptions.h"

#include "tests/harness/Testing.h"

namespace
{

template <class Base, class Exception>
std::string CaughtAs(const Exception& exception)
{
    return Thrown<Base>([&] { throw Exception(exception); });
}

} // namespace

TEST_CASE("an exception reads as one text")
{
    CCommChannelException error("No protocol available - Read ignored", 0, 1, 22);
    CHECK(error.GetText() == "CCommChannelException, ErrorNumber = 93974, Importance = Warning.\r\n"
                             "No protocol available - Read ignored");

    ExceptionBase other("Name", "replaced", 0, -1234567);
    other.SetMessage("");
    const std::pair<int, std::string> words[] = {
        {1, "Low"}, {2, "High"}, {3, "Critical"}, {4, "Unknown"}, {-1, "Unknown"}};
    for (const auto& [importance, word] : words)
    {
        other.SetImportance(importance);
        CHECK(other.GetText() == "Name, ErrorNumber = -1234567, Importance = " + word + ".\r\n");
    }
}

TEST_CASE("every class names itself, and packs its arguments in its own order")
{
    using Comm = CCommunicationException;
    using Base = ExceptionBase;
    const std::pair<std::string, const char*> cases[] = {
        {CaughtAs<Base>(ExceptionBase("N", "m", 1, 0xA1, 0xB2, 0x1FF)), "N 0xA1B2FF"},
        {CaughtAs<Base>(CCommunicationException("N", "m", 1, 0xA1, 0xB2, 3)), "N 0xA1B203"},
        {CaughtAs<Comm>(CCommDeviceException("m", 1, 0xA1, 3)), "CCommDeviceException 0xA17003"},
        {CaughtAs<Comm>(CCommChannelException("m", 1, 0xA1, 3)), "CCommChannelException 0xA16F03"},
        {CaughtAs<Comm>(CCommServicesException("m", 1, 0xA1, 3)), "CCommServicesException 0xA17303"},
        {CaughtAs<Comm>(CCommPALVOException("m", 1, 0xA1, 3)), "CCommPALVOException 0xA17203"},
        {CaughtAs<Comm>(CCommBriscaException("m", 1, 0xA1, 0xB2, 3)), "CCommBriscaException 0xA1B203"},
        {CaughtAs<Comm>(CCommquilloException("m", 1, 0xA1, 0xB2, 3)), "CCommquilloException 0xA1B203"},
        {CaughtAs<Comm>(CCommOstrelException("m", 1, 0xA1, 0xB2, 3)), "CCommOstrelException 0xB2A103"},
        {CaughtAs<Base>(DllHandlerException("m", 1, 0x7654321)), "DllHandlerException 0x7654321"},
        {CaughtAs<Base>(DllContainerException("m", 1, 0x77)), "DllContainerException 0x77"},
        {CaughtAs<Base>(GlobalSettingsException("m", 1, 0x77)), "GlobalSettingsException 0x77"},
        {CaughtAs<Base>(GlobalSettingsException("m", 1, 0xA0, 0x1B2, 0x103)), "GlobalSettingsException 0x1B2A103"},
        {CaughtAs<Base>(InfoSpaceException("m", 1, 0x77)), "InfoSpaceException 0x77"},
        {CaughtAs<Base>(InfoSpaceException("m", 1, 0xA1, 0x203)), "InfoSpaceException 0xA11103"},
        {CaughtAs<InfoSpaceException>(SmartAreaException("m", 1, 0x77)), "SmartAreaException 0x77"},
        {CaughtAs<InfoSpaceException>(SmartAreaException("m", 1, 0xA1, 3)), "InfoSpaceException 0xA11103"},
        {CaughtAs<TravineBridgeException>(Travine320BridgeException("m", 1, 0x77, "d")),
         "Travine320BridgeException 0x77"},
        {CaughtAs<Base>(CDeviceUpdaterException("m", 1, 0x77)), "CDeviceUpdaterException 0x77"},
        {CaughtAs<Base>(CDeviceUpdaterException("m", 1, 0xA0, 0xB2, 0x103)), "CDeviceUpdaterException 0xB2A103"},
        {CaughtAs<Base>(CDeviceUpdaterException("m", 1, 0xA1, 0x403)), "CDeviceUpdaterException 0xA11303"},
    };
    for (const auto& [caught, expected] : cases)
        CHECK(caught == std::string(expected) + " 1: m");
    CHECK(InfoSpaceException("m", 0, 1, 3).GetErrorNumber() == 0x011103);
}

TEST_CASE("a copy of a bridge exception has a detail of its own")
{
    Travine320BridgeException error("m", 1, 2, "first");
    const Travine320BridgeException copy = error;
    error.SetDetail("second");
    CHECK(copy.GetDetail() == "first");
    CHECK(error.GetDetail() == "second");
}
