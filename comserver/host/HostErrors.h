// The HRESULTs of the host platform.
#pragma once

#include <windows.h>

constexpr auto VN_E_TIMEOUT = static_cast<HRESULT>(0x8004020E);
constexpr auto VN_E_NOTINITIALIZED = static_cast<HRESULT>(0x80040211);
constexpr auto VN_E_COMMDRIVERFAILED = static_cast<HRESULT>(0x80040213);
constexpr auto VN_E_HINOTCONNECTED = static_cast<HRESULT>(0x80040216);
constexpr auto VN_E_UNKNOWNHYBRID = static_cast<HRESULT>(0x80040217);
