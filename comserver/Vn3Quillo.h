// Everything that a host of Vn3Quillo.dll needs. The class's ProgID is "Vantor3.QuilloCommDevice".
#pragma once

#include "comserver/host/HostErrors.h"
#include "comserver/host/HostInterfaces.h"

inline constexpr CLSID CLSID_QuilloCommDevice = {
    0xE08D6A4E, 0x9A10, 0x4F83, {0xA4, 0x17, 0xA6, 0xDA, 0xBD, 0xFE, 0x67, 0xE0}};
