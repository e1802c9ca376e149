// Creates QuilloCommDevice objects, on their own or inside an aggregate.
#pragma once

#include <unknwn.h>

// The one class object, which lives as long as the module.
[[nodiscard]] IClassFactory& QuilloClassFactory() noexcept;
