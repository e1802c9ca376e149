// Tells the device layer which of the two libraries it is being compiled for.
#pragma once

enum class Variant
{
    PlugIn,    // quillo.dll
    ComServer, // Vn3Quillo.dll
};

constexpr Variant kVariant = Variant::QUILLO_VARIANT;
